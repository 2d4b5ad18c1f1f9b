/*
 * Checks how an animator runs the behaviours attached to its states, and how an animation curve is
 * read, evaluated and written. The animator is built from scene JSON, which needs the behaviour
 * class registered by name beforehand; more behaviours are then added from code. Entering a state
 * leaves notes that the tests read back as one string.
 */
#include <stdexcept>
#include <string>

#include "core/json.h"
#include "engine/render/animation_curve.h"
#include "engine/render/animator.h"
#include "engine/resources/scene_data.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {
namespace {

using AnimatorTest = EngineTest;

// Clears a bool parameter when its state is entered.
class ClearFlag : public StateMachineBehaviour {
 public:
  // Binding the field under this name is what lets the scene JSON set it.
  static void Bind(ClassBinder<ClearFlag>& c) { c.Field("key", &ClearFlag::key); }
  void OnStateEnter(Animator& animator) override {
    Note("enter:" + key);
    animator.SetBool(key, false);
  }
  std::string key;
};

// The variable exists for its initializer, which registers the class name before the tests run;
// the JSON below finds the class by that name.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(ClearFlag, StateMachineBehaviour, "Test.Animator.ClearFlag");
});

// Added by type from code alone, so it needs no registered name.
class Throws : public StateMachineBehaviour {
 public:
  void OnStateEnter(Animator&) override { throw std::runtime_error("broken"); }
};

TEST_F(AnimatorTest, EnteringAStateTellsItsBehavioursInOrder) {
  GameObject* object = SceneData::Instantiate(ParseJson(R"({"name": "Chest", "components": [
      {"class": "Engine.Animator", "fields": {"states": [
          {"name": "Open", "behaviours": [{"class": "Test.Animator.ClearFlag", "fields": {"key": "open"}}]},
          {"name": "Idle"}]}}]})"),
                                              nullptr);
  ASSERT_NE(object, nullptr);
  auto* animator = object->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  // Placed between the behaviour from the JSON and the one added next, so that its exception would
  // cut off the latter if it were not contained.
  animator->AddBehaviour<Throws>("Open");
  animator->AddBehaviour<ClearFlag>("Open")->key = "shake";
  animator->SetBool("open", true);
  animator->SetBool("shake", true);
  animator->SetBool("other", true);

  animator->EnterState("Idle");
  EXPECT_EQ(Take(), "");
  animator->EnterState("Open");
  EXPECT_EQ(Take(), "enter:open enter:shake");  // a failing one does not stop the rest
  EXPECT_EQ(animator->CurrentState(), "Open");
  EXPECT_FALSE(animator->GetBool("open"));
  EXPECT_FALSE(animator->GetBool("shake"));
  EXPECT_TRUE(animator->GetBool("other"));
  EXPECT_FALSE(animator->GetBool("never set"));
  EXPECT_EQ(log.Count(LogLevel::Exception, "broken"), 1u);
}

TEST_F(AnimatorTest, UnknownBehaviourClassIsLoggedAndSkipped) {
  GameObject* object = SceneData::Instantiate(ParseJson(R"({"components": [
      {"class": "Engine.Animator", "fields": {"states": [
          {"name": "Open", "behaviours": [{"class": "Engine.Sprite"}]}]}}]})"),
                                              nullptr);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetComponent<Animator>(), nullptr);
  // The named class is no state machine behaviour: it is left out, while the object and its
  // animator are still created.
  EXPECT_TRUE(object->GetComponent<Animator>()->Behaviours("Open").empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "Engine.Sprite"), 1u);
}

TEST(AnimationCurveTest, EvaluatesStraightLinesBetweenKeysAndHoldsTheEnds) {
  // The keys are given out of time order and must be sorted on reading, as the written form at the
  // end confirms.
  const AnimationCurve curve = FromJson<AnimationCurve>(
      ParseJson(R"([{"time": 1, "value": 4}, {"time": 0, "value": 0}, {"time": 2, "value": 2}])"));
  struct Case {
    float time;
    float value;
  };
  // Between keys the value is proportional: at 0.25 it is 0 + 0.25 * 4 = 1, and at 1.5 it is
  // halfway from 4 to 2, so 3. Times -1 and 9 take the first and last value.
  const Case cases[] = {{-1, 0}, {0, 0}, {0.25f, 1}, {1, 4}, {1.5f, 3}, {2, 2}, {9, 2}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << "at " << c.time;
  // A curve without keys evaluates to zero.
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
  EXPECT_EQ(WriteJson(ToJson(curve)), R"([{"time":0.0,"value":0.0},{"time":1.0,"value":4.0},{"time":2.0,"value":2.0}])");
}

}  // namespace
}  // namespace qemo::engine::test
