#include "core/patch_slot.h"

#include <gtest/gtest.h>

#define PATCH_CLASS Counter

namespace qemo {
namespace {

// A small class of our own whose operations consult their slots.
class Counter {
 public:
  int Add(int amount) {
    PATCHABLE(Add, amount);
    total_ += amount;
    return total_;
  }
  void Reset() {
    PATCHABLE_VOID(Reset);
    total_ = 0;
  }
  static std::string Describe(const std::string& name, JsonObjectPtr data) {
    PATCHABLE_STATIC(Describe, name, data);
    return name + ":" + std::to_string(data ? data->size() : 0);
  }
  int total() const { return total_; }

 private:
  int total_ = 0;
};

class PatchSlotTest : public ::testing::Test {
 protected:
  void TearDown() override { PatchSlots::RemoveAll(); }
};

TEST_F(PatchSlotTest, InstalledBodyRunsInsteadAndRemovalRestoresTheOriginal) {
  Counter c;
  EXPECT_EQ(c.Add(2), 2);
  const Counter* seen = nullptr;
  PatchSlots::Install("Counter.Add", [&](const ScriptValue& self, std::vector<ScriptValue>& args) {
    seen = FromScript<Counter*>(self);
    return ToScript(FromScript<int>(args.at(0)) * 100);
  });
  EXPECT_EQ(c.Add(3), 300);
  EXPECT_EQ(seen, &c);
  EXPECT_EQ(c.total(), 2);  // the original did not run
  EXPECT_TRUE(PatchSlots::Remove("Counter.Add"));
  EXPECT_FALSE(PatchSlots::Remove("Counter.Add"));
  EXPECT_EQ(c.Add(3), 5);
}

TEST_F(PatchSlotTest, BodyInstalledBeforeFirstRunIsPickedUp) {
  bool ran = false;
  PatchSlots::Install("Counter.Reset", [&](const ScriptValue&, std::vector<ScriptValue>& args) {
    ran = args.empty();
    return ScriptValue();
  });
  Counter c;
  c.Add(4);
  c.Reset();
  EXPECT_TRUE(ran);
  EXPECT_EQ(c.total(), 4);
  EXPECT_TRUE(PatchSlots::IsInstalled("Counter.Reset"));
}

TEST_F(PatchSlotTest, StaticOperationsSeeNullSelfAndJsonArguments) {
  EXPECT_EQ(Counter::Describe("n", MakeObject({{"a", 1}})), "n:1");
  PatchSlots::Install("Counter.Describe", [](const ScriptValue& self, std::vector<ScriptValue>& args) {
    auto data = FromScript<JsonObjectPtr>(args.at(1));
    return ToScript(std::string(self.IsNull() ? "static " : "member ") + FromScript<std::string>(args.at(0)) +
                    WriteJson(data));
  });
  EXPECT_EQ(Counter::Describe("n", MakeObject({{"a", 1}})), "static n{\"a\":1}");
}

TEST_F(PatchSlotTest, ResultsConvertToTheOperationsType) {
  struct Case {
    ScriptValue result;
    int expected;
  } cases[] = {
      {ToScript(7), 7},
      {ToScript(7.9), 7},
      {ToScript(true), 0},  // nor booleans turned into numbers
      {ToScript(std::string("12")), 0},  // text is never parsed
      {ScriptValue(), 0},
  };
  Counter c;
  for (const auto& k : cases) {
    PatchSlots::Install("Counter.Add", [&](const ScriptValue&, std::vector<ScriptValue>&) { return k.result; });
    EXPECT_EQ(c.Add(1), k.expected);
  }
  EXPECT_EQ(c.total(), 0);
}

}  // namespace
}  // namespace qemo
