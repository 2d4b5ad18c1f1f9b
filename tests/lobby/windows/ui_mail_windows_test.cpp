// The mailbox and read-mail windows from their built-in templates in the lobby, over the
// mail service: rows' deadlines and marks, how many rows a long page makes, pages asked
// for by a drag at the bottom (only the latest joining the rows' data), the list rebuilt
// after a deletion at once or after a refill, taps that read only unread mails, and the
// read-mail window's cells, claims (its own, another request's, one the server did not
// grant) and deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_util.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/sprite.h"
#include "lobby/services/mail_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_mail_gift.h"
#include "lobby/windows/ui_mails_window.h"
#include "lobby/windows/ui_read_mail_window.h"

namespace qemo::test {
namespace {

constexpr const char* kMails = "UI Root/WindowController/MailsWindow/";
constexpr const char* kRead = "UI Root/WindowController/ReadMailWindow/";
// The mails' dates are in milliseconds, 60000 to a minute. It is a double so that tests can use
// parts of a minute, such as 59.9.
constexpr double kMinute = 60 * 1000.0;

class MailWindowsTest : public LobbyTest {
 protected:
  void SetUp() override {
    // Asked for before the lobby is entered, so that the mail service is in place when the windows
    // first use it.
    MailController::Instance();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
  }
  // The mailbox opened from the lobby's button, answered with that first page.
  void OpenMails(const std::string& mails) {
    // `window` is set last, after the first page has been answered, so rows can be read right
    // after the call. A second call needs the mailbox closed first and replaces the pointer with
    // that of the new window.
    Tap("Lobby Root/Menu/Mail");
    Frames(4);
    ASSERT_NE(WindowObject("MailsWindow"), nullptr);
    // An empty request asks for the first page; later pages name the last mail already held in
    // lastMailId.
    EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), "{}");
    Answer(MailController::GET_LIST_ROUTE, R"({"code": 200, "mails": )" + mails + "}");
    Frames(1);
    window = WindowObject("MailsWindow")->GetComponent<UIMailsWindow>();
  }
  // Mails "m0".."m{n-1}", unread, without attachments, a week to go.
  std::string Page(int from, int count) const {
    // The numbering starts at `from` and `count` is a length, not an end: Page(6, 2) gives "m6"
    // and "m7".
    std::string mails;
    for (int i = from; i < from + count; ++i) {
      mails += (mails.empty() ? "" : ",") + std::string(R"({"_id": "m)") + std::to_string(i) + R"(", "title": "t)" +
               std::to_string(i) + R"(", "state": 0, "attachmentsState": 0, "disableTime": )" + At(7 * 24 * 60) + "}";
    }
    return "[" + mails + "]";
  }
  // The expiry instant that many minutes from now, as the server writes it.
  std::string At(double minutes) const {
    // The result goes into the JSON text without quotes and so arrives as a number. Negative
    // minutes give a date that has already passed.
    return DataUtil::ToText(JsonValue(DataUtil::ToTimestamp(runtime->Now()) + minutes * kMinute));
  }
  std::vector<std::string> RowTitles() const {
    std::vector<std::string> titles;
    // The titles come in the order of the row objects, not from top to bottom. Rows are reused
    // while scrolling, so after a drag the two orders differ.
    for (UIMailItem* row : window->MailRows()) titles.push_back(row->Title->Text());
    return titles;
  }
  size_t DataCount() const { return window->Datas() ? window->Datas()->size() : 0; }
  void DragToBottom() {
    // The distance is larger than what is left to scroll in the tests that use it: six rows of 120
    // make 720, the view shows 480, and so 240 are enough to reach the bottom.
    engine::Input::Drag(std::string(kMails) + "Mails/View", {0, 400});
    Frames(1);
  }
  int SentCount(const std::string& route) { return static_cast<int>(SentOn(route).size()); }
  // Answers a message by its index among those sent. This is needed when two requests on the same
  // route wait at once and the earlier one is to be answered.
  void AnswerAt(size_t index, const std::string& answer) {
    clients.Newest().Answer(index, ParseJsonObject(answer));
    Frames(1);
  }
  UIReadMailWindow* ReadWindow() {
    engine::GameObject* object = WindowObject("ReadMailWindow");
    return object ? object->GetComponent<UIReadMailWindow>() : nullptr;
  }
  // The frames let the closing finish. Without them the window could still be found by the next
  // lookup. If no window is open, only the frames run.
  void HideRead() {
    if (engine::GameObject* object = WindowObject("ReadMailWindow")) object->GetComponent<UIWindow>()->HideWindow();
    Frames(6);
  }
  // One character per cell in cell order: "x-" would mean that the first of two gifts carries the
  // claimed mark.
  std::string Claimed(UIReadMailWindow* read) {
    std::string marks;
    for (UIMailGift* cell : read->Cells()) marks += cell->HasGot->ActiveSelf() ? "x" : "-";
    return marks;
  }

  UIMailsWindow* window = nullptr;
};

TEST_F(MailWindowsTest, RowsShowTheTimeLeftTheMarksAndTheIcon) {
  struct Case {
    double minutes;
    int state;
    int attachmentsState;
    const char* deadline;
    bool get, check;
    const char* icon;
  };
  // The deadline uses the largest unit that fits and rounds down: 1.5 days give 1 day, 90 minutes
  // 1 hour, 59.9 minutes 59, and a past date 0 minutes. The claim mark follows attachmentsState.
  // The check mark needs an unread mail with nothing to claim, so the first case is unread but has
  // none. The icon depends on the state alone.
  const Case cases[] = {
      {1.5 * 24 * 60, 0, 1, "保存时间：剩余1天", true, false, "Mail_NewMail"},
      {90, 1, 0, "保存时间：剩余1小时", false, false, "Mail_Read"},
      {59.9, 0, 0, "保存时间：剩余59分钟", false, true, "Mail_NewMail"},
      {-1, 1, 1, "保存时间：剩余0分钟", true, false, "Mail_Read"},
  };
  std::string mails;
  for (const Case& c : cases) {
    // The four mails share the id "a" and still make four rows, so a first page is not thinned out
    // by id.
    mails += (mails.empty() ? "" : ",") + std::string(R"({"_id": "a", "title": "T", "sender": "系统", "state": )") +
             std::to_string(c.state) + R"(, "attachmentsState": )" + std::to_string(c.attachmentsState) +
             R"(, "disableTime": )" + At(c.minutes) + "}";
  }
  ASSERT_NO_FATAL_FAILURE(OpenMails("[" + mails + "]"));
  const std::vector<UIMailItem*> rows = window->MailRows();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].deadline);
    EXPECT_EQ(rows[i]->DeadLine->Text(), cases[i].deadline);
    EXPECT_EQ(rows[i]->Sender->Text(), "发件人：系统");
    EXPECT_EQ(rows[i]->GetObject->ActiveSelf(), cases[i].get);
    EXPECT_EQ(rows[i]->CheckObject->ActiveSelf(), cases[i].check);
    EXPECT_EQ(rows[i]->Icon->SpriteName(), cases[i].icon);
  }
  EXPECT_FALSE(Shown(std::string(kMails) + "Mails/EmptyTip"));
  // A missing date is treated like one that has passed, and does not leave the label empty.
  EXPECT_EQ(UIMailItem::DeadlineText(std::nullopt, runtime->Now()), "保存时间：剩余0分钟") << "an unreadable date";
}

TEST_F(MailWindowsTest, ALongPageMakesTheRowsThatFitPlusTwoAndAnEmptyOneShowsTheNotice) {
  ASSERT_NO_FATAL_FAILURE(OpenMails(Page(0, 10)));
  // The view is 480 high and a row 120, so four rows fit and two spare ones are made for
  // scrolling.
  EXPECT_EQ(window->CreatCount(), 480 / 120 + 2);
  EXPECT_EQ(window->MailRows().size(), 6u);
  EXPECT_EQ(DataCount(), 10u);
  // The container knows of all ten mails although six row objects exist, so the list scrolls over
  // its full length.
  EXPECT_EQ(window->Container->RealItemCount(), 10);
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5"}));
  // Three rows up: the two rows farthest above show the next mails.
  engine::Input::Drag(std::string(kMails) + "Mails/View", {0, 360});
  Frames(1);
  // After 360, t3 to t6 are in view. The objects of t0 and t1 have been moved below to show t6 and
  // t7, while t2 stays as the spare above. They keep their places in the list of rows, which is
  // why t6 and t7 come first.
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"t6", "t7", "t2", "t3", "t4", "t5"}));

  // The records panel: switched in by its toggle, empty, its notice shown.
  Tap(std::string(kMails) + "Tabs/RecordTab");
  EXPECT_FALSE(Shown(std::string(kMails) + "Mails"));
  EXPECT_TRUE(Shown(std::string(kMails) + "Records/EmptyTip"));
  Tap(std::string(kMails) + "Tabs/MailTab");
  EXPECT_TRUE(Shown(std::string(kMails) + "Mails"));
  EXPECT_FALSE(Shown(std::string(kMails) + "Records"));

  Tap(std::string(kMails) + "Close");
  Frames(6);
  ASSERT_NO_FATAL_FAILURE(OpenMails("[]"));
  EXPECT_TRUE(window->MailRows().empty());
  EXPECT_TRUE(Shown(std::string(kMails) + "Mails/EmptyTip"));
}

TEST_F(MailWindowsTest, ADragAtTheBottomAsksForTheNextPageAndOnlyTheLatestJoinsTheRows) {
  ASSERT_NO_FATAL_FAILURE(OpenMails(Page(0, 6)));
  const int before = SentCount(MailController::GET_LIST_ROUTE);
  // Six rows make 720 and the view shows 480, which leaves 240 to scroll. 100 does not reach the
  // end, and the drags that follow do.
  engine::Input::Drag(std::string(kMails) + "Mails/View", {0, 100});
  Frames(1);
  EXPECT_EQ(SentCount(MailController::GET_LIST_ROUTE), before) << "the bottom is not in view yet";

  DragToBottom();
  DragToBottom();
  // The second drag asks again although the first request is still waiting, so two requests for
  // the same page are open.
  ASSERT_EQ(SentCount(MailController::GET_LIST_ROUTE), before + 2);
  EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), R"({"lastMailId":"m5"})");
  EXPECT_EQ(window->Count(), 2);
  // This is the index of the later request. The earlier one is directly before it, which holds
  // because nothing else is sent between the two drags.
  const size_t second = static_cast<size_t>(Sent(MailController::GET_LIST_ROUTE));
  // The earlier request's answer joins the service's list only.
  AnswerAt(second - 1, R"({"code": 200, "mails": )" + Page(6, 2) + "}");
  EXPECT_EQ(DataCount(), 6u);
  AnswerAt(second, R"({"code": 200, "mails": )" + Page(6, 2) + "}");
  EXPECT_EQ(DataCount(), 8u);
  EXPECT_EQ(window->MailRows().size(), 6u) << "no row is made for a page";
  // Both answers carried m6 and m7, yet the service's list has 8 mails and not 10: mails it
  // already holds are not added twice.
  EXPECT_EQ(Store::Root()->GetArray(MailController::MAILS_PATH)->size(), 8u);
  // The rows' data and the service's list refer to the same mail object, so a change made by the
  // service is seen by the row without copying.
  EXPECT_EQ((*window->Datas())[7], (*Store::Root()->GetArray(MailController::MAILS_PATH))[7].Object());
}

TEST_F(MailWindowsTest, ADeletionRebuildsAtOnceWithEnoughMailsElseAfterARefill) {
  ASSERT_NO_FATAL_FAILURE(OpenMails(Page(0, 7)));
  // Taken once and used for both deletions, because the service removes mails from this same
  // array. Index 0 is therefore m0 the first time and m1 the second.
  const JsonArrayPtr stored = Store::Root()->GetArray(MailController::MAILS_PATH);
  const auto remove = [&](size_t index) {
    Store::Root()->Do(MailController::DELETE,
                      MakeObject({{"identity", 1}, {"mails", JsonValue(MakeArray({(*stored)[index]}))}}));
    Answer(MailController::DELETE_ROUTE, R"({"code": 200})");
    Frames(1);
  };
  // Seven rows make 840, so the bottom is 360 away and this short drag asks for no page. It moves
  // the list off its start, which gives the later check for offset 0 something to prove.
  engine::Input::Drag(std::string(kMails) + "Mails/View", {0, 60});
  Frames(1);
  const int pages = SentCount(MailController::GET_LIST_ROUTE);
  // Six mails remain, as many as there are row objects, so the list can be rebuilt from what is
  // there.
  remove(0);
  EXPECT_EQ(SentCount(MailController::GET_LIST_ROUTE), pages) << "six left: no refill";
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6"}));
  EXPECT_EQ(window->MailScrollView->ContentOffset().y, 0) << "back at the start";

  // Now five remain, fewer than the six rows, so the window asks for the mails after m6 before it
  // builds any row. The single mail in the answer brings the data back to six.
  remove(0);
  ASSERT_EQ(SentCount(MailController::GET_LIST_ROUTE), pages + 1);
  EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), R"({"lastMailId":"m6"})");
  EXPECT_TRUE(window->MailRows().empty()) << "the rows wait for the refill";
  Answer(MailController::GET_LIST_ROUTE, R"({"code": 200, "mails": )" + Page(7, 1) + "}");
  Frames(1);
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"t2", "t3", "t4", "t5", "t6", "t7"}));
  EXPECT_EQ(DataCount(), 6u);
}

TEST_F(MailWindowsTest, ATapOpensTheMailAndReadsOnlyAnUnreadOne) {
  ASSERT_NO_FATAL_FAILURE(OpenMails(
      R"([{"_id": "r", "title": "old", "state": 1, "attachmentsState": 0}, {"_id": "u", "title": "new", "state": 0}])"));
  const std::vector<UIMailItem*> rows = window->MailRows();
  ASSERT_EQ(rows.size(), 2u);
  engine::Input::Tap(rows[0]->gameObject());
  Frames(4);
  ASSERT_NE(ReadWindow(), nullptr);
  // The read window works on the same mail as the row, which is how a change to it shows in both.
  EXPECT_EQ(ReadWindow()->Data(), rows[0]->Data());
  EXPECT_EQ(SentCount(MailController::READ_ROUTE), 0);
  HideRead();
  Frames(6);

  EXPECT_TRUE(rows[1]->CheckObject->ActiveSelf());
  engine::Input::Tap(rows[1]->gameObject());
  Frames(4);
  EXPECT_EQ(SentOn(MailController::READ_ROUTE), std::vector<std::string>{R"({"mailIds":["u"]})"});
  Answer(MailController::READ_ROUTE, R"({"code": 200})");
  // The row object was taken before the tap, so the mark and icon change in place and the list is
  // not rebuilt for a read.
  EXPECT_FALSE(rows[1]->CheckObject->ActiveSelf());
  EXPECT_EQ(rows[1]->Icon->SpriteName(), "Mail_Read");
}

TEST_F(MailWindowsTest, TheReadMailWindowShowsCellsAndTheActionByTheMailsState) {
  struct Case {
    const char* mail;
    bool items;
    const char* button;
    const char* marks;
    const char* icons;     // each cell's sprite
    const char* captions;  // each cell's caption, "-" when hidden
    const char* amounts;
  };
  // Attachments with attachmentsState 0 have been claimed: their cells are marked and the button
  // deletes. With state 1 they wait, and the button claims. In the "rp" style the icon is split at
  // the "@": "card@新人礼" gives the sprite "card" and the caption "新人礼". Without an "@" the caption
  // is hidden.
  const Case cases[] = {
      {R"({"title": "T", "content": "c", "attachmentsState": 0})", false, "删除", "", "", "", ""},
      {R"({"attachmentsState": 0, "attachments": [{"icon": "gold", "name": "金币", "amount": 5}]})", true, "删除",
       "x", "gold ", "- ", "x5 "},
      {R"({"attachmentsState": 1, "attachments": [{"style": "rp", "icon": "card@新人礼", "amount": 3},
          {"style": "rp", "icon": "card", "amount": 1}, {"icon": "gold", "amount": 2}]})",
       true, "领取", "---", "card card gold ", "新人礼 - - ", "x3 x1 x2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mail);
    // The window is opened with its data directly, without a mailbox behind it, so missing fields
    // such as the id or title must not stop it.
    OpenWindow("ReadMailWindow", UIWindowController::DataOf(ParseJsonObject(c.mail)));
    UIReadMailWindow* read = ReadWindow();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Shown(std::string(kRead) + "Items"), c.items);
    EXPECT_EQ(Text(std::string(kRead) + "Action/Text"), c.button);
    EXPECT_EQ(Claimed(read), c.marks);
    // A space follows every cell's part, the last included, so the expected texts end in one.
    std::string icons, captions, amounts;
    for (UIMailGift* cell : read->Cells()) {
      icons += cell->Icon->SpriteName() + " ";
      captions += (cell->Text->gameObject()->ActiveSelf() ? cell->Text->Text() : "-") + " ";
      amounts += cell->Amount->Text() + " ";
    }
    EXPECT_EQ(icons, c.icons);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(amounts, c.amounts);
    // Closed before the next case, so that ReadWindow cannot return the window of the case before.
    HideRead();
    Frames(6);
  }
}

TEST_F(MailWindowsTest, AClaimMarksTheCellsOnlyForItsOwnGrantedAnswerAndADeleteHidesAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenMails(
      R"([{"_id": "w", "title": "welcome", "state": 0, "attachmentsState": 1,
           "attachments": [{"icon": "card", "amount": 3}, {"icon": "gold", "amount": 5}]}])"));
  engine::Input::Tap(window->MailRows()[0]->gameObject());
  Frames(4);
  // The mail is unread, so the tap also sent a read request. It is answered here to get it out of
  // the way before the claims.
  Answer(MailController::READ_ROUTE, R"({"code": 200})");
  UIReadMailWindow* read = ReadWindow();
  ASSERT_NE(read, nullptr);

  // The list's claim-all is another request: this window stays as it is.
  Tap(std::string(kMails) + "Mails/GetAll");
  EXPECT_EQ(SentMessage(MailController::GET_ATTACHMENTS_ROUTE), "{}");
  Answer(MailController::GET_ATTACHMENTS_ROUTE, R"({"code": 200, "mailIds": []})");
  EXPECT_EQ(Claimed(read), "--");

  // A granted answer that does not name this mail: it still waits, so "领取" stays.
  Tap(std::string(kRead) + "Action");
  EXPECT_EQ(SentMessage(MailController::GET_ATTACHMENTS_ROUTE), R"({"mailIds":["w"]})");
  Answer(MailController::GET_ATTACHMENTS_ROUTE, R"({"code": 200, "mailIds": []})");
  EXPECT_EQ(Claimed(read), "--");
  EXPECT_EQ(Text(std::string(kRead) + "Action/Text"), "领取");

  Tap(std::string(kRead) + "Action");
  // The count of three is the claim-all and two claims from this window. An answer that grants
  // nothing must leave the button able to send again.
  ASSERT_EQ(SentCount(MailController::GET_ATTACHMENTS_ROUTE), 3) << "the next tap claims again";
  // A failed answer has the same effect as one without this mail: no marks, and the claim can be
  // repeated.
  Answer(MailController::GET_ATTACHMENTS_ROUTE, R"({"code": 500})");
  EXPECT_EQ(Claimed(read), "--");
  Tap(std::string(kRead) + "Action");
  // The answer names "w", so both cells are marked and the button turns to delete. Success alone
  // is not enough, as the earlier answer with an empty mailIds showed.
  Answer(MailController::GET_ATTACHMENTS_ROUTE, R"({"code": 200, "mailIds": ["w"]})");
  EXPECT_EQ(Claimed(read), "xx");
  EXPECT_EQ(Text(std::string(kRead) + "Action/Text"), "删除");
  EXPECT_NE(ReadWindow(), nullptr) << "a claim keeps the window open";
  EXPECT_FALSE(window->MailRows()[0]->GetObject->ActiveSelf()) << "the row hears the claim too";

  Tap(std::string(kRead) + "Action");
  EXPECT_EQ(SentOn(MailController::DELETE_ROUTE), std::vector<std::string>{R"({"mailIds":["w"]})"});
  Frames(6);
  EXPECT_EQ(ReadWindow(), nullptr) << "hidden before any answer";
  // Counted before the answer to the deletion, because that answer is what sets off the refill.
  const int pages = SentCount(MailController::GET_LIST_ROUTE);
  Answer(MailController::DELETE_ROUTE, R"({"code": 200})");
  EXPECT_EQ(SentCount(MailController::GET_LIST_ROUTE), pages + 1) << "an empty list asks for a refill";
  // With no mail left there is no last id to name, so the refill is a plain first-page request.
  EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), "{}");
}

TEST_F(MailWindowsTest, TheBodyTakesDragsOnlyWhenItOverflows) {
  // 2000 letters are far more than the body can show, five are not. The short text runs first, and
  // each case gets a newly opened window, so neither inherits the collider's state from the other.
  for (const auto& [content, draggable] : {std::pair{std::string("short"), false},
                                           std::pair{std::string(2000, 'a'), true}}) {
    OpenWindow("ReadMailWindow", UIWindowController::DataOf(MakeObject({{"content", content}})));
    engine::GameObject* body = Object(std::string(kRead) + "Body/Content");
    ASSERT_NE(body, nullptr);
    // The collider is what receives the drag. Switched off, the text cannot be pulled about when
    // there is nothing to scroll to.
    EXPECT_EQ(body->GetComponent<engine::BoxCollider>()->Enabled(), draggable) << content.size();
    HideRead();
    Frames(6);
  }
}

}  // namespace
}  // namespace qemo::test
