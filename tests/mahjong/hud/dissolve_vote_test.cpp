// A dissolve vote at the table, end to end: the board's vote pushes open the built-in
// "DeleteRoomWindow" through the display, the voters follow their seats, the viewing
// player's choice goes to the server and swaps the buttons for the countdown, and the
// vote's end closes the window.
#include <gtest/gtest.h>

#include <string>

#include "mahjong/hud/hud_fixture.h"
#include "table_windows/ui_delete_room_window.h"
#include "table_windows/ui_player_vote.h"

namespace qemo::mahjong::test {
namespace {

// Three pushes of one vote drive the window, which is read after each push. Vote sends the vote's
// state and the answers by uid, Window looks the window up under the UI root, and Voters condenses
// its entries into one line of text. The UI root has to exist before either lookup is used, and
// the window pointer taken after the first push serves until the end, so the steps build on each
// other.
class DissolveVoteTest : public HudTest {
 protected:
  void Vote(int state, const std::string& results) {
    Later(R"("vote": {"id": "v1", "state": )" + std::to_string(state) +
          R"(, "info": ["解散房间", "Bo 申请解散房间"],
              "options": [{"text": "同意", "auto": 30, "value": 1}, {"text": "拒绝", "auto": 0, "value": 2}],
              "results": )" + results + "}");
  }
  UIDeleteRoomWindow* Window() const {
    auto found = ui->GetComponentsInChildren<UIDeleteRoomWindow>(true);
    return found.empty() ? nullptr : found.front();
  }
  // One word per entry of Players: "-" for a missing or inactive entry, the sprite name once the
  // decision icon is active, otherwise the state label. It dereferences Window(), so the window
  // must already exist.
  std::string Voters() const {
    std::string text;
    for (const auto& entry : Window()->Players) {
      UIPlayerVote* v = entry.target.Get();
      std::string one = "-";
      if (v && v->gameObject()->ActiveSelf()) {
        one = v->DecisionIcon->gameObject()->ActiveSelf() ? v->DecisionIcon->SpriteName() : v->StateLabel->Text();
      }
      text += (text.empty() ? "" : " ") + one;
    }
    return text;
  }
  engine::GameObject* ui = nullptr;
};

TEST_F(DissolveVoteTest, AVoteIsProposedAnsweredAndClosedWithItsCountdown) {
  ui = runtime.CreateObject("UI Root");
  ui->AddComponent<UIWindowController>()->LoadFromResource = true;
  Seated(PRIVATE_CONFIG, R"("controls": {"playingState": 30})");
  ASSERT_NO_FATAL_FAILURE(Build());
  DirectorArrives();
  Run(1);

  Vote(0, R"([{"uid": 9, "values": [0]}, {"uid": 5, "values": [1]}, {"uid": 7, "values": [0]}, {"uid": 3, "values": [0]}])");
  Run(0.5);
  UIDeleteRoomWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(w->Title->Text(), "解散房间");
  // A value of 0 is still choosing and 1 is yes, so only uid 5, second in the results, shows an
  // icon.
  EXPECT_EQ(Voters(), "选择中 Vote_yes 选择中 选择中");
  EXPECT_TRUE(w->ButtonContainer->ActiveSelf());
  EXPECT_FALSE(w->TimeRemainLabel->gameObject()->ActiveSelf());

  // The count before the click is also the index of the first message sent after it, which the
  // assertion below proves exists before it is read.
  const size_t before = clients.Newest().sent.size();
  w->ButtonYes->OnClick();
  Run(0.25);
  ASSERT_GT(clients.Newest().sent.size(), before);
  EXPECT_NE(WriteJson(clients.Newest().sent[before].message).find(R"("type":"vote","action":{"id":"v1","value":1})"),
            std::string::npos);

  // The viewer, uid 9, now has an answer of his own, and that is what hides the buttons, while uid
  // 3 is still choosing.
  Vote(0, R"([{"uid": 9, "values": [1]}, {"uid": 5, "values": [1]}, {"uid": 7, "values": [2]}, {"uid": 3, "values": [0]}])");
  Run(0.5);
  EXPECT_EQ(Voters(), "Vote_yes Vote_yes Vote_no 选择中");
  EXPECT_FALSE(w->ButtonContainer->ActiveSelf());
  ASSERT_TRUE(w->TimeRemainLabel->gameObject()->ActiveSelf());
  // stoi throws if the label does not begin with a number. The bounds are loose because frames
  // have already run since the vote began.
  const int left = std::stoi(w->TimeRemainLabel->Text());
  EXPECT_GT(left, 20);
  EXPECT_LT(left, 30);

  Vote(1, R"([{"uid": 9, "values": [1]}, {"uid": 5, "values": [1]}, {"uid": 7, "values": [2]}, {"uid": 3, "values": [1]}])");
  Run(1);
  auto* window = w->gameObject()->GetComponent<UIWindow>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Hide);
}

}  // namespace
}  // namespace qemo::mahjong::test
