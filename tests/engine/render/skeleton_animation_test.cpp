// The skeletal animation stand-in: the animation named in scene data, changes with the time
// they start at, copies, and the screen dump that shows it.
#include "engine/render/skeleton_animation.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/instantiate.h"
#include "engine/widgets/dump_tree.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using SkeletonAnimationTest = EngineTest;

TEST_F(SkeletonAnimationTest, ItPlaysTheNamedAnimationFromWhenItWasSetAndTheDumpShowsIt) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"name": "Table", "children": [
      {"name": "Egg", "components": [{"class": "Engine.SkeletonAnimation", "fields": {"AnimationName": "yudanDH3"}}]},
      {"name": "Hidden", "active": false,
       "components": [{"class": "Engine.SkeletonAnimation", "fields": {"AnimationName": "jindanDH3"}}]}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  auto* egg = root->FindChild("Egg")->GetComponent<SkeletonAnimation>();
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->AnimationName(), "yudanDH3");
  EXPECT_EQ(DumpTree(root), "Table\n  Egg [skeleton yudanDH3]\n");

  runtime.Step(0.5);
  runtime.Step(0.25);
  egg->SetAnimationName("yindanDH3");
  EXPECT_EQ(egg->StartedAt(), 0.75);
  // Setting the same one starts it again.
  runtime.Step(0.25);
  egg->SetAnimationName("yindanDH3");
  EXPECT_EQ(egg->StartedAt(), 1.0);

  // A copy plays what its original plays; an empty name shows nothing after the tag.
  GameObject* copy = Instantiate(*egg->gameObject(), root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<SkeletonAnimation>()->AnimationName(), "yindanDH3");
  copy->GetComponent<SkeletonAnimation>()->SetAnimationName("");
  EXPECT_EQ(DumpTree(root), "Table\n  Egg [skeleton yindanDH3]\n  Egg [skeleton ]\n");
  copy->GetComponent<SkeletonAnimation>()->SetEnabled(false);
  EXPECT_EQ(DumpTree(root), "Table\n  Egg [skeleton yindanDH3]\n  Egg\n");
}

}  // namespace
}  // namespace qemo::engine::test
