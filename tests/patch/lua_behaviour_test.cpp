// Scene scripts: one shared state ticked once per second of game time however many scripts
// run, the moments each function is called at, and which scripts may run at all (built in,
// or vouched for by digest).
#include "patch/lua_behaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "patch/patch_signature.h"

namespace qemo {
namespace {

// Each function prints a line starting with "call ", which Calls() picks out of the log. The first
// one also reports whether sceneObject, self and transform are visible to the script.
constexpr const char* kScript = R"(
  function oncreated() print("call created " .. tostring(sceneObject ~= nil and self ~= nil and transform ~= nil)) end
  function onfirstframe() print("call first") end
  function ondeactivated() print("call off") end
  function onremoved() print("call removed") end)";

class LuaBehaviourTest : public ::testing::Test {
 protected:
  // The list of accepted digests belongs to the class and not to an object, so it is emptied
  // before and after each test to keep one test's scripts from running in another.
  LuaBehaviourTest() { LuaBehaviour::TrustScripts({}); }
  ~LuaBehaviourTest() override {
    LuaBehaviour::TrustScripts({});
    PatchSlots::RemoveAll();
    engine::BuiltinResources::Remove(engine::ResourceKind::Scene, "ScriptScene");
  }
  static std::string Tree(const std::string& name, const std::string& script) {
    // The script goes through WriteJson because its quotes and line breaks have to be escaped
    // inside the JSON text.
    return R"({"name": ")" + name + R"(", "components": [{"class": "Qemo.LuaBehaviour", "fields": {"luaScript": )" +
           WriteJson(JsonValue(script)) + "}}]}";
  }
  engine::GameObject* Scripted(const std::string& script) {
    return engine::SceneData::Instantiate(ParseJson(Tree("Scripted", script)), nullptr);
  }
  // Returns what the scripts printed since the last use, without the five characters of "call ".
  // The whole log is cleared as well, so errors have to be counted before this is called.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const auto& line : log.Lines()) {
      if (line.text.rfind("call ", 0) == 0) calls.push_back(line.text.substr(5));
    }
    log.Clear();
    return calls;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
};

TEST_F(LuaBehaviourTest, AScriptFromNoBuiltInSceneRunsOnlyWhenItsDigestIsVouchedFor) {
  ASSERT_TRUE(Scripted(kScript));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, PatchSignature::Sha256Hex(kScript) + " is neither built in"), 1u);
  EXPECT_TRUE(Calls().empty());

  // Only the first two digits differ from the real digest, so a near match must be refused too.
  LuaBehaviour::TrustScripts({"00" + PatchSignature::Sha256Hex(kScript).substr(2)});
  ASSERT_TRUE(Scripted(kScript));
  EXPECT_TRUE(Calls().empty());

  std::string upper = PatchSignature::Sha256Hex(kScript);
  // The cast to unsigned char is needed because toupper is undefined for negative values. The
  // digest in capitals must be accepted like the one in small letters.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  LuaBehaviour::TrustScripts({upper});
  engine::GameObject* object = Scripted(kScript);
  ASSERT_TRUE(object);
  // The order of these steps produces the order of the expected calls: a step for the first frame,
  // then deactivation, then removal.
  runtime.Step(0.125);
  object->SetActive(false);
  runtime.Destroy(object);
  runtime.Step(0.125);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"created true", "first", "off", "removed"}));
}

TEST_F(LuaBehaviourTest, AScriptOfTheBuiltInSceneRunsButAnotherTextInItsPlaceDoesNot) {
  engine::BuiltinResources::Add(engine::ResourceKind::Scene, "ScriptScene",
                                ParseJson(R"({"roots": [)" + Tree("Scripted", kScript) + "]}"));
  ASSERT_TRUE(engine::SceneLoader::LoadScene("ScriptScene"));
  // The creation call arrives during loading, before any step of the runtime.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"created true"}));
  // The same scene name with an edited script, as an unsigned bundle could bring it.
  ASSERT_TRUE(Scripted(std::string(kScript) + " print('call injected')"));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(LuaBehaviourTest, ThreeScriptsTickTheSharedStateOncePerSecondOfGameTime) {
  int ticks = 0;
  // Puts a counter in the place of the shared step, so each tick can be seen from outside.
  PatchSlots::Install("LuaEnv.CollectStep", [&ticks](const ScriptValue&, std::vector<ScriptValue>&) {
    ++ticks;
    return ScriptValue();
  });
  const std::string script = "function onframe() end";
  LuaBehaviour::TrustScripts({PatchSignature::Sha256Hex(script)});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Scripted(script));
  // Creating the scripts may already cause ticks, so only those after this point are counted.
  const int before = ticks;
  for (int i = 0; i < 16; ++i) runtime.Step(0.25);  // 4 s of game time
  // Sixteen steps of 0.25 make four seconds. Depending on where the first second began, that gives
  // three or four ticks; three scripts ticking separately would give about three times as many.
  EXPECT_GE(ticks - before, 3);
  EXPECT_LE(ticks - before, 4);
}

TEST_F(LuaBehaviourTest, AScriptThatFailsKeepsNoFunctions) {
  // The function is defined before the error is raised, so it would be called in the next step if
  // the failed script kept it.
  const std::string script = "function onframe() print('call frame') end error('broken')";
  LuaBehaviour::TrustScripts({PatchSignature::Sha256Hex(script)});
  ASSERT_TRUE(Scripted(script));
  runtime.Step(0.125);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "broken"), 1u);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace qemo
