// The final result of a private room: the room line, competition ranks and medals (ties,
// all equal), boards past the last player, scores, statistics, owner marks and buttons.
#include "mahjong/hud/ui_room_final_result_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "core/data_util.h"
#include "engine/render/camera.h"
#include "engine/runtime/argument.h"
#include "mahjong/hud/result_fixture.h"
#include "services/bridge.h"
#include "support/scripted_host.h"

namespace qemo::mahjong::test {
namespace {

// Most tests feed only totals and compare the row of boards as one string, so scores, medals and
// hidden boards are checked together.
class UIRoomFinalResultWindowTest : public ResultTest {
 protected:
  // The data is the bare array of players, not an object with a "players" field as the round
  // window takes.
  UIRoomFinalResultWindow* Show(int roomType, const std::string& players) {
    Room(roomType);
    UIRoomFinalResultWindow* w = Open<UIRoomFinalResultWindow>("RoomFinalResultWindow");
    EXPECT_NE(w, nullptr);
    if (w) w->SetWindowData(engine::Argument(ParseJson(players)));
    return w;
  }
  // Totals as players: "nickname" p<k>, "score" the total.
  static std::string Players(const std::vector<int>& totals) {
    // Totals 30 and 10 become players p0 and p1 with those scores. No result, portrait or owner
    // mark is set, so the boards must cope without them.
    std::string text;
    for (size_t k = 0; k < totals.size(); ++k) {
      text += std::string(text.empty() ? "" : ", ") + R"({"nickname": "p)" + std::to_string(k) + R"(", "score": )" +
              std::to_string(totals[k]) + "}";
    }
    return "[" + text + "]";
  }
  // A board: "score medal" with the medal "-" when hidden, or "hidden" for the board.
  static std::string Board(UIPlayerFinalResultBoard* b) {
    // This comes first so that old texts on a board no longer in use are not reported.
    if (!Shown(b)) return "hidden";
    // Without a visible win label the lose label is read, which is why a total of zero appears as
    // "lose 0".
    const std::string score = Shown(b->WinScore.Get()) ? "win " + b->WinScore->Text() : "lose " + b->LoseScore->Text();
    const std::string medal = Shown(b->RankIcon.Get()) ? b->RankIcon->SpriteName() : "-";
    return score + " " + medal;
  }
  // Every board is listed, also those without a player, so three totals end in "hidden".
  static std::string Boards(UIRoomFinalResultWindow* w) {
    std::string text;
    for (const auto& b : w->Players) text += (text.empty() ? "" : " | ") + Board(b.Get());
    return text;
  }
};

// A rank is one more than the number of higher totals. For 30, 10, 10, -50 both tens have one
// total above them and get 2, and -50 has three above it and gets 4.
TEST(UIRoomFinalResultRanks, EqualTotalsShareTheBetterRankAndSkipTheNext) {
  struct Case {
    std::vector<int32_t> scores;
    std::vector<int32_t> ranks;
  };
  // Ranks stay in input order, not sorted order. When all totals are equal, a single one included,
  // each rank is -1, meaning no rank at all; an empty input gives an empty result.
  const Case cases[] = {{{30, 10, 10, -50}, {1, 2, 2, 4}},  {{40, 40, -20, -60}, {1, 1, 3, 4}},
                        {{-60, 40, -20, 40}, {4, 1, 3, 1}}, {{0, 0, 0, 0}, {-1, -1, -1, -1}},
                        {{7}, {-1}},                        {{5, -5, 0}, {1, 3, 2}},
                        {{}, {}}};
  for (const Case& c : cases) EXPECT_EQ(UIRoomFinalResultWindow::Ranks(c.scores), c.ranks);
}

TEST_F(UIRoomFinalResultWindowTest, BoardsFollowTheDataWithTheirMedals) {
  struct Case {
    std::vector<int> totals;
    const char* boards;
  };
  // Four equal totals have no rank and so no medal. The last case is unsorted and one player
  // short: the boards keep the players' order, only the medals follow the ranks, and the fourth
  // board is hidden.
  const Case cases[] = {
      {{30, 10, 10, -50}, "win +30 Final_1st | win +10 Final_2nd | win +10 Final_2nd | lose -50 Final_4th"},
      {{40, 40, -20, -60}, "win +40 Final_1st | win +40 Final_1st | lose -20 Final_3rd | lose -60 Final_4th"},
      {{0, 0, 0, 0}, "lose 0 - | lose 0 - | lose 0 - | lose 0 -"},
      {{-20, 35, 0}, "lose -20 Final_3rd | win +35 Final_1st | lose 0 Final_2nd | hidden"},
  };
  for (const Case& c : cases) {
    UIRoomFinalResultWindow* w = Show(1, Players(c.totals));
    EXPECT_EQ(Boards(w), c.boards);
  }
}

// Only the first medal is raised, by 13 units; the others stay at the height of zero.
TEST_F(UIRoomFinalResultWindowTest, TheFirstMedalSitsHigher) {
  UIRoomFinalResultWindow* w = Show(1, Players({10, 5}));
  EXPECT_FLOAT_EQ(w->Players[0].Get()->RankIcon->gameObject()->LocalPosition().y, 13.0f);
  EXPECT_FLOAT_EQ(w->Players[1].Get()->RankIcon->gameObject()->LocalPosition().y, 0.0f);
}

TEST_F(UIRoomFinalResultWindowTest, ThreePlayersCloseTheGridsGap) {
  UIRoomFinalResultWindow* w = Show(1, Players({1, 2, 3}));
  // The width is read from the grid, so the expected places 0, one width and two widths follow a
  // change of the layout.
  const float step = w->Container->CellWidth();
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(w->Players[k].Get()->gameObject()->LocalPosition().x, step * static_cast<float>(k)) << k;
  }
  EXPECT_FALSE(Shown(w->Players[3].Get()));
}

TEST_F(UIRoomFinalResultWindowTest, TheRoomLineStandsOnlyInPrivateRooms) {
  UIRoomFinalResultWindow* w = Show(1, Players({1, 2}));
  // Unlike the title of the round window, the room number and the date stand on two lines, without
  // colour codes or a round count.
  EXPECT_EQ(w->RoomID->Text(),
            "房间号：123456\n" + DataUtil::ParseDateTime(1700000000000.0).ToString("yyyy-MM-dd HH:mm"));
  for (int room : {2, 3}) EXPECT_EQ(Show(room, Players({1, 2}))->RoomID->Text(), "") << room;
}

TEST_F(UIRoomFinalResultWindowTest, NamesStatisticsAndOwnerMarks) {
  UIRoomFinalResultWindow* w = Show(1, R"([
    {"nickname": "Ann", "score": 3, "isOwner": true, "result": {"info": ["胡牌3次", "点炮1次"]}},
    {"nickname": "Bo", "score": -3, "result": {"info": []}},
    {"nickname": "Cy", "score": 0}])");
  const char* names[] = {"Ann", "Bo", "Cy"};
  // Of the list in "info" only the first entry is shown. An empty list and a player without any
  // result both leave the label blank.
  const char* stats[] = {"胡牌3次", "", ""};
  const bool owners[] = {true, false, false};
  for (size_t k = 0; k < 3; ++k) {
    UIPlayerFinalResultBoard* b = w->Players[k].Get();
    EXPECT_EQ(b->Nickname->Text(), names[k]);
    EXPECT_EQ(b->WinCount->Text(), stats[k]);
    EXPECT_EQ(Shown(b->RoomOwner.Get()), owners[k]);
    // No portrait is given here, and the state still reads Processing after Show.
    EXPECT_EQ(b->State, OperationState::Processing);
  }
}

TEST_F(UIRoomFinalResultWindowTest, TheEndButtonReturnsToTheLobbyAndContinueDoesNothing) {
  UIRoomFinalResultWindow* w = Show(1, Players({1, 2}));
  Record("user.goBack.lobby");
  // The key is recorded before this click, so the empty journal shows that the button raises
  // nothing under it.
  w->OnClickContinue();
  EXPECT_EQ(Journal(), "");
  w->OnClickEnd();
  EXPECT_EQ(Journal(), "user.goBack.lobby null");
}

TEST_F(UIRoomFinalResultWindowTest, ShareSendsAScreenshotOfTheMainCamera) {
  qemo::test::ScriptedHost* host = nullptr;
  // The bridge owns the host it gets from the factory, so the test keeps a plain pointer for
  // looking at the calls.
  Bridge::UseHostFactory([&host]() -> std::unique_ptr<INativeHost> {
    auto made = std::make_unique<qemo::test::ScriptedHost>();
    host = made.get();
    return made;
  });
  // Asking for the instance makes the bridge use the factory before anything is shared; the
  // pointer is checked further down to prove it did.
  Bridge::Instance();
  engine::GameObject* camera = runtime.CreateObject("Main Camera");
  // The camera to capture is found as the main camera, so the test has to provide one with this
  // tag.
  camera->SetTag("MainCamera");
  camera->AddComponent<engine::Camera>();
  UIRoomFinalResultWindow* w = Show(1, Players({1, 2}));
  w->OnClickShare();
  ASSERT_NE(host, nullptr);
  // Only the name of the call is matched, as its argument carries the picture.
  EXPECT_NE(host->Take().find("shareImage("), std::string::npos);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "OnClickShare"), 1u);
  // The factory outlives the test, and the function above refers to a local variable, so it is
  // taken out before that variable goes.
  Bridge::UseHostFactory({});
}

}  // namespace
}  // namespace qemo::mahjong::test

namespace qemo::mahjong::test {
namespace {

TEST_F(UIRoomFinalResultWindowTest, AFailedAvatarLeavesTheBoardErrored) {
  // Nothing is expected to answer on this loopback port, so the download fails without reaching an
  // outside network.
  UIRoomFinalResultWindow* w = Show(1, R"([{"nickname": "Ann", "score": 1, "portrait": "http://127.0.0.1:1/a.png"}])");
  UIPlayerFinalResultBoard* b = w->Players[0].Get();
  // The download runs in real time and the board reacts in engine time, so each round advances
  // both. The loop ends as soon as the state changes; 400 rounds, at least two seconds of sleep,
  // keep a stuck download from hanging the test.
  for (int i = 0; i < 400 && b->State == OperationState::Processing; ++i) {
    runtime.Step(0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(b->State, OperationState::Errored);
  // A failure leaves the picture empty instead of showing a broken one.
  EXPECT_EQ(b->Avatar->MainTexture(), nullptr);
}

}  // namespace
}  // namespace qemo::mahjong::test
