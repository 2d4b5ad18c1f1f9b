// The bridge between a patch domain and compiled code: script functions as compiled
// callbacks (and the invalid cast of another shape), coroutines as routines the main loop
// steps, and the static methods of compiled logic classes by class.
#include "patch/patch_domain.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "patch/logic_class.h"
#include "patch/lua_env.h"

// The names scripts install under below, "Dealer.Adder" and "Dealer.Deal", are this name and a
// method's name joined by a dot.
#define PATCH_CLASS Dealer

namespace qemo {
namespace {

// Operations of ours whose bodies scripts replace: one hands out a callback, one is a routine.
class Dealer {
 public:
  // Unpatched, it hands out an empty function, so a non-empty result proves that the script's body
  // ran.
  std::function<int32_t(int32_t, int32_t)> Adder() {
    PATCHABLE(Adder);
    return {};
  }
  engine::Routine Deal(int32_t count) {
    // Unpatched, the routine finishes without printing anything. The co_return is what makes this
    // body a coroutine.
    PATCHABLE_ROUTINE(Deal, count);
    co_return;
  }
};

#undef PATCH_CLASS

// A compiled logic class whose static methods patch code calls by class.
class Tally : public LogicObject {
 public:
  // Count is bound as an instance method, so CallStatic has a name that exists on the class but
  // must still be refused.
  static void Bind(LogicBinder<Tally>& c) {
    c.StaticMethod("Twice", &Tally::Twice)
        .StaticMethod("Each", &Tally::Each)
        .StaticMethod("Same", &Tally::Same)
        .Method("Count", &Tally::Count);
  }
  static int32_t Twice(int32_t n) { return 2 * n; }
  // Calls the callback once per word.
  static void Each(const std::string& words, const std::function<void(std::string)>& callback) {
    // For "one two three" the spaces are at 3 and 7: the loop passes "one", then "two" from
    // position 4, and leaves with start at 8. The last word has no space after it, so the call
    // behind the loop passes it. An empty text gives one call with an empty word.
    size_t start = 0;
    for (size_t space = words.find(' '); space != std::string::npos; space = words.find(' ', start)) {
      callback(words.substr(start, space - start));
      start = space + 1;
    }
    callback(words.substr(start));
  }
  // Hands the value straight back, which lets a script compare what returns with what it sent.
  static ScriptValue Same(const ScriptValue& value) { return value; }
  int32_t Count() { return 1; }
};
LOGIC_CLASS(Tally, "Test.Tally");

class PatchDomainTest : public ::testing::Test {
 protected:
  PatchDomainTest() { PatchDomain::Instance()->ResetDomain(); }
  ~PatchDomainTest() override {
    // Bodies installed by hotfix.install must not reach the next test, so the slots are emptied
    // along with the domain.
    PatchSlots::RemoveAll();
    PatchDomain::Instance()->ResetDomain();
  }
  // Runs the text in a fresh domain.
  void Load(const std::string& assembly) { PatchDomain::Instance()->Domain()->LoadAssembly(assembly, std::nullopt); }
  // Returns the plain log lines, print's output among them, and then clears the whole capture,
  // errors included.
  std::vector<std::string> Infos() {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
      if (line.level == engine::LogLevel::Log) lines.push_back(line.text);
    }
    log.Clear();
    return lines;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
};

// ---- script functions as compiled callbacks

struct CallbackCase {
  const char* function;
  // Not looked at when an error is expected; those rows hold 0.
  int32_t result;        // when it runs
  const char* error;     // or the error it raises at the call ("" for none)
  bool invalidCast;
};

class ScriptCallbacks : public PatchDomainTest, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(ScriptCallbacks, AFunctionIsACallbackOfItsOwnShapeOnly) {
  const CallbackCase& c = GetParam();
  LuaEnv env;
  env.DoString(std::string("hotfix.install('Dealer.Adder', function(self) return ") + c.function + " end)");
  Dealer dealer;
  const std::function<int32_t(int32_t, int32_t)> add = dealer.Adder();
  // Holds for functions of the wrong shape too: the shape is checked when the callback is called,
  // not when it crosses.
  ASSERT_TRUE(add) << "a script function crosses as a callback";
  if (!*c.error) {
    EXPECT_EQ(add(2, 3), c.result);
    return;
  }
  try {
    add(2, 3);
    ADD_FAILURE() << "no error";
  } catch (const InvalidCastError& e) {
    // Which handler is reached is part of the check: a wrong shape must raise InvalidCastError,
    // while an error from the script's own code must arrive as a plain runtime error.
    EXPECT_TRUE(c.invalidCast) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  } catch (const std::runtime_error& e) {
    EXPECT_FALSE(c.invalidCast) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

// The first row computes 2 * 10 + 3 = 23. A vararg function fits any shape and counts its two
// arguments. One or three fixed parameters against a callback of two are refused, and the last row
// has the right shape but fails by itself.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScriptCallbacks,
    ::testing::Values(CallbackCase{"function(a, b) return a * 10 + b end", 23, "", false},
                      CallbackCase{"function(...) return select('#', ...) end", 2, "", false},
                      CallbackCase{"function(a) return a end", 0, "invalid cast: a script function of 1", true},
                      CallbackCase{"function(a, b, c) return a end", 0, "of 3 parameters called as a callback of 2",
                                   true},
                      CallbackCase{"function(a, b) error('no sum') end", 0, "no sum", false}));

TEST_F(PatchDomainTest, ACallbackHandedToACompiledStaticMethodRunsAndComesBackAsItself) {
  Load(R"(
    local words = {}
    Qemo.CallStatic("Test.Tally", "Each", "one two three", function(word) words[#words + 1] = word end)
    print(table.concat(words, "+"))
    local f = function() end
    print(Qemo.CallStatic("Test.Tally", "Same", f) == f, Qemo.CallStatic("Test.Tally", "Twice", 21))
  )");
  // print puts a tab between its values: true because f came back as the same function, and 42
  // from Twice(21).
  EXPECT_EQ(Infos(), std::vector<std::string>({"one+two+three", "true\t42"}));
}

// The rows are an unknown class, an unknown method and an instance method. All three are refused
// with the same words.
TEST_F(PatchDomainTest, CallStaticRefusesWhatIsNoStaticMethodOfACompiledClass) {
  for (const char* call : {R"(Qemo.CallStatic("Test.Nothing", "Twice", 1))", R"(Qemo.CallStatic("Test.Tally", "Thrice", 1))",
                           R"(Qemo.CallStatic("Test.Tally", "Count"))"}) {
    try {
      Load(call);
      ADD_FAILURE() << call << " ran";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("no static method"), std::string::npos) << e.what();
    }
  }
}

// ---- coroutines as routines

TEST_F(PatchDomainTest, ACoroutineABodyReturnsRunsAsTheRoutineAFrameOrItsSecondsAtATime) {
  LuaEnv env;
  env.DoString(R"(
    hotfix.install("Dealer.Deal", function(self, count)
      return coroutine.create(function()
        for i = 1, count do print("deal " .. i); coroutine.yield() end
        coroutine.yield(2)
        print("dealt")
      end)
    end))");
  Dealer dealer;
  engine::GameObject* host = runtime.CreateObject("Host");
  // Starting the routine runs it up to its first yield, so "deal 1" is there before any step.
  const engine::RoutineHandle routine = host->StartRoutine(dealer.Deal(2));
  EXPECT_EQ(Infos(), std::vector<std::string>({"deal 1"}));
  runtime.Step(0.1);
  EXPECT_EQ(Infos(), std::vector<std::string>({"deal 2"}));
  runtime.Step(0.1);  // yields its two seconds
  // The step before left the loop and began the wait of 2 seconds. 1.5 is not enough, so the
  // routine is silent but not done; the 0.6 below brings it to 2.1 and "dealt" is printed.
  runtime.Step(1.5);
  EXPECT_TRUE(Infos().empty());
  EXPECT_FALSE(routine.Done());
  runtime.Step(0.6);
  EXPECT_EQ(Infos(), std::vector<std::string>({"dealt"}));
  EXPECT_EQ(routine.State(), engine::RoutineState::Finished);
}

TEST_F(PatchDomainTest, APatchMethodsCoroutineIsARoutineAndItsErrorFailsIt) {
  Load(R"(PatchHotfix.Blinker = {
    Run = function(self) return coroutine.create(function() print("on"); coroutine.yield(); error("bulb gone") end) end })");
  const ScriptValue result = PatchDomain::Instance()->InvokeMethod("Blinker", "Run", {}, {});
  engine::GameObject* host = runtime.CreateObject("Host");
  // The method's result is a coroutine value, which RoutineOfPatch turns into something
  // StartRoutine accepts.
  const engine::RoutineHandle routine = host->StartRoutine(engine::RoutineOfPatch(result));
  EXPECT_EQ(Infos(), std::vector<std::string>({"on"}));
  runtime.Step(0.1);
  // The step resumes behind the yield and meets the error, so the routine ends as Failed, not
  // Finished.
  EXPECT_EQ(routine.State(), engine::RoutineState::Failed);
  ASSERT_GE(log.Count(engine::LogLevel::Exception), 1u);
  bool named = false;
  // Looks through the lines themselves, since Infos() would drop the exception's line and clear
  // the log.
  for (const auto& line : log.Lines()) named = named || line.text.find("bulb gone") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace qemo
