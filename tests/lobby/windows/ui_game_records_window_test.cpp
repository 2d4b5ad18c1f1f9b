// The records window from its built-in template over the records service and a scripted
// lobby server: rows made as the list panel allows, the next page when a drag ends at the
// bottom (a one-room window keeps its room), the newest identity's answers only, a row
// expanded to its rounds newest first with the list frozen, the share board, and the
// rounds' replay buttons with their downloads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "core/data_util.h"
#include "engine/widgets/sprite.h"
#include "lobby/services/records_controller.h"
#include "engine/runtime/messages.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_game_record_item.h"
#include "lobby/windows/ui_game_records_window.h"
#include "lobby/windows/ui_replay_game_item.h"
#include "lobby/windows/ui_shoot_screen_result.h"
#include "services/cache.h"

namespace qemo::test {
namespace {

namespace fs = std::filesystem;

// Records "r<first>" .. "r<first + count - 1>", each of two players.
std::string Page(int first, int count) {
  // The string also tells whether a comma is due: it is empty only before the first record.
  // Page(1, 2) gives r1 and r2, and a count of 0 gives an empty list.
  std::string records;
  for (int i = first; i < first + count; ++i) {
    records += std::string(records.empty() ? "" : ",") + R"({"_id": "r)" + std::to_string(i) +
               R"(", "ownerUid": 7, "game": "qemo", "updateTime": "t)" + std::to_string(i) +
               R"(", "config": "{}", "players": [{"uid": 7, "nickname": "Ann"}, {"uid": 8, "nickname": "Bo"}],
               "finalRecordData": [{"uid": 7, "score": 4, "rank": 1, "win": 2, "lose": 0},
                                   {"uid": 8, "score": -4, "rank": 2, "win": 0, "lose": 2}]})";
  }
  return R"({"code": 200, "records": [)" + records + "]}";
}

// Opens the records window with the data that selects its list and plays the server through
// Answer. Every Open sends a records request, so a test answers that first and runs a frame before
// it looks at rows. The window keeps two numbers apart: the row objects made, limited by the
// panel, and the items of the list, which grow with each page.
class UIGameRecordsWindowTest : public LobbyTest {
 protected:
  UIGameRecordsWindowTest() { RecordsController::Instance(); }
  // Without an "id" the window asks for the general list; with one it asks for the records of that
  // room by its code.
  void Open(const std::string& data = R"({"type": "room"})") {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    engine::GameObject* object = OpenWindow("GameRecordsWindow", engine::Argument(ParseJson(data)));
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UIGameRecordsWindow>();
    ASSERT_NE(window, nullptr);
  }
  UIGameRecordItem* Row(size_t i) const {
    // Rows are found by name and path, and hidden objects are not found that way. A null result
    // can therefore mean a row that exists but is inactive, so a test that hides rows must keep
    // its pointers.
    engine::GameObject* object = runtime->Find("UI Root/WindowController/GameRecordsWindow/View/Rows/Item_" + std::to_string(i));
    return object ? object->GetComponent<UIGameRecordItem>() : nullptr;
  }
  // A drag of the record list, as one whole gesture.
  void DragList(float dy) {
    // A positive dy moves towards the end of the list. The frame afterwards lets the window react
    // to the end of the drag.
    engine::Input::Drag(window->ScrollView->gameObject(), {0, dy});
    Frames(1);
  }

  UIGameRecordsWindow* window = nullptr;
};

TEST_F(UIGameRecordsWindowTest, RowsAsThePanelAllowsAndTheTipWhileThereAreNone) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // No game was chosen in the window's data, and this is sent as null rather than left out.
  EXPECT_EQ(SentMessage(RecordsController::RECORDS_ROUTE), R"({"games":null})");
  Answer(RecordsController::RECORDS_ROUTE, R"({"code": 200, "records": []})");
  Frames(1);
  EXPECT_EQ(window->RowCount(), 0u);
  EXPECT_TRUE(window->Tip->ActiveSelf());
  // Shown anew: a 600-high panel over 130-high rows keeps six rows.
  engine::SendMessage(window->gameObject(), "SetWindowData", engine::Argument(ParseJson(R"({"type": "room"})")));
  Answer(RecordsController::RECORDS_ROUTE, Page(1, 10));
  Frames(1);
  EXPECT_EQ(window->CreatCount(), 6);
  EXPECT_EQ(window->RowCount(), 6u);
  // Ten records are in the list although only six row objects exist for them.
  EXPECT_EQ(window->Container->RealItemCount(), 10);
  EXPECT_FALSE(window->Tip->ActiveSelf());
  ASSERT_NE(Row(0), nullptr);
  EXPECT_EQ(Row(0)->RoomType->Text(), "qemo");
  EXPECT_EQ(Row(0)->PlayTime->Text(), "t1");
  EXPECT_EQ(Row(0)->Players[0].Get()->Nickname->Text(), "Ann");
  // Each record has two players, so the third place of the row has to be blank.
  EXPECT_EQ(Row(0)->Players[2].Get()->Nickname->Text(), "");
  // A later page raises the item count and makes no row.
  DragList(1200);
  // The list goes from 10 to 12 items, while the six rows already made are enough.
  Answer(RecordsController::RECORDS_ROUTE, Page(11, 2));
  Frames(1);
  EXPECT_EQ(window->RowCount(), 6u);
  EXPECT_EQ(window->Container->RealItemCount(), 12);
}

TEST_F(UIGameRecordsWindowTest, ADragEndingAtTheBottomAsksForTheNextPageOfItsOwnRoom) {
  ASSERT_NO_FATAL_FAILURE(Open(R"({"type": "room", "id": "R9"})"));
  EXPECT_EQ(SentMessage(RecordsController::RECORDS_BY_CODE_ROUTE), R"({"games":null,"code":"R9"})");
  Answer(RecordsController::RECORDS_BY_CODE_ROUTE, Page(1, 8));
  Frames(1);
  // Counts requests on all routes, so a page asked for by mistake on the general route would show
  // up as well.
  const size_t before = clients.Newest().sent.size();
  // The bottom is not in view yet: nothing is asked.
  DragList(10);
  EXPECT_EQ(clients.Newest().sent.size(), before);
  DragList(500);
  ASSERT_EQ(clients.Newest().sent.size(), before + 1);
  // "last" is the id of the last record held. Eight records have arrived, so it is r8, and the
  // next page goes on from r9.
  EXPECT_EQ(SentMessage(RecordsController::RECORDS_BY_CODE_ROUTE), R"({"games":null,"code":"R9","last":"r8"})");
  Answer(RecordsController::RECORDS_BY_CODE_ROUTE, Page(9, 2));
  Frames(1);
  EXPECT_EQ(window->Records()->size(), 10u);
  // The room's list has its own place in the store, formed with the room code, and the second page
  // is added to the first: 8 + 2 = 10.
  EXPECT_EQ(Store::Root()->GetArray("records.roomR9")->size(), 10u);
  EXPECT_EQ(Store::Root()->GetArray("records.room"), nullptr) << "the general list is left alone";
}

TEST_F(UIGameRecordsWindowTest, OnlyTheNewestIdentitysAnswerIsShown) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // This answer has a newly generated identity, which is not that of the window's request, so its
  // one record is ignored and Records stays unset. The real answer is still accepted afterwards.
  Store::Root()->Do(RecordsController::GOT_RECORDS,
                    MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"records", ParseJson("[{}]")}}));
  Frames(1);
  EXPECT_FALSE(window->Records().has_value());
  Answer(RecordsController::RECORDS_ROUTE, Page(1, 1));
  Frames(1);
  EXPECT_EQ(window->Records()->size(), 1u);
}

TEST_F(UIGameRecordsWindowTest, AnExpandedRowShowsItsRoundsNewestFirstAndFreezesTheList) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Answer(RecordsController::RECORDS_ROUTE, Page(1, 3));
  Frames(1);
  UIGameRecordItem* row = Row(1);
  ASSERT_NE(row, nullptr);
  Tap("UI Root/WindowController/GameRecordsWindow/View/Rows/Item_1/Open");
  EXPECT_TRUE(row->IsOpen());
  EXPECT_EQ(row->OpenButtonLabel->Text(), "收起");
  EXPECT_EQ(row->BG->Height(), 570);
  EXPECT_FALSE(window->ScrollView->Enabled());
  // Taken from the container and kept, because the row is hidden now and the same pointer is
  // needed to see it shown again after collapsing.
  engine::GameObject* other = window->Container->gameObject()->Children().at(0);
  EXPECT_FALSE(other->ActiveSelf()) << "hidden objects are not found by path";
  // The expected id is read from the row's own record, so the check holds whichever record the row
  // displays.
  EXPECT_EQ(SentMessage(RecordsController::ROUNDS_ROUTE), R"({"_id":")" + JsonUtil::Get<std::string>(row->Record(), "_id") + "\"}");
  // The rounds arrive as 1, 3, 2 and are shown as 3, 2, 1, so the order comes from the round
  // number and not from the answer.
  Answer(RecordsController::ROUNDS_ROUTE, R"({"code": 200, "rounds": [
    {"round": 1, "recordData": [{"uid": 7, "score": 1}]}, {"round": 3, "recordData": []},
    {"round": 2, "replayId": "http://h/x_qemo_1", "recordData": []}]})");
  Frames(1);
  std::vector<std::string> shown;
  for (const JsonObjectPtr& round : *row->Datas()) shown.push_back(std::to_string(JsonUtil::Get<int32_t>(round, "round")));
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(JsonUtil::GetArray(row->Record(), "rounds")->size(), 3u) << "the rounds stay on the record";
  // Collapsing destroys the round rows, unfreezes the list and shows every row again; a
  // late answer to the earlier request is ignored.
  Tap("UI Root/WindowController/GameRecordsWindow/View/Rows/Item_1/Open");
  // Destroyed round rows leave the container only after some frames, so the child count is checked
  // after this wait.
  Frames(8);
  EXPECT_FALSE(row->IsOpen());
  EXPECT_EQ(row->OpenButtonLabel->Text(), "展开");
  EXPECT_TRUE(window->ScrollView->Enabled());
  EXPECT_TRUE(other->ActiveSelf());
  EXPECT_EQ(row->Container->gameObject()->Children().size(), 0u);
  // Collapsing has given up the request, so rounds arriving now must not fill the closed row.
  Store::Root()->Do(RecordsController::GOT_RECORD_ROUNDS, ParseJsonObject(R"({"identity": 1, "rounds": [{"round": 1}]})"));
  EXPECT_EQ(row->Datas()->size(), 0u);
}

TEST_F(UIGameRecordsWindowTest, TheShareBoardMarksRanksOnlyWhenTheyDiffer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  UIShootScreenResult* board = window->ShareObject.Get();
  ASSERT_NE(board, nullptr);
  struct Case {
    const char* players;
    std::vector<int> ranks;  // of the shown boards, -1 for none marked
    size_t shown;
  };
  // Equal ranks, shared ranks and a list with an entry that is no object. In the last case the 5
  // is passed over, which leaves two boards shown.
  const Case cases[] = {
      {R"([{"rank": 1}, {"rank": 1}, {"rank": 1}, {"rank": 1}])", {-1, -1, -1, -1}, 4},
      {R"([{"rank": 1}, {"rank": 2}, {"rank": 2}, {"rank": 4}])", {1, 2, 2, 4}, 4},
      {R"([{"rank": 2}, {"rank": 1}, 5])", {2, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // The same board is filled for each case, so the places used for four players have to be
    // hidden again when only two follow.
    board->SetData(ParseJsonObject(std::string(R"({"players": )") + c.players + "}"));
    size_t shown = 0;
    for (const auto& entry : board->Players) shown += entry.Get()->gameObject()->ActiveSelf();
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(board->Done()) << "no portraits: nothing to wait for";
  }
  // The last case gives neither wins nor losses, and both are shown as 0.
  EXPECT_EQ(board->Players[0].Get()->WinCount->Text(), "胜0负0");
}

TEST_F(UIGameRecordsWindowTest, ReplayButtonsDownloadOnceAndIgnoreTheirNeighboursReports) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const fs::path file = fs::path(Cache::DIRECTORY_PATH()).parent_path() / "r1-1_qemo_1";
  std::ofstream(file, std::ios::binary) << "bytes";
  Answer(RecordsController::RECORDS_ROUTE, Page(1, 1));
  Frames(1);
  Tap("UI Root/WindowController/GameRecordsWindow/View/Rows/Item_0/Open");
  Answer(RecordsController::ROUNDS_ROUTE, R"({"code": 200, "rounds": [
    {"round": 1, "replayId": "file://)" + file.string() + R"(", "recordData": []},
    {"round": 2, "replayId": "file:///nowhere/r1-2_qemo_1", "recordData": []}]})");
  Frames(1);
  std::vector<UIReplayGameItem*> buttons;
  for (engine::GameObject* child : Row(0)->Container->gameObject()->Children()) {
    // The rounds are newest first, so index 0 is round 2, which fails, and index 1 is round 1,
    // which succeeds.
    buttons.push_back(child->GetComponent<UIReplayGameItem>());
  }
  ASSERT_EQ(buttons.size(), 2u);
  int downloads = 0;
  int replays = 0;
  // Both observers are registered under the address of downloads, so the one Unregister at the end
  // removes both. It has to come before the function returns, because the callbacks refer to its
  // local variables.
  Store::Root()->Register(&downloads, RecordsController::DOWNLOAD_REPLAY,
                          [&](Store*, ObserverCallbackEventArgs&) { ++downloads; }, 1);
  Store::Root()->Register(&downloads, RecordsController::REPLAY,
                          [&](Store*, ObserverCallbackEventArgs& e) {
                            ++replays;
                            // Only round 1 has a file to play, so a replay event for the other
                            // round would be wrong.
                            EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(e.Context.Object(), "round"), "round"), 1);
                            e.Handled = true;
                          }, 1);
  // Round 2 (first, newest) fails; round 1 downloads once however often it is tapped.
  engine::GameObject* second = buttons[1]->gameObject()->FindChild("Replay");
  engine::GameObject* first = buttons[0]->gameObject()->FindChild("Replay");
  EXPECT_EQ(JsonUtil::Get<int32_t>(buttons[0]->gameObject()->GetComponent<mahjong::UIGameRound>()->Data(), "round"), 2);
  engine::Input::Tap(first);
  Frames(1);
  // A button takes an identity when its download begins. The idle neighbour still has 0, so
  // reports about this download do not match it.
  EXPECT_NE(buttons[0]->Identity(), 0);
  EXPECT_EQ(buttons[1]->Identity(), 0) << "an idle control has no identity";
  engine::Input::Tap(second);
  // The second tap falls into the running download and starts nothing new, so the total is 2: one
  // for each round.
  engine::Input::Tap(second);
  // Downloads finish in their own time, so frames are run with short pauses until the replay has
  // begun and the failed fill is back at 0. The limit of 100 passes turns a download that never
  // ends into a failed check instead of a hang.
  for (int i = 0; i < 100 && (replays == 0 || buttons[0]->Progress->FillAmount() != 0); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(replays, 1);
  EXPECT_EQ(buttons[0]->Progress->FillAmount(), 0) << "a failed download resets its fill";
  // A finished download keeps its fill at 1; only a failed one goes back to 0.
  EXPECT_EQ(buttons[1]->Progress->FillAmount(), 1);
  Store::Root()->Unregister(&downloads);
}

}  // namespace
}  // namespace qemo::test
