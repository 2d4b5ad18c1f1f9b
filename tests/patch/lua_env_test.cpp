/*
 * Runs Lua text in a LuaEnv and checks which chunks it accepts, which globals a script can see,
 * and how hotfix.install and hotfix.remove swap the body behind a C++ method. Greeter is the
 * patched class: once a slot with a name such as "Greeter.Greet" is filled from Lua, plain C++
 * calls get their answer from the script. The slots are shared by the tests and outlive the
 * environment that filled them, so the fixture empties them after each test.
 */
#include "patch/lua_env.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/log_capture.h"
#include "support/patch_test_support.h"

namespace qemo {
namespace {

using test::Greeter;

class LuaEnvTest : public ::testing::Test {
 protected:
  ~LuaEnvTest() override { PatchSlots::RemoveAll(); }
  LuaEnv env;
};

// Gives the message of the raised error, or an empty string if the text ran through. Scripts can
// therefore do their own checks with assert or error.
std::string RunError(LuaEnv& env, const std::string& text) {
  try {
    env.DoString(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST_F(LuaEnvTest, BinaryChunksAreRefusedAndTextErrorsRaiseWithTheChunkName) {
  // The precompiled-chunk signature followed by a Lua 5.4 header.
  const std::string binary("\x1bLua\x54\x00\x19\x93\r\n\x1a\n\x04\x08\x08", 15);
  // The chunk is built with an explicit length of 15 because it contains a zero byte, which would
  // otherwise end the string early.
  EXPECT_NE(RunError(env, binary).find("binary chunk"), std::string::npos);
  EXPECT_NE(RunError(env, "x = = 1").find("[string \"chunk\"]"), std::string::npos);
  EXPECT_NE(RunError(env, "error('boom')").find("boom"), std::string::npos);
  EXPECT_EQ(RunError(env, "y = 1 + 1"), "");
}

TEST_F(LuaEnvTest, TheSandboxHasNoWayOutOfTheInterpreter) {
  // Each entry is pasted into a Lua condition, so it may be a whole expression. The last one
  // reaches the string functions through the metatable of strings, a second way to the same dump
  // function.
  const char* absent[] = {"io", "os", "package", "debug", "load", "loadfile", "dofile", "require", "string.dump",
                          "getmetatable('').__index.dump"};
  for (const char* name : absent) {
    EXPECT_EQ(RunError(env, std::string("if ") + name + " ~= nil then error('present') end"), "") << name;
  }
  // What patch files do need is there.
  EXPECT_EQ(RunError(env, "assert(string.format and table.insert and math.floor and utf8.char and pairs)"), "");
}

TEST_F(LuaEnvTest, AnInstalledBodyReplacesTheOperationUntilRemoved) {
  Greeter greeter;
  ASSERT_EQ(greeter.Greet("ann", 2), "hello ann");
  env.DoString(R"(
    hotfix.install("Greeter.Greet", function(self, name, times)
      assert(type(self) == "userdata")
      return string.rep(name, times, "-") .. "!"
    end))");
  EXPECT_EQ(greeter.Greet("ann", 3), "ann-ann-ann!");
  // The second removal finds nothing left to remove and returns false.
  env.DoString("assert(hotfix.remove('Greeter.Greet') == true); assert(hotfix.remove('Greeter.Greet') == false)");
  EXPECT_EQ(greeter.Greet("ann", 2), "hello ann");
}

TEST_F(LuaEnvTest, APatchOutlivesItsEnvironmentAndPassesJsonBothWays) {
  Greeter greeter;
  {
    // This environment is gone before Echo is called, so the installed function must keep alive
    // whatever it needs to run.
    LuaEnv shortLived;
    shortLived.DoString(R"(
      hotfix.install("Greeter.Echo", function(self, value)
        return { name = value.name .. "?", list = { value.list[2], value.list[1] }, n = value.n + 1 }
      end))");
  }
  // Lua counts from 1, so list[2] is "b" and comes first in the answer. The sum has to come back
  // as an integer, not as 42.0.
  auto result = greeter.Echo(ParseJsonObject(R"({"name":"a","list":[1,"b"],"n":41})"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Get("name"), JsonValue("a?"));
  EXPECT_EQ(result->Get("n"), JsonValue(int64_t{42}));
  auto list = result->Get("list").Array();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], JsonValue("b"));
  EXPECT_EQ((*list)[1], JsonValue(int64_t{1}));
}

TEST_F(LuaEnvTest, AFailingBodyIsLoggedAndGivesTheDefault) {
  engine::LogCapture log;
  Greeter greeter;
  env.DoString(R"(hotfix.install("Greeter.Greet", function() error("patched badly") end))");
  // The error stays inside the patch: the caller gets an empty string, and the message goes to the
  // log.
  EXPECT_EQ(greeter.Greet("ann", 1), "");
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_NE(log.Lines().back().text.find("patched badly"), std::string::npos);
}

TEST_F(LuaEnvTest, InstallRefusesMalformedArguments) {
  EXPECT_NE(RunError(env, "hotfix.install('NoDot', function() end)").find("Class.Method"), std::string::npos);
  EXPECT_NE(RunError(env, "hotfix.install('A.B', 3)").find("function expected"), std::string::npos);
  // The refused call must not leave a half-installed slot behind.
  EXPECT_FALSE(PatchSlots::IsInstalled("A.B"));
}

}  // namespace
}  // namespace qemo
