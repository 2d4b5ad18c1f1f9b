/*
 * Messages go to a static entry point, which hands them to active marquees that accept their type
 * or keeps them in a shared waiting list. A marquee plays its own list and lowers a message's
 * count after each showing, until the message drops out. The tests build marquees from the
 * built-in template, move them in frames of 0.1 s and compare positions, fades and list contents
 * with worked-out times. The last ones attach a component that swaps the accepted type of a
 * marquee according to a store flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "store/store.h"
#include "support/engine_test_util.h"
#include "ui/windows/notices/game_broadcast_data.h"
#include "ui/windows/notices/ui_broad_cast_id_setter.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"

namespace qemo {
namespace {

using PlayType = UIScrollMessageController::PlayType;

// The checks see the state only between frames, so the times below are exact to one frame at best.
constexpr double kFrame = 0.1;

// The speed goes through SetSpeed, so zero or less would become 120 here as well. The default
// empty type suits the marquees that the tests create with an empty ID.
GameBroadcastDataPtr Message(std::string text, int32_t times, std::string type = "", int32_t speed = 120) {
  auto data = std::make_shared<GameBroadcastData>();
  data->Text = std::move(text);
  data->Times = times;
  data->Type = std::move(type);
  data->SetSpeed(speed);
  return data;
}

class MarqueeTest : public engine::test::EngineTest {
 protected:
  // The waiting list outlives runtimes.
  MarqueeTest() { UIScrollMessageController::ClearMessage(); }
  ~MarqueeTest() override { UIScrollMessageController::ClearMessage(); }

  // The built-in marquee with a strip of width × height; the text is 20 units per
  // character at font size 40.
  UIScrollMessageController* MakeMarquee(std::string id, PlayType type = PlayType::Horizontal, float width = 100,
                                         float height = 40, bool active = true) {
    const std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow("Marquee");
    if (!tree) {
      ADD_FAILURE() << "no built-in marquee";
      return nullptr;
    }
    JsonObjectPtr root = ParseJsonObject(WriteJson(*tree));  // a private copy to edit
    // Kept inactive until the fields are set: activation takes matching messages from the waiting
    // list at once, and would do so under the template's own ID.
    root->Set("active", JsonValue(false));
    engine::GameObject* object = engine::SceneData::Instantiate(JsonValue(root), nullptr);
    auto* marquee = object ? object->GetComponent<UIScrollMessageController>() : nullptr;
    // A missing part is reported here, so callers need to check only for null.
    if (!marquee || !marquee->Container || !marquee->MessageText || !marquee->BG) {
      ADD_FAILURE() << "the marquee template is incomplete";
      return nullptr;
    }
    marquee->ID = std::move(id);
    marquee->Type = type;
    marquee->Container->SetClipRegion({0, 0, width, height});
    marquee->MessageText->SetFontSize(40);
    if (active) object->SetActive(true);
    return marquee;
  }

  // Runs that long and returns the text of each showing that began meanwhile.
  std::vector<std::string> Play(UIScrollMessageController* marquee, double seconds) {
    std::vector<std::string> shown;
    // Starting from the current state leaves a showing already under way out of the result.
    bool wasShowing = marquee->IsShowing();
    // Ten additions of 0.1 come to slightly less than 1, so without the tolerance a call for 1 s
    // would run an eleventh frame.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      runtime.Step(kFrame);
      // Counts the change from hidden to showing; two showings need a hidden frame between them to
      // be told apart.
      if (marquee->IsShowing() && !wasShowing) shown.push_back(marquee->MessageText->Text());
      wasShowing = marquee->IsShowing();
    }
    return shown;
  }

  static float X(const UIScrollMessageController* m) { return m->MessageText->gameObject()->LocalPosition().x; }
  static float Y(const UIScrollMessageController* m) { return m->MessageText->gameObject()->LocalPosition().y; }
};

// A new record holds 30 without passing the setter, whose fallback is 120, so setting 0 does not
// bring the initial value back. The smallest value kept is 1.
TEST(GameBroadcastDataTest, SpeedStartsAt30AndFallsBackTo120) {
  EXPECT_EQ(GameBroadcastData().Speed(), 30);
  struct Case {
    int32_t set;
    int32_t stored;
  };
  for (const Case c : {Case{45, 45}, Case{1, 1}, Case{0, 120}, Case{-5, 120}}) {
    GameBroadcastData data;
    data.SetSpeed(c.set);
    EXPECT_EQ(data.Speed(), c.stored) << c.set;
  }
}

TEST_F(MarqueeTest, TimesCountShowingsAndZeroMeansOnce) {
  struct Case {
    int32_t times;
    size_t showings;  // within 12 s; one showing takes 1.2 s
  };
  // "hi" is 40 wide and travels from 50 to −90, which is 140 units at 120 a second: about 1.17 s,
  // or 12 frames.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{-1, 8}}) {
    SCOPED_TRACE(c.times);
    UIScrollMessageController* marquee = MakeMarquee("");
    ASSERT_NE(marquee, nullptr);
    GameBroadcastDataPtr message = Message("hi", c.times);
    UIScrollMessageController::AddMessage(message);
    // The marquee takes the message inside AddMessage, before any frame runs.
    EXPECT_TRUE(UIScrollMessageController::AllBroadcast().empty());
    const std::vector<std::string> shown = Play(marquee, 12);
    if (c.times < 0) {
      // A lower bound, because the gaps between showings take time too.
      EXPECT_GE(shown.size(), c.showings);
      EXPECT_EQ(message->Times, -1);
      EXPECT_EQ(marquee->PlayList().size(), 1u);
    } else {
      EXPECT_EQ(shown.size(), c.showings);
      EXPECT_TRUE(marquee->PlayList().empty());
      EXPECT_FALSE(marquee->IsShowing());
    }
    // The old marquee must be gone before the next case: two live ones with an empty ID would
    // share the record and both count it down.
    runtime.Destroy(marquee->gameObject());
    runtime.Step(kFrame);
  }
}

TEST_F(MarqueeTest, TheSameTextWhilePlayingAddsAShowingButNotToAnEndlessOne) {
  UIScrollMessageController* marquee = MakeMarquee("");
  ASSERT_NE(marquee, nullptr);
  UIScrollMessageController::AddMessage(Message("news", 1));
  Play(marquee, 0.3);
  ASSERT_TRUE(marquee->IsShowing());
  UIScrollMessageController::AddMessage(Message("news", 1));
  ASSERT_EQ(marquee->PlayList().size(), 1u);
  // The second record is folded into the first, 1 + 1 = 2, and does not get an entry of its own.
  EXPECT_EQ(marquee->PlayList()[0]->Times, 2);
  EXPECT_EQ(Play(marquee, 5).size(), 1u);  // once more after the showing under way
  EXPECT_TRUE(marquee->PlayList().empty());

  GameBroadcastDataPtr endless = Message("again", -1);
  UIScrollMessageController::AddMessage(endless);
  UIScrollMessageController::AddMessage(Message("again", 3));
  ASSERT_EQ(marquee->PlayList().size(), 1u);
  // Adding 3 to −1 would leave 2 and so end the endless message; the first record stays as it was.
  EXPECT_EQ(marquee->PlayList()[0], endless);
  EXPECT_EQ(endless->Times, -1);
}

TEST_F(MarqueeTest, WaitingMessagesMergeByTextToo) {
  UIScrollMessageController::AddMessage(Message("wait", 2, "A"));
  UIScrollMessageController::AddMessage(Message("wait", 0, "A"));
  UIScrollMessageController::AddMessage(Message("other", 1, "A"));
  ASSERT_EQ(UIScrollMessageController::AllBroadcast().size(), 2u);
  // No marquee exists, so all of this happens in the waiting list. A count of 0 is worth one
  // showing when merged: 2 + 1 = 3.
  EXPECT_EQ(UIScrollMessageController::AllBroadcast()[0]->Times, 3);
  UIScrollMessageController::ClearMessage();
  EXPECT_TRUE(UIScrollMessageController::AllBroadcast().empty());
  UIScrollMessageController::AddMessage(nullptr);
  EXPECT_TRUE(UIScrollMessageController::AllBroadcast().empty());
}

TEST_F(MarqueeTest, RepeatedMessagesTakeTurns) {
  UIScrollMessageController* marquee = MakeMarquee("");
  ASSERT_NE(marquee, nullptr);
  UIScrollMessageController::AddMessage(Message("A", 2));
  UIScrollMessageController::AddMessage(Message("B", 2));
  // A message with showings left goes to the back of the list after its turn, which lets B in
  // before A repeats.
  EXPECT_EQ(Play(marquee, 10), (std::vector<std::string>{"A", "B", "A", "B"}));
}

TEST_F(MarqueeTest, HorizontalTextCrossesTheStripAtItsSpeed) {
  UIScrollMessageController* marquee = MakeMarquee("", PlayType::Horizontal, 800);
  ASSERT_NE(marquee, nullptr);
  runtime.Step(kFrame);  // the first frame hides the strip and places the text
  EXPECT_EQ(marquee->BG->Alpha(), 0.0f);
  EXPECT_EQ(X(marquee), 400.0f);

  // Twenty characters are 400 wide. From 400, half the strip, to −(400 + 400) the text covers 1200
  // units, so at 120 a second the trip takes 10 s.
  UIScrollMessageController::AddMessage(Message(std::string(20, 'x'), 1, "", 120));
  runtime.Step(kFrame);  // starts
  ASSERT_TRUE(marquee->IsShowing());
  ASSERT_EQ(marquee->MessageText->Width(), 400);
  EXPECT_EQ(X(marquee), 400.0f);
  Play(marquee, 0.5);
  EXPECT_EQ(marquee->BG->Alpha(), 1.0f);
  Play(marquee, 4.5);
  EXPECT_NEAR(X(marquee), 400.0f - 120 * 5, 1e-2);  // linear
  Play(marquee, 4.9);
  EXPECT_GT(X(marquee), -800.0f);
  EXPECT_FALSE(marquee->PlayList().empty());
  Play(marquee, 0.1);
  EXPECT_EQ(X(marquee), -800.0f);  // 10 s in
  // One frame after the text arrives the record leaves the list, but IsShowing holds for the 0.5 s
  // fade. An empty list therefore does not mean that the strip is hidden.
  Play(marquee, 0.1);
  EXPECT_TRUE(marquee->PlayList().empty());
  EXPECT_TRUE(marquee->IsShowing());  // while the strip fades out
  Play(marquee, 0.4);
  EXPECT_GT(marquee->BG->Alpha(), 0.0f);
  Play(marquee, 0.1);
  EXPECT_EQ(marquee->BG->Alpha(), 0.0f);
  EXPECT_FALSE(marquee->IsShowing());
}

TEST_F(MarqueeTest, HorizontalEndIsTruncatedTowardZero) {
  UIScrollMessageController* marquee = MakeMarquee("", PlayType::Horizontal, 101);
  ASSERT_NE(marquee, nullptr);
  UIScrollMessageController::AddMessage(Message("ab", 1, "", 1000));
  Play(marquee, 0.5);
  // The exact end is −90.5, and cutting it toward zero gives −90 where rounding down would give
  // −91. At 1000 units a second the trip takes about 0.14 s, so the text has come to rest by now.
  EXPECT_EQ(X(marquee), -90.0f);  // −(50.5 + 40)
}

// The text starts at the lower left corner of the strip and rises by one strip height per move:
// −50, 50, 150, 250. A move takes 0.5 s and the first two are followed by the pause.
TEST_F(MarqueeTest, VerticalTextTurnsPagesWithReadingPauses) {
  UIScrollMessageController* marquee = MakeMarquee("", PlayType::Vertical, 300, 100);
  ASSERT_NE(marquee, nullptr);
  engine::Label* label = marquee->MessageText.Get();
  label->SetOverflow(engine::Overflow::ShrinkContent);
  // Two and a half strip heights, so that the text needs more than one move.
  label->SetHeight(250);
  runtime.Step(kFrame);
  EXPECT_EQ(Y(marquee), -50.0f);
  EXPECT_EQ(X(marquee), -150.0f);

  UIScrollMessageController::AddMessage(Message("tall", 1));
  // The frame each move begins, from the frame the y first changes.
  std::vector<double> moveStarts;
  std::vector<float> rests;
  double emptiedAt = -1;
  float last = Y(marquee);
  bool moving = false;
  for (double t = 2 * kFrame; t < 12; t += kFrame) {
    runtime.Step(kFrame);
    const float y = Y(marquee);
    if (y != last && !moving) moveStarts.push_back(t - kFrame);
    // A rest is noticed in the first frame without a change, one frame late, but its y is already
    // the final one.
    if (y == last && moving) rests.push_back(y);
    moving = y != last;
    last = y;
    if (emptiedAt < 0 && marquee->PlayList().empty()) emptiedAt = t;
  }
  ASSERT_EQ(moveStarts.size(), 3u);
  EXPECT_NEAR(moveStarts[1] - moveStarts[0], marquee->Delay + 0.5, 1e-6);
  EXPECT_NEAR(moveStarts[2] - moveStarts[1], marquee->Delay + 0.5, 1e-6);
  // The record leaves as the third move ends, with no reading pause after it.
  EXPECT_NEAR(emptiedAt - moveStarts[2], 0.5, 1e-6);
  EXPECT_EQ(rests, (std::vector<float>{50, 150, 250}));
  EXPECT_FALSE(marquee->IsShowing());
}

// ID "B" refuses a message of type "A", which then waits. The second round shows that a marquee
// with an empty ID takes a typed message as well.
TEST_F(MarqueeTest, AMessageWaitsForAMarqueeOfItsType) {
  for (const char* id : {"A", ""}) {
    SCOPED_TRACE(id);
    UIScrollMessageController* other = MakeMarquee("B");
    ASSERT_NE(other, nullptr);
    UIScrollMessageController::AddMessage(Message("for A", 1, "A"));
    EXPECT_EQ(UIScrollMessageController::AllBroadcast().size(), 1u);
    EXPECT_TRUE(other->PlayList().empty());

    UIScrollMessageController* taker = MakeMarquee(id, PlayType::Horizontal, 100, 40, false);
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(UIScrollMessageController::AllBroadcast().size(), 1u);  // not while inactive
    // Activation itself collects the message; no frame is needed.
    taker->gameObject()->SetActive(true);
    EXPECT_TRUE(UIScrollMessageController::AllBroadcast().empty());
    EXPECT_EQ(Play(taker, 1), (std::vector<std::string>{"for A"}));
    EXPECT_TRUE(other->PlayList().empty());
    runtime.Destroy(other->gameObject());
    runtime.Destroy(taker->gameObject());
    runtime.Step(kFrame);
  }
}

TEST_F(MarqueeTest, OneRecordOnTwoMarqueesCountsDownOnBoth) {
  UIScrollMessageController* first = MakeMarquee("");
  UIScrollMessageController* second = MakeMarquee("");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  GameBroadcastDataPtr message = Message("both", 2);
  UIScrollMessageController::AddMessage(message);
  ASSERT_EQ(first->PlayList().size(), 1u);
  ASSERT_EQ(second->PlayList().size(), 1u);
  EXPECT_EQ(second->PlayList()[0], message);
  // Four characters are 80 wide: 50 to −130 is 180 units, hence 1.5 s. Both marquees hold the same
  // record, not copies, so its count falls from 2 to 1 and then to 0.
  Play(first, 1.8);  // one showing of 1.5 s
  // Each finished showing lowered the one count: the first put it back, the second let it go.
  EXPECT_EQ(message->Times, 1);
  EXPECT_EQ(first->PlayList().size(), 1u);
  EXPECT_TRUE(second->PlayList().empty());
  Play(first, 2);
  EXPECT_TRUE(first->PlayList().empty());
}

class BroadCastIdSetterTest : public MarqueeTest {
 protected:
  // The object is switched off while the component is added, so that the key and the ID are in
  // place before it is enabled and looks for something to observe.
  UIBroadCastIdSetter* AddSetter(UIScrollMessageController* marquee, std::string key) {
    engine::GameObject* object = marquee->gameObject();
    object->SetActive(false);
    auto* setter = object->AddComponent<UIBroadCastIdSetter>();
    setter->StoreKey = std::move(key);
    setter->BroadCastId = "room";
    object->SetActive(true);
    return setter;
  }
};

TEST_F(BroadCastIdSetterTest, TheFlagSwitchesTheAcceptedTypeAndBack) {
  UIScrollMessageController* marquee = MakeMarquee("lobby");
  ASSERT_NE(marquee, nullptr);
  Store::Root()->Set("ui.inRoom", JsonValue(false));
  UIBroadCastIdSetter* setter = AddSetter(marquee, "ui.inRoom");
  // The setter found the marquee on its own object; the test assigns no reference.
  EXPECT_EQ(setter->BroadCast.Get(), marquee);
  EXPECT_EQ(marquee->ID, "lobby");  // false before any switch keeps the marquee's own ID

  struct Step {
    JsonValue value;
    const char* id;
  };
  // The doubled true guards the remembered ID: if the second one saved the current ID, false would
  // bring back "room" and not "lobby". A null or a text changes nothing.
  const Step steps[] = {{JsonValue(true), "room"},  {JsonValue(true), "room"},     {JsonValue(), "room"},
                        {JsonValue("yes"), "room"}, {JsonValue(false), "lobby"}, {JsonValue(false), "lobby"},
                        {JsonValue(true), "room"}};
  for (const Step& s : steps) {
    Store::Root()->Set("ui.inRoom", s.value);
    EXPECT_EQ(marquee->ID, s.id) << WriteJson(s.value);
  }

  UIScrollMessageController::AddMessage(Message("in room", 1, "room"));
  EXPECT_EQ(marquee->PlayList().size(), 1u);

  setter->SetEnabled(false);
  Store::Root()->Set("ui.inRoom", JsonValue(false));
  // A disabled setter no longer follows the flag, and it leaves the ID as it last set it.
  EXPECT_EQ(marquee->ID, "room");
}

// With an empty key the marquee keeps its ID, even though the flag used by the other test turns
// true.
TEST_F(BroadCastIdSetterTest, WithoutAKeyNothingIsObserved) {
  UIScrollMessageController* marquee = MakeMarquee("lobby");
  ASSERT_NE(marquee, nullptr);
  AddSetter(marquee, "");
  Store::Root()->Set("ui.inRoom", JsonValue(true));
  EXPECT_EQ(marquee->ID, "lobby");
}

}  // namespace
}  // namespace qemo
