// --speed holds the engine's time scale for the whole run, but leaves a replay's own speed.
#include "app/run_speed.h"

#include <gtest/gtest.h>

#include "engine/runtime/runtime.h"
#include "store/store.h"

namespace qemo::app {
namespace {

TEST(RunSpeedTest, TheScaleComesBackAfterTheTableResetsItButAReplayKeepsItsOwn) {
  struct Case {
    const char* what;
    bool replay;
    double setBySomeoneElse;
    double after;
  };
  const Case cases[] = {
      {"the table's scene went and set 1", false, 1, 4},
      {"anything else outside a replay", false, 0.5, 4},
      {"a replay's speed button", true, 2, 2},
  };
  for (const Case& c : cases) {
    engine::Runtime runtime;
    const RunSpeed speed(4);
    speed.Frame(runtime);
    EXPECT_EQ(runtime.TimeScale(), 4) << c.what;
    Store::Root()->Set("board.isReplay", c.replay);
    runtime.SetTimeScale(c.setBySomeoneElse);
    runtime.Step(0.1);
    speed.Frame(runtime);
    EXPECT_EQ(runtime.TimeScale(), c.after) << c.what;
  }
}

}  // namespace
}  // namespace qemo::app
