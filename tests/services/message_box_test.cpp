/*
 * Checks how message boxes are built, when their buttons accept a click, and how the controller
 * announces a box through the root store. The timing tests count callback runs while moving a test
 * clock: In gives a date relative to now, and Run lets seconds pass so that a queued automatic
 * click can fire. Times add up over the Run calls of a test.
 */
#include "services/message_box.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "services/message_box_controller.h"
#include "store/store.h"
#include "support/window_test_util.h"

namespace qemo {
namespace {

using engine::LogLevel;

class MessageBoxTest : public test::MessageBoxClockTest {
 protected:
  // The callback keeps a reference to the counter, so the counter must outlive the button and any
  // automatic click still queued.
  std::shared_ptr<ButtonData> Counting(int& count) {
    return ButtonData::Create("Go", [&count] { ++count; });
  }
};

TEST_F(MessageBoxTest, BuildersGiveTheButtonsInOrderOrOneOkButton) {
  int ran = 0;
  // The two actions add different amounts, 1 here and 10 below, so the final sum of 10 shows that
  // the box's own action ran once and this one did not.
  auto a = ButtonData::Create("A", [&ran] { ran += 1; });
  auto b = ButtonData::Create("B", nullptr);
  struct Case {
    const char* name;
    std::shared_ptr<MessageBox> box;
    bool cancelable;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"message and action", MessageBox::Create("m", [&ran] { ran += 10; }), false, {"确定"}},
      {"message and buttons", MessageBox::Create("m", std::vector{a, b}), false, {"A", "B"}},
      {"cancelable with buttons", MessageBox::Create("m", true, std::vector{b, a}), true, {"B", "A"}},
      {"cancelable without buttons", MessageBox::Create("m", true, {}), true, {"确定"}},
      {"without buttons", MessageBox::Create("m", std::vector<std::shared_ptr<ButtonData>>{}), false, {"确定"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box->Message, "m");
    EXPECT_EQ(c.box->Cancelable, c.cancelable);
    EXPECT_EQ(c.box->Type, "");
    EXPECT_EQ(c.box->Width, 0);
    EXPECT_EQ(c.box->ContentSize, 0);
    std::vector<std::string> texts;
    for (const auto& button : c.box->Buttons) {
      texts.push_back(button->Text);
      EXPECT_EQ(button->Level, 0);
    }
    EXPECT_EQ(texts, c.texts);
  }
  // The given records themselves, not copies; the empty list's button does nothing.
  EXPECT_EQ(cases[1].box->Buttons[0], a);
  EXPECT_FALSE(cases[3].box->Buttons[0]->Callback);
  cases[0].box->Buttons[0]->Click();
  EXPECT_EQ(ran, 10);
}

TEST_F(MessageBoxTest, AClickIntervalIgnoresClicksUntilItHasPassed) {
  int count = 0;
  auto button = Counting(count);
  button->ClickInterval = 2;
  EXPECT_TRUE(button->CanClick());
  button->Click();
  EXPECT_EQ(count, 1);
  Run(1);
  EXPECT_FALSE(button->CanClick());
  EXPECT_NEAR(button->CanClickCountdown(), 1.0f, 0.01f);
  // An ignored click must not restart the interval: counted from here it would last until 3 s, yet
  // the button is free again at 2.1 s.
  button->Click();
  EXPECT_EQ(count, 1);
  Run(1.1);
  EXPECT_TRUE(button->CanClick());
  EXPECT_EQ(button->CanClickCountdown(), 0.0f);
  button->Click();
  EXPECT_EQ(count, 2);
}

TEST_F(MessageBoxTest, AnEarliestClickTimeComesBeforeTheInterval) {
  int count = 0;
  auto button = Counting(count);
  button->CanClickUntil = In(3);
  button->ClickInterval = 10;
  EXPECT_TRUE(button->WaitingCanClickUntil());
  EXPECT_FALSE(button->WaitingClickInterval());  // no click recorded yet
  // The countdown is the wait until the earliest click time; the interval of 10 s adds nothing
  // before a first click.
  EXPECT_NEAR(button->CanClickCountdown(), 3.0f, 0.01f);
  button->Click();
  EXPECT_EQ(count, 0);
  Run(3);
  button->Click();
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(button->CanClickCountdown(), 10.0f, 0.01f);
}

TEST_F(MessageBoxTest, AnAutomaticClickRunsOnceAtItsDateAndCanBeMoved) {
  int count = 0;
  auto button = Counting(count);
  button->SetAutoClickDate(In(5));
  EXPECT_NEAR(button->ClickCountdown(), 5.0f, 0.01f);
  Run(2);
  button->SetAutoClickDate(In(6));  // 8 s from the start
  // The time is now 5.5 s, past the first date of 5 s, so a count of 0 proves that the old click
  // was dropped. The next runs reach 7.8 s and 8.2 s, on either side of the new date.
  Run(3.5);
  EXPECT_EQ(count, 0);
  Run(2.3);
  EXPECT_EQ(count, 0);
  Run(0.4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(button->ClickCountdown(), 0.0f);
  Run(5);
  EXPECT_EQ(count, 1);
}

TEST_F(MessageBoxTest, SettingTheSameAutoClickDateAgainQueuesNothing) {
  int count = 0;
  auto button = Counting(count);
  // Kept in a variable because a second In(1) after the run would be a later, different date.
  const DateTime date = In(1);
  button->SetAutoClickDate(date);
  Run(1.1);
  EXPECT_EQ(count, 1);
  // A reschedule for a past date would fire at the next frame.
  button->SetAutoClickDate(date);
  Run(0.5);
  EXPECT_EQ(count, 1);
  // A past date that differs from the stored one does queue a click, so it was the equality that
  // held back the call above.
  button->SetAutoClickDate(In(-1));
  Run(0.1);
  EXPECT_EQ(count, 2);
}

TEST_F(MessageBoxTest, ClearingTheAutoClickDateCancelsTheClick) {
  int count = 0;
  auto button = Counting(count);
  button->SetAutoClickDate(In(1));
  button->SetAutoClickDate(std::nullopt);
  EXPECT_FALSE(button->AutoClickDate());
  Run(2);
  EXPECT_EQ(count, 0);
}

TEST_F(MessageBoxTest, TheAutomaticClickKeepsToTheTimeRules) {
  int count = 0;
  auto button = Counting(count);
  button->CanClickUntil = In(10);
  button->SetAutoClickDate(In(1));
  // The automatic click falls due at 1 s, while clicks are refused until 10 s.
  Run(2);
  EXPECT_EQ(count, 0);
}

TEST_F(MessageBoxTest, AnAutomaticClickOnAnUnsharedButtonIsRefusedWithALogLine) {
  int count = 0;
  // This button lives on the stack with no shared_ptr owner, so the date set below queues no click
  // and logs an error instead.
  ButtonData button;
  button.Callback = [&count] { ++count; };
  button.SetAutoClickDate(In(1));
  EXPECT_EQ(log.Count(LogLevel::Error, "not shared"), 1u);
  Run(2);
  EXPECT_EQ(count, 0);
}

TEST_F(MessageBoxTest, TheServiceRaisesItsKeysWithTheRecordItself) {
  auto box = MessageBox::Create("m", nullptr);
  std::vector<std::string> seen;
  for (const char* key : {MessageBoxController::SHOWED, MessageBoxController::CLOSED}) {
    Store::Root()->Register(this, key, [&seen, key, box](Store*, ObserverCallbackEventArgs& args) {
      // Comparing the shared_ptr that Get points to checks identity, so an equal copy of the box
      // would count as other.
      const auto* record = args.Context.Get<std::shared_ptr<MessageBox>>();
      seen.push_back(std::string(key) + (record && *record == box ? " same" : " other"));
    });
  }
  MessageBoxController::Instance()->Show(box);
  MessageBoxController::Instance()->Close(box);
  EXPECT_EQ(seen, (std::vector<std::string>{"messageBox.showed same", "messageBox.closed same"}));
}

}  // namespace
}  // namespace qemo
