/*
 * Checks that the list of live components ignores nulls and repeats, keeps arrival order and
 * forgets destroyed instances without an explicit Remove.
 */
#include "engine/runtime/live_instances.h"

#include <gtest/gtest.h>

#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class Area : public Component {};

using LiveInstancesTest = EngineTest;

TEST_F(LiveInstancesTest, ListsEachInstanceOnceInArrivalOrderAndDropsTheDestroyed) {
  auto* a = runtime.CreateObject("a")->AddComponent<Area>();
  auto* b = runtime.CreateObject("b")->AddComponent<Area>();
  auto* c = runtime.CreateObject("c")->AddComponent<Area>();
  LiveInstances<Area> areas;
  EXPECT_TRUE(areas.Empty());
  areas.Add(b);
  areas.Add(a);
  // The repeated b keeps its first place and null is skipped, which gives b, a, c.
  areas.Add(b);
  areas.Add(nullptr);
  areas.Add(c);
  EXPECT_EQ(areas.List(), (std::vector<Area*>{b, a, c}));

  runtime.Destroy(a->gameObject());
  // Removal happens at the end of the frame, hence the Step.
  runtime.Step(0.5);
  EXPECT_EQ(areas.List(), (std::vector<Area*>{b, c}));
  EXPECT_FALSE(areas.Contains(a));

  // A walk over the copy survives removals made during it.
  for (Area* area : areas.List()) areas.Remove(area);
  EXPECT_TRUE(areas.Empty());
}

}  // namespace
}  // namespace qemo::engine::test
