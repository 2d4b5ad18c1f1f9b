/*
 * Builds toast areas from the "ToastArea" template, steps the runtime frame by frame and checks
 * which toasts exist, how opaque their labels are and where they sit. A record handed to the
 * static AddToast goes to the registered areas whose filter accepts it, and each of those shows it
 * in a toast object of its own. Because that list of areas is shared, a test that builds one area
 * per case destroys it and steps once before building the next. The assertions look at the object
 * tree through Toasts, so a toast counts until its object is inactive or destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "support/engine_test_util.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

namespace qemo {
namespace {

// Multiples of a quarter second add up exactly, so lifetimes compare without rounding.
constexpr double kFrame = 0.25;

class ToastTest : public engine::test::EngineTest {
 protected:
  // Returns null after recording a failure, so callers assert on the result before using it.
  // ASSERT macros cannot be used here because they return void. OffsetType and Type are set after
  // the template is instantiated but before a toast is added.
  UIGameToastController* MakeArea(ToastOffsetType offsetType, std::string filter = "") {
    const std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow("ToastArea");
    if (!tree) ADD_FAILURE() << "no built-in toast area";
    engine::GameObject* object = engine::SceneData::Instantiate(tree ? *tree : JsonValue(), nullptr);
    auto* area = object ? object->GetComponent<UIGameToastController>() : nullptr;
    if (!area) {
      ADD_FAILURE() << "the toast area template has no controller";
      return nullptr;
    }
    area->OffsetType = offsetType;
    area->Type = std::move(filter);
    return area;
  }

  // The toasts that still exist under the area, oldest first.
  static std::vector<UIGameToast*> Toasts(const UIGameToastController* area) {
    // The order comes from the area's child list, to which new toasts are appended. Tests index
    // into the result on that basis: 0 is the oldest and the last entry the newest.
    std::vector<UIGameToast*> toasts;
    for (engine::GameObject* child : area->gameObject()->Children()) {
      auto* toast = child->GetComponent<UIGameToast>();
      // The active check leaves out the toast template, which is kept inactive, and IsDestroyed
      // leaves out objects that are marked for destruction but still listed as children.
      if (toast && child->ActiveSelf() && !child->IsDestroyed()) toasts.push_back(toast);
    }
    return toasts;
  }

  // The position is relative to the area, so 0 is the resting place of the newest toast wherever
  // the area itself sits.
  static float Y(const UIGameToast* toast) { return toast->gameObject()->LocalPosition().y; }

  void Run(double seconds) {
    // The small tolerance keeps a rounding error from adding a frame. Run(1.5) makes six steps of
    // 0.25; a duration that is no multiple of a frame is rounded up to the next one.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime.Step(kFrame);
  }
};

TEST(GameToastDataTest, ConstructorsApplyDefaultsExceptTheFullOne) {
  struct Case {
    GameToastData data;
    std::string type;
    float lifeTime;
    std::string content;
  };
  // The shorter constructors fill in an empty type and a lifetime of 2. The full constructor keeps
  // 0 and -1 as given, which matters because a lifetime of 0 later asks the area for its own
  // duration.
  const Case cases[] = {
      {GameToastData(), "", 2, ""},
      {GameToastData("hello"), "", 2, "hello"},
      {GameToastData("voice", "hello"), "voice", 2, "hello"},
      {GameToastData("voice", 0, "hello"), "voice", 0, "hello"},
      {GameToastData("", -1, ""), "", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.data.Type, c.type) << c.content;
    EXPECT_EQ(c.data.LifeTime, c.lifeTime) << c.content;
    EXPECT_EQ(c.data.Content, c.content);
  }
}

TEST_F(ToastTest, TheBuiltInAreaHasTheDocumentedDefaults) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Down);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Offset, 50);
  EXPECT_EQ(area->Duration, 1.0f);
  EXPECT_TRUE(area->IsFadeOut);
  ASSERT_NE(area->Template.Get(), nullptr);
  EXPECT_FALSE(area->Template->gameObject()->ActiveSelf());
  EXPECT_NE(area->Template->Content.Get(), nullptr);
  EXPECT_TRUE(Toasts(area).empty());  // the inactive template is no toast
}

// How long a toast is fully shown and how long it fades, sampled once per frame: the fade
// starts in the first frame after the lifetime and the label moves from the frame after;
// the object goes in the frame the fade completes.
TEST_F(ToastTest, AToastStaysForItsLifetimeThenFadesOrVanishes) {
  struct Case {
    const char* name;
    std::shared_ptr<GameToastData> data;
    bool isFadeOut;
    double stay;
    double fade;  // 0: vanishes
  };
  // The expected fade is the area's Duration of 1 second, except where the lifetime is shorter:
  // 3.5 s fades for 1 s, but 0.5 s fades for 0.5 s.
  const Case cases[] = {
      {"3500 ms", std::make_shared<GameToastData>("", 3.5f, "a"), true, 3.5, 1},
      {"500 ms", std::make_shared<GameToastData>("", 0.5f, "b"), true, 0.5, 0.5},
      {"no duration takes the area's", std::make_shared<GameToastData>("", 0.0f, "c"), true, 1, 1},
      {"default record", std::make_shared<GameToastData>("d"), true, 2, 1},
      {"no fade-out", std::make_shared<GameToastData>("", 1.0f, "e"), false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIGameToastController* area = MakeArea(ToastOffsetType::Origin);
    ASSERT_NE(area, nullptr);
    area->IsFadeOut = c.isFadeOut;
    UIGameToastController::AddToast(c.data);
    ASSERT_EQ(Toasts(area).size(), 1u);
    engine::Label* label = Toasts(area)[0]->Content.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), c.data->Content);
    EXPECT_EQ(label->Alpha(), 0.0f);

    double fadeBegins = -1;
    double goneAt = -1;
    // Time starts at one frame because the check follows the step. The limit of 10 seconds ends
    // the loop when a toast never goes, and goneAt then stays -1 and fails the comparison below.
    for (double t = kFrame; t < 10 && goneAt < 0; t += kFrame) {
      runtime.Step(kFrame);
      // This test comes first because the label goes with its toast; the alpha in the other branch
      // is read only while the toast still exists. The 0.5 second guard skips the fade-in, when
      // alpha is below 1 as well.
      if (Toasts(area).empty()) {
        goneAt = t;
      } else if (fadeBegins < 0 && t >= 0.5 && label->Alpha() < 1) {
        fadeBegins = t;
      }
    }
    // Checked on the record, not the toast: for the case that began with a lifetime of 0, the area
    // has written its own duration into the shared record.
    EXPECT_GT(c.data->LifeTime, 0.0f);
    if (c.fade > 0) {
      // For the 3.5 s case the first dimmer sample comes at 3.5 + 0.5 = 4.0 and the toast is gone
      // at 3.5 + 1 + 0.25 = 4.75.
      EXPECT_DOUBLE_EQ(fadeBegins, c.stay + 2 * kFrame);
      EXPECT_DOUBLE_EQ(goneAt, c.stay + c.fade + kFrame);
    } else {
      EXPECT_EQ(fadeBegins, -1);
      EXPECT_DOUBLE_EQ(goneAt, c.stay + kFrame);
    }
    // AddToast reaches each registered area, so an area left over from this case would also take
    // the next record. The step completes the destruction and takes the area off the list.
    runtime.Destroy(area->gameObject());
    runtime.Step(kFrame);
  }
}

TEST_F(ToastTest, TheFadeInReachesTheTemplateAlphaInHalfASecond) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Origin);
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->Template.Get(), nullptr);
  ASSERT_NE(area->Template->Content.Get(), nullptr);
  // Changed on the template before the toast is added, since the toast takes its target alpha from
  // there. A value other than 1 shows that the fade-in does not simply end at full opacity.
  area->Template->Content->SetAlpha(0.8f);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("x"));
  ASSERT_EQ(Toasts(area).size(), 1u);
  engine::Label* label = Toasts(area)[0]->Content.Get();
  ASSERT_NE(label, nullptr);
  runtime.Step(kFrame);
  // Only the bounds are checked halfway, so the shape of the fade-in curve stays open; the end
  // value after two frames is fixed.
  EXPECT_GT(label->Alpha(), 0.0f);
  EXPECT_LT(label->Alpha(), 0.8f);
  runtime.Step(kFrame);
  EXPECT_FLOAT_EQ(label->Alpha(), 0.8f);
}

TEST_F(ToastTest, AreasTakeToastsOfTheirTypeOrAllWithAnEmptyFilter) {
  UIGameToastController* any = MakeArea(ToastOffsetType::Down, "");
  UIGameToastController* onlyA = MakeArea(ToastOffsetType::Down, "A");
  ASSERT_NE(any, nullptr);
  ASSERT_NE(onlyA, nullptr);
  struct Case {
    const char* type;
    size_t inAny;
    size_t inOnlyA;
  };
  // The counts add up over the cases because no frame passes and no toast expires. The last two
  // rows show that a record without a type does not match the filter "A", and that the comparison
  // respects case.
  const Case cases[] = {{"B", 1, 0}, {"A", 2, 1}, {"", 3, 1}, {"a", 4, 1}};
  for (const Case& c : cases) {
    UIGameToastController::AddToast(std::make_shared<GameToastData>(c.type, "text"));
    EXPECT_EQ(Toasts(any).size(), c.inAny) << c.type;
    EXPECT_EQ(Toasts(onlyA).size(), c.inOnlyA) << c.type;
  }
  // Both show the one record.
  ASSERT_EQ(Toasts(any).size(), 4u);
  ASSERT_EQ(Toasts(onlyA).size(), 1u);
  // Index 1 is the toast of type "A", the second one added. Comparing the pointers proves that the
  // areas share the record instead of copying it, so a change made by one is seen by the other.
  EXPECT_EQ(Toasts(any)[1]->DataContext(), Toasts(onlyA)[0]->DataContext());

  // A disabled area takes nothing.
  onlyA->SetEnabled(false);
  // The toast that the disabled area already shows stays, hence 1 and not 0, while the enabled
  // area goes on counting to 5.
  UIGameToastController::AddToast(std::make_shared<GameToastData>("A", "text"));
  EXPECT_EQ(Toasts(onlyA).size(), 1u);
  EXPECT_EQ(Toasts(any).size(), 5u);
}

TEST_F(ToastTest, WithoutAMatchingAreaAToastIsDropped) {
  UIGameToastController* onlyA = MakeArea(ToastOffsetType::Down, "A");
  ASSERT_NE(onlyA, nullptr);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("B", "text"));
  // A null record is ignored just like one that no area wants. Neither leaves anything waiting,
  // which the IsTweening check below confirms after a frame.
  UIGameToastController::AddToast(nullptr);
  runtime.Step(kFrame);
  EXPECT_TRUE(Toasts(onlyA).empty());
  EXPECT_FALSE(onlyA->IsTweening());
}

TEST_F(ToastTest, ThreeToastsInOneFrameStackDownwardsAndTheNewestSlidesIn) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Down);
  ASSERT_NE(area, nullptr);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "1"));
  ASSERT_EQ(Toasts(area).size(), 1u);
  EXPECT_EQ(Y(Toasts(area)[0]), 0.0f);  // the first is placed without movement
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "2"));
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "3"));
  EXPECT_FALSE(area->IsTweening());  // every record placed at once
  const std::vector<UIGameToast*> toasts = Toasts(area);
  ASSERT_EQ(toasts.size(), 3u);
  EXPECT_EQ(Y(toasts[2]), 50.0f);  // slides in from +Offset

  runtime.Step(0.1);
  // The slide takes 0.3 seconds, so after 0.1 a third of the 50 units is covered and two thirds
  // remain.
  EXPECT_NEAR(Y(toasts[2]), 50.0f * 2 / 3, 1e-3);  // linear
  runtime.Step(0.1);
  runtime.Step(0.1);
  // Each later toast pushes the older ones by one Offset. The first was pushed twice, to -100, and
  // the second once, to -50, although both pushes were requested within the same frame.
  EXPECT_EQ(Y(toasts[0]), -100.0f);
  EXPECT_EQ(Y(toasts[1]), -50.0f);
  EXPECT_EQ(Y(toasts[2]), 0.0f);
  EXPECT_EQ(toasts[0]->gameObject()->LocalPosition().x, 0.0f);
}

TEST_F(ToastTest, UpAndDownStackOnOppositeSides) {
  struct Case {
    ToastOffsetType type;
    float older;
    float newFrom;
  };
  // Down pushes older toasts to negative y and brings the new one in from positive y; Up mirrors
  // both signs.
  const Case cases[] = {{ToastOffsetType::Down, -50, 50}, {ToastOffsetType::Up, 50, -50}};
  for (const Case& c : cases) {
    UIGameToastController* area = MakeArea(c.type);
    ASSERT_NE(area, nullptr);
    UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "old"));
    UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "new"));
    const std::vector<UIGameToast*> toasts = Toasts(area);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(Y(toasts[1]), c.newFrom);
    // Half a second outlasts the 0.3 second slide, so the positions can be compared exactly.
    Run(0.5);
    EXPECT_EQ(Y(toasts[0]), c.older);
    EXPECT_EQ(Y(toasts[1]), 0.0f);
    runtime.Destroy(area->gameObject());
    runtime.Step(kFrame);
  }
}

TEST_F(ToastTest, AFadingToastStillCountsWhenTheNextOneStacks) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Down);
  ASSERT_NE(area, nullptr);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 1.0f, "old"));
  // With a lifetime of 1 s the first dimmer sample falls at 1 + 2 × 0.25 = 1.5 s, so the old toast
  // has only just begun to fade here.
  Run(1.5);  // fading until 2.25 s
  ASSERT_EQ(Toasts(area).size(), 1u);
  UIGameToast* old = Toasts(area)[0];
  ASSERT_NE(old->Content.Get(), nullptr);
  ASSERT_LT(old->Content->Alpha(), 1.0f);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 5.0f, "new"));
  ASSERT_EQ(Toasts(area).size(), 2u);
  runtime.Step(0.3);
  EXPECT_EQ(Y(old), -50.0f);
  EXPECT_LT(old->Content->Alpha(), 1.0f);  // the move leaves the fade running
  // This brings the clock to 1.5 + 0.3 + 0.5 = 2.3 s, just past the end of the old toast's fade;
  // only the new one is left.
  Run(0.5);
  EXPECT_EQ(Toasts(area).size(), 1u);
}

TEST_F(ToastTest, AnOriginAreaShowsTheNextToastOnlyAfterThePreviousIsGone) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Origin);
  ASSERT_NE(area, nullptr);
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 0.5f, "first"));
  UIGameToastController::AddToast(std::make_shared<GameToastData>("", 0.5f, "second"));
  ASSERT_EQ(Toasts(area).size(), 1u);
  ASSERT_NE(Toasts(area)[0]->DataContext(), nullptr);
  EXPECT_EQ(Toasts(area)[0]->DataContext()->Content, "first");
  // In an Origin area IsTweening stays true while a record waits for its turn, unlike in a Down
  // area, where the records are placed at once.
  EXPECT_TRUE(area->IsTweening());

  int framesWithout = 0;
  int frame = 0;
  // Forty frames are ten seconds, far more than the first toast needs to expire and fade. The loop
  // leaves at the first frame that shows the second toast, so framesWithout counts only the gap
  // between the two.
  for (; frame < 40; ++frame) {
    runtime.Step(kFrame);
    const std::vector<UIGameToast*> toasts = Toasts(area);
    if (toasts.empty()) {
      ++framesWithout;
      continue;
    }
    ASSERT_EQ(toasts.size(), 1u);
    ASSERT_NE(toasts[0]->DataContext(), nullptr);
    if (toasts[0]->DataContext()->Content == "second") break;
  }
  ASSERT_LT(frame, 40) << "the second toast never came";
  EXPECT_LE(framesWithout, 1);
  ASSERT_EQ(Toasts(area).size(), 1u);
  UIGameToast* second = Toasts(area)[0];
  EXPECT_EQ(second->gameObject()->LocalPosition(), engine::Vector3{});
  runtime.Step(kFrame);
  EXPECT_EQ(second->gameObject()->LocalPosition(), engine::Vector3{});  // no slide
  EXPECT_FALSE(area->IsTweening());
}

TEST_F(ToastTest, ARecordSharedByTwoAreasKeepsTheFirstAreasDuration) {
  UIGameToastController* first = MakeArea(ToastOffsetType::Down);
  UIGameToastController* second = MakeArea(ToastOffsetType::Down);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->Duration = 4;
  second->Duration = 7;
  auto data = std::make_shared<GameToastData>("", 0.0f, "shared");
  UIGameToastController::AddToast(data);
  // The first area finds a lifetime of 0 and stores its own 4 in the record. The second then finds
  // a lifetime already set and leaves it, so the order in which the areas were made decides.
  EXPECT_EQ(data->LifeTime, 4.0f);
}

TEST_F(ToastTest, ADestroyedAreaLeavesTheList) {
  UIGameToastController* area = MakeArea(ToastOffsetType::Down);
  ASSERT_NE(area, nullptr);
  // A count of exactly 1 also shows that areas from earlier tests did not stay behind in the
  // static list.
  EXPECT_EQ(UIGameToastController::Controllers().size(), 1u);
  runtime.Destroy(area->gameObject());
  runtime.Step(kFrame);
  EXPECT_TRUE(UIGameToastController::Controllers().empty());
  UIGameToastController::AddToast(std::make_shared<GameToastData>("x"));  // nothing to show it
}

}  // namespace
}  // namespace qemo
