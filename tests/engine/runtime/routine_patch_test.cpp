/*
 * Replaces the body of a coroutine at run time through a named slot and checks what the caller
 * sees: a substitute routine runs in its place, an empty result ends it at once, and removing the
 * patch restores the original.
 */
#include "engine/runtime/routine_patch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/engine_test_util.h"

#define PATCH_CLASS Blinker

namespace qemo::engine::test {
namespace {

class Blinker : public Component {
 public:
  std::string seen;
  Routine Blink(int times) {
    // Must come before the loop, so that an installed body takes over before the original has any
    // effect.
    PATCHABLE_ROUTINE(Blink, times);
    for (int i = 0; i < times; ++i) {
      seen += "o";
      co_await NextFrame();
    }
  }
};

Routine Marks(std::string* seen, int count) {
  for (int i = 0; i < count; ++i) {
    *seen += "p";
    co_await NextFrame();
  }
}

class RoutinePatchTest : public EngineTest {
 protected:
  RoutinePatchTest() { blinker = runtime.CreateObject("blinker")->AddComponent<Blinker>(); }
  // Slots are shared by the whole process, so a patch left installed would leak into the next
  // test.
  ~RoutinePatchTest() override { PatchSlots::RemoveAll(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(0.125);
  }
  Blinker* blinker = nullptr;
};

TEST_F(RoutinePatchTest, ABodyThatReturnsARoutineRunsItInsteadWithTheArguments) {
  int asked = 0;
  PatchSlots::Install("Blinker.Blink", [&](const ScriptValue& self, std::vector<ScriptValue>& args) {
    asked = FromScript<int>(args.at(0));
    auto* target = FromScript<Blinker*>(self);
    // One mark more than asked for: Blink(2) gives "ppp", which neither the original body nor a
    // wrong argument could produce.
    return ToScript(RoutineResult{std::make_shared<Routine>(Marks(&target->seen, asked + 1))});
  });
  RoutineHandle handle = blinker->StartRoutine(blinker->Blink(2));
  Frames(5);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(blinker->seen, "ppp");
  EXPECT_TRUE(handle.Done());
}

TEST_F(RoutinePatchTest, ABodyThatReturnsNothingEndsTheRoutineAtOnceAndRemovalRestoresIt) {
  int calls = 0;
  PatchSlots::Install("Blinker.Blink", [&](const ScriptValue&, std::vector<ScriptValue>&) {
    ++calls;
    return ScriptValue();
  });
  RoutineHandle patched = blinker->StartRoutine(blinker->Blink(3));
  EXPECT_TRUE(patched.Done());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(blinker->seen, "");

  PatchSlots::Remove("Blinker.Blink");
  // The first mark comes at the start and two more in the next frames; the remaining step lets the
  // loop finish.
  blinker->StartRoutine(blinker->Blink(3));
  Frames(4);
  EXPECT_EQ(blinker->seen, "ooo");
}

}  // namespace
}  // namespace qemo::engine::test
