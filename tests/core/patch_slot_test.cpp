/*
 * Checks that a body installed under a text key runs in place of a compiled operation, and that
 * removing it brings the operation back. An operation consults its slot through a PATCHABLE macro
 * at its start; its key is the PATCH_CLASS in force, a dot and the operation's name, with template
 * arguments or an overload tag added where given. Arguments and results cross as ScriptValue and
 * are converted on both sides. The slots are shared by the whole process, so the tests clear them
 * when they end.
 */
#include "core/patch_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Macros expand where they are used, so this has to stand before the class that uses PATCHABLE. It
// supplies the "Counter" of keys such as Counter.Add, and is redefined ahead of the next class.
#define PATCH_CLASS Counter

namespace qemo {
namespace {

// A small class of our own whose operations consult their slots.
class Counter {
 public:
  int Add(int amount) {
    // Has to stay ahead of the addition: an installed body returns from here, so total_ is left
    // untouched.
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
    // A null object counts as size 0, so Describe("n", nullptr) would give "n:0".
    return name + ":" + std::to_string(data ? data->size() : 0);
  }
  int total() const { return total_; }

 private:
  int total_ = 0;
};

class PatchSlotTest : public ::testing::Test {
 protected:
  // Runs even after a failed assertion. The bodies capture locals of their test by reference, so
  // one left installed would refer to dead variables and also change the results of later tests.
  void TearDown() override { PatchSlots::RemoveAll(); }
};

TEST_F(PatchSlotTest, InstalledBodyRunsInsteadAndRemovalRestoresTheOriginal) {
  Counter c;
  EXPECT_EQ(c.Add(2), 2);
  const Counter* seen = nullptr;
  PatchSlots::Install("Counter.Add", [&](const ScriptValue& self, std::vector<ScriptValue>& args) {
    seen = FromScript<Counter*>(self);
    // The argument 3 comes back as 300, a value the original could not give here, since 2 + 3 is
    // 5.
    return ToScript(FromScript<int>(args.at(0)) * 100);
  });
  EXPECT_EQ(c.Add(3), 300);
  EXPECT_EQ(seen, &c);
  EXPECT_EQ(c.total(), 2);  // the original did not run
  EXPECT_TRUE(PatchSlots::Remove("Counter.Add"));
  // The second removal finds nothing under the key and reports false.
  EXPECT_FALSE(PatchSlots::Remove("Counter.Add"));
  // The total was still 2, so the original now gives 2 + 3 = 5.
  EXPECT_EQ(c.Add(3), 5);
}

TEST_F(PatchSlotTest, BodyInstalledBeforeFirstRunIsPickedUp) {
  bool ran = false;
  PatchSlots::Install("Counter.Reset", [&](const ScriptValue&, std::vector<ScriptValue>& args) {
    // Set from args.empty() and not simply to true, so the flag shows both that the body ran and
    // that an operation without parameters passes an empty list.
    ran = args.empty();
    return ScriptValue();
  });
  Counter c;
  c.Add(4);
  c.Reset();
  EXPECT_TRUE(ran);
  // Reset would have set the total to 0; the 4 shows that the void form returns early as well.
  EXPECT_EQ(c.total(), 4);
  EXPECT_TRUE(PatchSlots::IsInstalled("Counter.Reset"));
}

TEST_F(PatchSlotTest, StaticOperationsSeeNullSelfAndJsonArguments) {
  EXPECT_EQ(Counter::Describe("n", MakeObject({{"a", 1}})), "n:1");
  PatchSlots::Install("Counter.Describe", [](const ScriptValue& self, std::vector<ScriptValue>& args) {
    auto data = FromScript<JsonObjectPtr>(args.at(1));
    // Self is null for a static operation, hence "static ". With the name "n" and the object
    // written back as JSON this gives static n{"a":1}.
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
    // Installing over an occupied key replaces the body, so no removal is needed between rows. A
    // result that does not convert to int arrives as 0, while 7.9 is cut to 7.
    PatchSlots::Install("Counter.Add", [&](const ScriptValue&, std::vector<ScriptValue>&) { return k.result; });
    EXPECT_EQ(c.Add(1), k.expected);
  }
  // Had the original run for any row, its Add(1) would have left a total above 0.
  EXPECT_EQ(c.total(), 0);
}

#undef PATCH_CLASS
#define PATCH_CLASS Kennel

struct Dog {};
struct Cat {};
namespace inner::deeper {
struct Label {};
}  // namespace inner::deeper

// A template: each instantiation has a slot of its own.
template <class T>
struct Kennel {
  static std::string Get() {
    // Has to come before PATCHABLE_STATIC, as it supplies the type arguments that end up in the
    // key: Get<Dog> for Kennel<Dog>.
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Get);
    return "original";
  }
  template <class U>
  static std::string Swap() {
    // The class's argument goes first and the method's second, so Kennel<Cat>::Swap<Dog> has the
    // key Kennel.Swap<Cat,Dog>, with no space after the comma.
    PATCH_TEMPLATE(T, U);
    PATCHABLE_STATIC(Swap);
    return "original";
  }
};

TEST_F(PatchSlotTest, EachTemplateInstantiationHasItsOwnKey) {
  PatchSlots::Install("Kennel.Get<Dog>",
                      [](const ScriptValue&, std::vector<ScriptValue>&) { return ToScript(std::string("patched")); });
  PatchSlots::Install("Kennel.Swap<Cat,Dog>",
                      [](const ScriptValue&, std::vector<ScriptValue>&) { return ToScript(std::string("patched")); });
  EXPECT_EQ(Kennel<Dog>::Get(), "patched");
  EXPECT_EQ(Kennel<Cat>::Get(), "original");
  EXPECT_EQ(Kennel<Cat>::Swap<Dog>(), "patched");
  EXPECT_EQ(Kennel<Dog>::Swap<Cat>(), "original");
  // Read after the calls above. Kennel.Get<Cat> and Kennel.Swap<Dog,Cat> never had a body
  // installed, yet they are listed too.
  const std::vector<std::string> known = PatchSlots::KnownKeys();
  for (const char* key : {"Kennel.Get<Dog>", "Kennel.Get<Cat>", "Kennel.Swap<Cat,Dog>", "Kennel.Swap<Dog,Cat>"}) {
    EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << key;
  }
}

#undef PATCH_CLASS
#define PATCH_CLASS Shelter

// Overloads: the plain key, a numeric tag and a word tag.
struct Shelter {
  static std::string Count() {
    PATCHABLE_STATIC(Count);
    return "plain";
  }
  static std::string Count(int kind) {
    // The text after the slash becomes part of the key, here Shelter.Count/1. Without a tag the
    // overloads would share the key Shelter.Count.
    PATCHABLE_STATIC(Count/1, kind);
    return "by kind";
  }
  static std::string Count(const std::string& name) {
    PATCHABLE_STATIC(Count/name, name);
    return "by name";
  }
};

TEST_F(PatchSlotTest, AnOverloadTagPicksOneOverload) {
  struct Case {
    const char* key;
    const char* plain;
    const char* kind;
    const char* name;
  } cases[] = {
      {"Shelter.Count", "patched", "by kind", "by name"},
      {"Shelter.Count/1", "plain", "patched", "by name"},
      {"Shelter.Count/name", "plain", "by kind", "patched"},
  };
  for (const Case& c : cases) {
    // The rows use different keys, so without this the body of the previous row would still be
    // installed and its overload would answer "patched" again.
    PatchSlots::RemoveAll();
    PatchSlots::Install(c.key,
                        [](const ScriptValue&, std::vector<ScriptValue>&) { return ToScript(std::string("patched")); });
    EXPECT_EQ(Shelter::Count(), c.plain) << c.key;
    EXPECT_EQ(Shelter::Count(1), c.kind) << c.key;
    EXPECT_EQ(Shelter::Count(std::string("rex")), c.name) << c.key;
  }
}

// Needs no fixture, as it installs no bodies. The names matter because template keys are built
// from them: qualifiers are dropped inside template arguments too, while const and * are kept.
TEST(PatchTypeNameTest, NamespacesAreLeftOut) {
  struct Case {
    std::string name;
    const char* expected;
  } cases[] = {
      {PatchTypeName(PatchTypeNameRaw<inner::deeper::Label>()), "Label"},
      {PatchTypeName("qemo::engine::Label"), "Label"},
      {PatchTypeName(PatchTypeNameRaw<std::string>()), "string"},
      {PatchTypeName(PatchTypeNameRaw<Dog>()), "Dog"},  // in an unnamed namespace
      {PatchTypeName(PatchTypeNameRaw<std::vector<inner::deeper::Label*>>()), "vector<Label*>"},
      {PatchTypeName(PatchTypeNameRaw<std::shared_ptr<const inner::deeper::Label>>()), "shared_ptr<const Label>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
}

}  // namespace
}  // namespace qemo
