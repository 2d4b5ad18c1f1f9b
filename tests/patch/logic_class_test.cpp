/*
 * Checks how a logic object is found by its class name and then called by method name, with
 * arguments and results crossing as script values. LogicInstance::Create may answer with a
 * compiled class registered by LOGIC_CLASS or with a Lua table that LoadAssembly put into
 * PatchHotfix, and both are driven through the same Invoke. The last test goes one step further
 * out, from a message through MsgHandler to the logic objects of a behaviour. The patch domain is
 * shared by the tests, so the fixture resets it after each one.
 */
#include "patch/logic_class.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/resources/scene_data.h"
#include "patch/msg_handler.h"
#include "patch/patch_behaviour.h"
#include "patch/patch_domain.h"

namespace qemo {
namespace {

// Two compiled classes: one under a plain name, one under the patch namespace.
class PlainLogic : public LogicObject {
 public:
  // Invoke reaches a method by the text given here, so these names must match the ones the tests
  // call.
  static void Bind(LogicBinder<PlainLogic>& c) {
    c.Method("Join", &PlainLogic::Join).Method("Count", &PlainLogic::Count);
  }
  // Each argument leaves a trace in the result, with "-" for a null object, so a test can see
  // which ones arrived. The counter shows how often the method ran.
  std::string Join(std::string a, int64_t b, JsonObjectPtr data) {
    ++calls;
    return a + std::to_string(b) + (data ? WriteJson(JsonValue(data)) : "-");
  }
  int64_t Count() { return calls; }
  int64_t calls = 0;
};
LOGIC_CLASS(PlainLogic, "Test.PlainLogic");

class HotfixedLogic : public LogicObject {
 public:
  static void Bind(LogicBinder<HotfixedLogic>& c) { c.Method("Name", &HotfixedLogic::Name); }
  std::string Name() { return "compiled"; }
};
// Registered with the prefix but asked for without it, which exercises the second step of the
// lookup.
LOGIC_CLASS(HotfixedLogic, "PatchHotfix.Test.Hotfixed");

class LogicClassTest : public ::testing::Test {
 protected:
  ~LogicClassTest() override { PatchDomain::Instance()->ResetDomain(); }
};

TEST_F(LogicClassTest, CompiledNamesComeFirstThenThePatchNamespaceThenThePatchDomain) {
  // The first table has the same name as the compiled HotfixedLogic, so the two compete and the
  // returned text tells which one won. The second exists only as a script.
  PatchDomain::Instance()->Domain()->LoadAssembly(R"(
      PatchHotfix["Test.Hotfixed"] = { Name = function(self) return "patch" end }
      PatchHotfix["Test.Scripted"] = { Name = function(self) return "scripted" end })",
                                                  std::nullopt);
  auto plain = LogicInstance::Create("Test.PlainLogic");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->IsPatch());
  EXPECT_EQ(FromScript<std::string>(plain->Invoke("Join", ScriptArgs(std::string("a"), int64_t{2}))), "a2-");

  auto hotfixed = LogicInstance::Create("Test.Hotfixed");
  ASSERT_TRUE(hotfixed);
  // The instance reports the full name it was found under, not the one asked for.
  EXPECT_EQ(hotfixed->ClassName(), "PatchHotfix.Test.Hotfixed");
  EXPECT_EQ(FromScript<std::string>(hotfixed->Invoke("Name", {})), "compiled");

  auto scripted = LogicInstance::Create("Test.Scripted");
  ASSERT_TRUE(scripted);
  EXPECT_TRUE(scripted->IsPatch());
  EXPECT_TRUE(scripted->HasMethod("Name"));
  EXPECT_FALSE(scripted->HasMethod("Other"));
  EXPECT_EQ(FromScript<std::string>(scripted->Invoke("Name", {})), "scripted");
  // Calling a method the script lacks gives null instead of an error.
  EXPECT_TRUE(scripted->Invoke("Other", {}).IsNull());

  EXPECT_FALSE(LogicInstance::Create("Test.Nowhere"));
  EXPECT_FALSE(LogicInstance::Create(""));
}

TEST_F(LogicClassTest, APatchInstanceKeepsItsOwnStateAndTakesJson) {
  PatchDomain::Instance()->Domain()->LoadAssembly(R"(
      PatchHotfix.Counter = {}
      function PatchHotfix.Counter:Add(data, key)
        self.total = (self.total or 0) + data[key]
        return { total = self.total }
      end)",
                                                  std::nullopt);
  auto first = LogicInstance::Create("Counter");
  auto second = LogicInstance::Create("Counter");
  ASSERT_TRUE(first && second);
  const JsonValue data = ParseJson(R"({"n": 5})");
  first->Invoke("Add", ScriptArgs(data, std::string("n")));
  // The total is kept on the instance and not on the class table: two calls on the first object
  // make 10, while the second object starts from nothing and reaches 5.
  const ScriptValue result = first->Invoke("Add", ScriptArgs(data, std::string("n")));
  EXPECT_EQ(WriteJson(FromScript<JsonValue>(result)), R"({"total":10})");
  EXPECT_EQ(WriteJson(FromScript<JsonValue>(second->Invoke("Add", ScriptArgs(data, std::string("n"))))),
            R"({"total":5})");
}

TEST_F(LogicClassTest, MissingArgumentsAreEmptyAndCountsAreKept) {
  auto plain = LogicInstance::Create("Test.PlainLogic");
  ASSERT_TRUE(plain);
  // With no arguments the string is empty, the number is 0 and the object is null, which joins to
  // "0-".
  EXPECT_EQ(FromScript<std::string>(plain->Invoke("Join", {})), "0-");
  EXPECT_EQ(FromScript<std::string>(plain->Invoke("Join", ScriptArgs(std::string("x"), int64_t{1}, ParseJson(R"({"k":1})")))),
            R"(x1{"k":1})");
  // Both Join calls above reached this one object, and Count itself is not counted.
  EXPECT_EQ(FromScript<int64_t>(plain->Invoke("Count", {})), 2);
}

}  // namespace
}  // namespace qemo

namespace qemo {
namespace {

// A behaviour whose logic lives in logic objects: messages reach them by name.
TEST_F(LogicClassTest, AHandlerCallsTheLogicObjectsOfItsOwnerByName) {
  engine::Runtime runtime;
  engine::GameObject* object = engine::SceneData::Instantiate(ParseJson(R"({"name": "Host", "components": [
      {"class": "Qemo.PatchBehaviour", "fields": {"Logics": [{"class": "Test.PlainLogic"}]}}]})"),
                                                              nullptr);
  ASSERT_TRUE(object);
  auto* behaviour = object->GetComponent<PatchBehaviour>();
  ASSERT_TRUE(behaviour);
  MsgHandler handler(behaviour);
  handler.Invoke(MsgEvent{"Join", {ToScript(std::string("n")), ToScript(int64_t{4})}});
  // No logic object has this method, so the message must pass without effect and the count below
  // stays at 1.
  handler.Invoke(MsgEvent{"Missing", {}});
  ASSERT_EQ(behaviour->GetLogicsAndHotfixLogics().size(), 1u);
  EXPECT_EQ(FromScript<int64_t>(behaviour->GetLogicsAndHotfixLogics()[0].first->Invoke("Count", {})), 1);
}

}  // namespace
}  // namespace qemo
