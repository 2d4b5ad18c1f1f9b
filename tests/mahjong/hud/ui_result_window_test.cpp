// The round result window: title, boards (with an empty seat among them), the selection,
// the score texts, meld grouping, the detail pane and the main button in every room kind.
#include "mahjong/hud/ui_result_window.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data_util.h"
#include "engine/runtime/argument.h"
#include "mahjong/hud/result_fixture.h"
#include "mahjong/hud/ui_room_final_result_window.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::mahjong::test {
namespace {

// Seat 0 won by self-draw; seat 1 is empty; seat 2 (board 1) holds a pung from seat 3;
// seat 3 lost.
constexpr const char* kWinPlayers = R"([
  {"uid": 9, "nickname": "Ann", "isOwner": true, "isBanker": false, "score": 35, "orientation": 2,
   "cards": [311, 111, 211, 112],
   "melds": [{"type": 302, "card": 414, "cards": [411, 412, 413, 414], "originIndex": 3}],
   "result": {"isWinner": true, "score": 24, "types": ["自摸", "清一色", "杠上花"],
              "bonuses": [{"card": 151, "type": 1}, {"card": 161, "type": 0}, {"card": 171, "type": 1},
                          {"card": 181, "type": 0}]}},
  {"uid": 0},
  {"uid": 5, "nickname": "Bo", "isOwner": false, "isBanker": true, "score": -12, "orientation": 0,
   "cards": [121],
   "melds": [{"type": 201, "card": 153, "cards": [151, 152, 153], "originIndex": 3}],
   "result": {"isWinner": false, "score": -12, "types": ["点炮"]}},
  {"uid": 7, "nickname": "Cy", "score": 0, "orientation": 7,
   "result": {"isWinner": false, "score": -12}}
])";

// The helpers flatten a board or the detail pane into one short string, so a test compares a whole
// panel at once and a failure prints what was on screen.
class UIResultWindowTest : public ResultTest {
 protected:
  // The room kind, the replay flag and the recorded keys are in place before the window opens, and
  // the data follows last, the order the tests rely on. The game-over flag travels twice, in the
  // store and in the window's data, so both sources agree.
  UIResultWindow* Show(int roomType, const std::string& players, bool gameOver = false, bool replay = false) {
    Room(roomType, replay);
    Store::Root()->Set("board.gameOver", gameOver);
    // Each key a button may raise is recorded, so an unexpected action shows up in the journal as
    // well as the expected one.
    for (const char* key : {"OnResetTable", "OnClickReady", "board.join.room", "board.leave", "user.goBack.lobby"}) {
      Record(key);
    }
    UIResultWindow* window = Open<UIResultWindow>("ResultWindow");
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    // The players go in as raw JSON text, which lets a case pass null or leave out fields.
    const std::string data = R"({"round": 3, "totalRound": 8, "gameOver": )" + std::string(gameOver ? "true" : "false") +
                             R"(, "players": )" + players + "}";
    window->SetWindowData(engine::Argument(ParseJson(data)));
    return window;
  }
  // The index is the board's place, not the seat: empty seats take no board, so with kWinPlayers
  // board 1 belongs to seat 2.
  static UIPlayerResultBoard* Board(UIResultWindow* w, size_t k) { return w->Players[k].Get(); }
  static bool On(UIResultWindow* w, size_t k) {
    return Board(w, k)->gameObject()->GetComponent<engine::Toggle>()->Value();
  }
  // Tiles in the order they lie, joined by spaces; an empty hand gives an empty string.
  static std::string Hand(UIPlayerResultBoard* b) {
    std::string text;
    for (auto* tile : Live(b->HandMahjongContainer->gameObject())) text += (text.empty() ? "" : " ") + Tile(tile);
    return text;
  }
  // One bracket for each row of tiles, with its slots in order. "B" is a tile lying face down and
  // "-" an empty slot, so "[15 15 B -]" is three tiles with the third turned over.
  static std::string Melds(UIPlayerResultBoard* b) {
    std::string text;
    for (auto* row : Live(b->MahjongContainer->gameObject())) {
      std::string slots;
      for (const auto& slot : row->GetComponent<UIFixedMahjong>()->Mahjong) {
        slots += (slots.empty() ? "" : " ") + Tile(slot.Get());
      }
      text += (text.empty() ? "[" : " [") + slots + "]";
    }
    return text;
  }
  // The detail pane: score, kinds and bonus slots ("15*" a hit, "16" a miss).
  static std::string Detail(UIResultWindow* w) {
    UIResultDetailInfo* d = w->DetailInfo.Get();
    std::string kinds;
    for (auto* label : Live(d->Container->gameObject())) {
      kinds += (kinds.empty() ? "" : ",") + label->GetComponent<engine::Label>()->Text();
    }
    std::string bonus;
    // The effects are read with the tiles' index, so the two lists must run parallel: effect i
    // marks tile i as a hit.
    for (size_t i = 0; i < d->Mahjongs.size(); ++i) {
      std::string slot = Tile(d->Mahjongs[i].Get());
      if (Shown(d->Effects[i].Get())) slot += "*";
      bonus += (bonus.empty() ? "" : " ") + slot;
    }
    // Both score labels are always written out, "hidden" for one that is not shown. With no kinds
    // the text has two spaces before "bonus", which the expected strings repeat.
    return "win " + Text(d->WinScore.Get()) + " lose " + Text(d->LoseScore.Get()) + " kinds " + kinds + " bonus " + bonus;
  }
};

TEST_F(UIResultWindowTest, APrivateRoomTitleCarriesTheRoundAndDate) {
  UIResultWindow* w = Show(1, kWinPlayers);
  // The expected date goes through the same parser and format as a real one, so no fixed local
  // time is written into the test.
  const std::string date = DataUtil::ParseDateTime(1700000000000.0).ToString("yyyy-MM-dd HH:mm");
  EXPECT_EQ(w->Step->Text(), "[78CDAF]房间号：123456 [-][FFE38E]【3/8局】[-] [78CDAF]" + date + "[-]");
  // "yyyy-MM-dd HH:mm" has 16 characters; the check keeps an empty or cut-off date from matching
  // itself in the title above.
  EXPECT_EQ(date.size(), 16u);
  // Gold and practice rooms leave the title blank.
  for (int room : {2, 3}) {
    UIResultWindow* other = Show(room, kWinPlayers);
    EXPECT_EQ(other->Step->Text(), "") << room;
  }
}

TEST_F(UIResultWindowTest, BoardsShowTheSeatedPlayersInBoardOrder) {
  UIResultWindow* w = Show(1, kWinPlayers);
  // Four seats, one with uid 0, leave three boards. The assertion stops the test before the loop
  // below goes through them.
  ASSERT_EQ(w->ShownPlayers().size(), 3u);
  // In the win and lose fields "hidden" means that the label itself is not shown, which differs
  // from a label with empty text, as in the kind of the last row.
  struct Expect {
    const char* nickname;
    const char* total;
    const char* sign;
    const char* head;
    const char* win;
    const char* lose;
    const char* kind;
    bool owner, banker;
    const char* hand;
    const char* melds;
  };
  // Ann's hand arrives as 311, 111, 211, 112 and is shown sorted, the last digit dropped: 11 11 21
  // 31. Her total of 35 carries no plus sign, while the round score of 24 does. Orientation 2
  // gives the west sign and 0 the east one, and her meld of type 302 turns the first tile face
  // down.
  const Expect expected[] = {
      {"Ann", "35", "Result_West", "Result_Win", "+24", "hidden", "自摸", true, false, "11 11 21 31", "[B 41 41 41]"},
      // Seat 2 with a pung from seat 3: the third tile lies face down, counted from the
      // board seat and not from the board's place (which would put it second).
      {"Bo", "-12", "Result_East", "Result_Lose", "hidden", "-12", "点炮", false, true, "12", "[15 15 B -]"},
      // A wind outside 0 to 3 keeps the template's sprite.
      {"Cy", "0", "Result_East", "Result_Lose", "hidden", "-12", "", false, false, "", ""},
  };
  for (size_t k = 0; k < 3; ++k) {
    UIPlayerResultBoard* b = Board(w, k);
    const Expect& e = expected[k];
    EXPECT_TRUE(Shown(b)) << k;
    EXPECT_EQ(b->NicknameLabel->Text(), e.nickname);
    EXPECT_EQ(b->TotalScoreLabel->Text(), e.total) << k;
    EXPECT_EQ(b->Sign->SpriteName(), e.sign) << k;
    EXPECT_EQ(b->Head->SpriteName(), e.head) << k;
    EXPECT_EQ(Text(b->WinScoreLabel.Get()), e.win) << k;
    EXPECT_EQ(Text(b->LoseScoreLabel.Get()), e.lose) << k;
    EXPECT_EQ(b->IsZimo->Text(), e.kind) << k;
    EXPECT_EQ(Shown(b->OwnerIcon.Get()), e.owner) << k;
    EXPECT_EQ(Shown(b->ZhuangIcon.Get()), e.banker) << k;
    EXPECT_EQ(Hand(b), e.hand) << k;
    EXPECT_EQ(Melds(b), e.melds) << k;
  }
  // The empty seat does not leave a gap in the middle; the unused board is the last one.
  EXPECT_FALSE(Shown(Board(w, 3)));
}

// The label follows a fixed priority, not the order of the list: self-draw wins even when it comes
// last, the other two kinds together give a combined text, and a kind the label does not know is
// passed over.
TEST_F(UIResultWindowTest, TheWinKindLabelTakesTheFirstKnownKind) {
  struct Case {
    const char* types;
    const char* label;
  };
  // The third list starts with an unknown kind and still yields the known one behind it. An
  // unknown kind alone, an empty list and a null list all leave the label blank.
  const Case cases[] = {{R"(["点炮", "接炮", "自摸"])", "自摸"}, {R"(["点炮", "接炮"])", "点炮胡"},
                        {R"(["碰碰胡", "点炮"])", "点炮"}, {R"(["碰碰胡"])", ""}, {"[]", ""}, {"null", ""}};
  for (const Case& c : cases) {
    UIResultWindow* w =
        Show(1, std::string(R"([{"uid": 1, "result": {"score": 1, "types": )") + c.types + "}}]");
    EXPECT_EQ(Board(w, 0)->IsZimo->Text(), c.label) << c.types;
  }
}

TEST_F(UIResultWindowTest, TheWinnerIsSelectedWithTheDetailPane) {
  UIResultWindow* w = Show(1, kWinPlayers);
  EXPECT_TRUE(On(w, 0));
  EXPECT_FALSE(On(w, 1));
  // Self-draw is on the board, not among the kinds; the fifth and sixth slots are empty.
  EXPECT_EQ(Detail(w), "win +24 lose hidden kinds 清一色,杠上花 bonus 15* 16 17* 18 - -");
  // Slot 1 holds a miss (card 161, type 0) and is dimmed to 0.8, while slot 0 holds a hit and
  // keeps full brightness.
  const auto* bg = w->DetailInfo->Mahjongs[1].Get()->BG.Get();
  EXPECT_FLOAT_EQ(bg->GetColor().r, 0.8f);
  EXPECT_FLOAT_EQ(w->DetailInfo->Mahjongs[0].Get()->BG->GetColor().r, 1.0f);

  // A loser, then the winner again.
  Board(w, 1)->gameObject()->GetComponent<engine::Toggle>()->Set(true, true);
  // Choosing the loser must clear what the winner left behind: kinds, tiles and hit marks. The
  // loser's own kind, 点炮, is on the board and is not repeated here.
  EXPECT_EQ(Detail(w), "win hidden lose -12 kinds  bonus - - - - - -");
  // Switching off first makes the next call a change from off to on, whatever state the choice of
  // the other board left this toggle in.
  Board(w, 0)->gameObject()->GetComponent<engine::Toggle>()->Set(false, true);
  Board(w, 0)->gameObject()->GetComponent<engine::Toggle>()->Set(true, true);
  EXPECT_EQ(Detail(w), "win +24 lose hidden kinds 清一色,杠上花 bonus 15* 16 17* 18 - -");
}

// Winners are not exclusive: both of their toggles stay on, while the single detail pane can show
// only one of them, the last in board order.
TEST_F(UIResultWindowTest, SeveralWinnersAreAllSwitchedOnAndTheLastIsShown) {
  UIResultWindow* w = Show(1, R"([
    {"uid": 1, "result": {"isWinner": true, "score": 8, "types": ["接炮", "门清"]}},
    {"uid": 2, "result": {"isWinner": false, "score": -16, "types": ["点炮"]}},
    {"uid": 3, "result": {"isWinner": true, "score": 8, "types": ["接炮", "七对"],
                          "bonuses": [{"card": 111, "type": 1}, {"card": 111, "type": 1}, {"card": 111, "type": 1},
                                      {"card": 111, "type": 1}, {"card": 111, "type": 1}, {"card": 111, "type": 1},
                                      {"card": 121, "type": 1}]}}])");
  // The two winners are boards 0 and 2, with the loser between them left off.
  EXPECT_TRUE(On(w, 0));
  EXPECT_FALSE(On(w, 1));
  EXPECT_TRUE(On(w, 2));
  // Bonuses past the sixth are not shown.
  EXPECT_EQ(Detail(w), "win +8 lose hidden kinds 七对 bonus 11* 11* 11* 11* 11* 11*");
}

// Nobody is marked as winner, so the selection falls back to the best round score. The boards read
// -3, 5, 5 once the empty seat is skipped; the tie goes to the earlier one, board 1.
TEST_F(UIResultWindowTest, ADrawSelectsTheFirstTopRoundScoreOnly) {
  UIResultWindow* w = Show(3, R"([
    {"uid": 1, "result": {"score": -3}}, {"uid": 0}, {"uid": 2, "result": {"score": 5}},
    {"uid": 3, "result": {"score": 5}}])");
  EXPECT_FALSE(On(w, 0));
  EXPECT_TRUE(On(w, 1));
  EXPECT_FALSE(On(w, 2));
  // The score of 5 is shown in the winner's label although this player is not marked as a winner.
  EXPECT_EQ(Detail(w), "win +5 lose hidden kinds  bonus - - - - - -");
}

// With no board to select, the pane must not show a score either, so both of its labels have to be
// hidden.
TEST_F(UIResultWindowTest, NoSeatedPlayerHidesEveryBoardAndSelectsNothing) {
  UIResultWindow* w = Show(1, R"([{"uid": 0}, {"uid": 0}, {"uid": 0}, {"uid": 0}])");
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_FALSE(Shown(Board(w, k))) << k;
    EXPECT_FALSE(On(w, k)) << k;
  }
  EXPECT_EQ(Text(w->DetailInfo->WinScore.Get()), "hidden");
  EXPECT_EQ(Text(w->DetailInfo->LoseScore.Get()), "hidden");
}

// The text is made by a static function, so no window or fixture is needed.
TEST(UIResultScoreText, ScoresReadInUnitsOfTenThousandAndOneHundredMillion) {
  struct Case {
    int32_t score;
    const char* text;
  };
  // The short form starts at 100000, not at 10000, so 99999 is written in full. The unit is chosen
  // before rounding to seven significant digits: 99999999 is below one hundred million, so it is
  // divided by 10000, and 9999.9999 rounds to 10000万 instead of moving up to 1亿. Zero has no sign.
  const Case cases[] = {{5, "+5"},
                        {0, "0"},
                        {-5, "-5"},
                        {99999, "+99999"},
                        {100000, "+10万"},
                        {-99999, "-99999"},
                        {-100000, "-10万"},
                        {123456, "+12.3456万"},
                        {150000, "+15万"},
                        {-123456, "-12.3456万"},
                        {99999999, "+10000万"},
                        {123456789, "+1.234568亿"},
                        {100000000, "+1亿"},
                        {-100000000, "-1亿"},
                        {-99999999, "-10000万"}};
  for (const Case& c : cases) EXPECT_EQ(UIPlayerResultBoard::ScoreText(c.score), c.text) << c.score;
}

// The pung and the kong of type 303 share cards 151 to 153, so they belong in one row. The
// unrelated pung stands between them to show that they need not be neighbours and that it keeps a
// row of its own.
TEST_F(UIResultWindowTest, APungAndItsAddedKongMakeOneRowInEitherOrder) {
  const char* pung = R"({"type": 201, "card": 153, "cards": [151, 152, 153], "originIndex": 1})";
  const char* kong = R"({"type": 303, "card": 154, "cards": [151, 152, 153, 154], "originIndex": 0})";
  const char* other = R"({"type": 201, "card": 163, "cards": [161, 162, 163], "originIndex": 0})";
  struct Case {
    std::string melds;
    const char* rows;
  };
  // The row takes its origin from whichever meld comes first. With the pung first, origin 1 seen
  // from seat 0 turns the third tile over and the kong only fills the fourth slot. With the kong
  // first, origin 0 is the player's own seat, so no tile is turned.
  const Case cases[] = {
      {std::string("[") + pung + ", " + other + ", " + kong + "]", "[15 15 B 15] [16 16 16 -]"},
      {std::string("[") + kong + ", " + other + ", " + pung + "]", "[15 15 15 15] [16 16 16 -]"},
  };
  for (const Case& c : cases) {
    UIResultWindow* w = Show(1, R"([{"uid": 1, "result": {"score": 1}, "melds": )" + c.melds + "}]");
    EXPECT_EQ(Melds(Board(w, 0)), c.rows) << c.melds;
  }
}

TEST_F(UIResultWindowTest, TheMainButtonActsOnceByRoomKind) {
  // The journal field lists the actions in order with their payloads; the order matters, as the
  // table is reset before the next room is joined.
  struct Case {
    const char* what;
    int room;
    bool gameOver, replay;
    const char* text;
    bool quit;
    const char* journal;
    // Going on at the table hides the window, whose mask would keep the table idle.
    bool hides;
  };
  // Replay outranks the other states: the button then only leaves, even when a private game is
  // over. Game over makes no difference in a gold room, where play goes on in a room of the same
  // type. The quit button depends on the room kind alone, so it stays in a gold room's replay.
  const Case cases[] = {
      {"private room going on", 1, false, false, "继续游戏", false, "OnResetTable (store) | OnClickReady (store)", true},
      {"gold room", 2, false, false, "继续游戏", true, R"(OnResetTable (store) | board.join.room {"type":2})", true},
      {"practice room", 3, false, false, "继续游戏", true, R"(OnResetTable (store) | board.join.room {"type":3})", true},
      {"replay of a private room", 1, true, true, "离开", false, "board.leave null", false},
      {"replay of a gold room", 2, false, true, "离开", true, "board.leave null", false},
      {"last round in a gold room", 2, true, false, "继续游戏", true, R"(OnResetTable (store) | board.join.room {"type":2})", true},
  };
  for (const Case& c : cases) {
    UIResultWindow* w = Show(c.room, kWinPlayers, c.gameOver, c.replay);
    EXPECT_EQ(w->ButtonText->Text(), c.text) << c.what;
    EXPECT_EQ(Shown(w->QuitButton.Get()), c.quit) << c.what;
    // The second click must add nothing, otherwise a quick double tap would join or leave twice.
    w->OnClickReady();
    w->OnClickReady();
    EXPECT_EQ(Journal(), c.journal) << c.what;
    EXPECT_EQ(w->gameObject()->GetComponent<UIWindow>()->CurrentWindowState() == UIWindowState::Hide, c.hides) << c.what;
    // Show records the keys anew on each pass; without dropping the earlier registrations a later
    // case would find its actions in the journal more than once.
    Store::Root()->Unregister(this);
  }
}

// Compare the table above: game over in a private room that is not a replay is the one combination
// that leads to the final result.
TEST_F(UIResultWindowTest, APrivateRoomsLastRoundOpensTheFinalResultOnce) {
  UIResultWindow* w = Show(1, kWinPlayers, true);
  EXPECT_EQ(w->ButtonText->Text(), "最终结算");
  w->OnClickReady();
  // Reading the journal also empties it, so the text is kept here and the check after the second
  // click sees only what that click did.
  const std::string opened = Journal();
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(opened.rfind("window RoomFinalResultWindow [", 0), 0u) << opened;
  // The seated players, the same objects in seat order.
  const JsonValue data = ParseJson(opened.substr(std::string("window RoomFinalResultWindow ").size()));
  ASSERT_TRUE(data.IsArray());
  // The empty seat is left out of the list handed over, so Bo, who sits on seat 2, is at index 1.
  ASSERT_EQ(data.Array()->size(), 3u);
  EXPECT_EQ(WriteJson((*data.Array())[1].Object()->Get("nickname")), "\"Bo\"");
  w->OnClickReady();
  EXPECT_EQ(Journal(), "");
}

// This leads straight to the lobby in a single action, with no table reset before it.
TEST_F(UIResultWindowTest, TheReturnButtonGoesBackToTheLobby) {
  UIResultWindow* w = Show(2, kWinPlayers);
  w->OnClickReturn();
  EXPECT_EQ(Journal(), "user.goBack.lobby (store)");
}

}  // namespace
}  // namespace qemo::mahjong::test

namespace qemo::mahjong::test {
namespace {

// The whole path runs here with a real window controller: the button opens the second window from
// its resource, and that window ranks the players it is handed.
TEST_F(UIResultWindowTest, TheLastRoundLeadsToTheFinalResultWithRanksAndMedals) {
  engine::GameObject* ui = runtime.CreateObject("UI Root");
  ui->AddComponent<UIWindowController>()->LoadFromResource = true;
  // A step of no length gives the new controller a frame before any window is asked for.
  runtime.Step(0);
  UIResultWindow* w = Show(1, R"([
    {"uid": 9, "nickname": "Ann", "score": 40, "isOwner": true, "result": {"isWinner": true, "score": 8, "info": ["胡2次"]}},
    {"uid": 0},
    {"uid": 5, "nickname": "Bo", "score": 40, "result": {"score": -4}},
    {"uid": 7, "nickname": "Cy", "score": -80, "result": {"score": -4}}])", true);
  w->OnClickReady();
  // Opening takes several frames; 20 steps of 0.05 make one second of engine time.
  for (int i = 0; i < 20; ++i) runtime.Step(0.05);
  auto finals = ui->GetComponentsInChildren<UIRoomFinalResultWindow>();
  // The assertion guards the call of front(), which is undefined on an empty list.
  ASSERT_EQ(finals.size(), 1u);
  UIRoomFinalResultWindow* final = finals.front();
  // Two totals of 40 share first place, so second place is skipped and -80 gets the third medal.
  const char* medals[] = {"Final_1st", "Final_1st", "Final_3rd"};
  const char* names[] = {"Ann", "Bo", "Cy"};
  for (size_t k = 0; k < 3; ++k) {
    UIPlayerFinalResultBoard* b = final->Players[k].Get();
    EXPECT_EQ(b->Nickname->Text(), names[k]);
    EXPECT_EQ(b->RankIcon->SpriteName(), medals[k]) << k;
  }
  // Only three players are handed over because the empty seat was dropped by the round window.
  EXPECT_FALSE(Shown(final->Players[3].Get()));
  EXPECT_EQ(final->Players[0].Get()->WinCount->Text(), "胡2次");
}

}  // namespace
}  // namespace qemo::mahjong::test
