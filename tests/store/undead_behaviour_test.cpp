#include "store/undead_behaviour.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/runtime/runtime.h"

namespace qemo {
namespace {

class Keeper : public UndeadBehaviour<Keeper> {};

TEST(UndeadBehaviourTest, OneInstanceOnAPersistentObjectUntilItIsDestroyed) {
  engine::Runtime runtime;
  EXPECT_EQ(Keeper::InstanceIfAny(), nullptr);
  Keeper* first = Keeper::Instance();
  EXPECT_EQ(Keeper::Instance(), first);
  EXPECT_EQ(Keeper::InstanceIfAny(), first);

  runtime.Destroy(first->gameObject());
  runtime.Step(0.1);
  // Gone with its object: never handed out again, a new one is made on the next use.
  EXPECT_EQ(Keeper::InstanceIfAny(), nullptr);
  Keeper* second = Keeper::Instance();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(Keeper::InstanceIfAny(), second);
}

TEST(UndeadBehaviourTest, ShutdownHooksFindNoInstanceOnceTheObjectsAreGone) {
  // A service torn down by a hook must not reach the destroyed instance.
  std::optional<Keeper*> seenAtShutdown;
  {
    engine::Runtime runtime;
    engine::Runtime::OnShutdown([&] { seenAtShutdown = Keeper::InstanceIfAny(); });
    Keeper::Instance();
  }
  ASSERT_TRUE(seenAtShutdown.has_value());
  EXPECT_EQ(*seenAtShutdown, nullptr);
}

}  // namespace
}  // namespace qemo
