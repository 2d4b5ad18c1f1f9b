// The scripted player at the built-in table scene over a board fed by a fake game server:
// what it sends is what its taps and presses made the table send.
#include "app/scripted_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_table_fixture.h"
#include "content/navigation.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/random.h"
#include "engine/runtime/screen.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_object_listener.h"

namespace qemo::app {
namespace {

// Seats 7, 3, 9, 5 as the server orders them; the player is 9 and deals.
constexpr const char* kDeal =
    R"("seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9, "nickname": "me"}, {"id": 4, "uid": 5}],
       "commons": {"round": 1, "maxRound": 2, "maxCards": 136, "recordId": "rec", "ownerUid": 9, "dealerUid": 9,
                   "dices": [3, 4]},
       "config": {"intData": [{"key": "roomType", "values": [1]}, {"key": "maxPlayers", "values": [4]},
                              {"key": "maxRound", "values": [2]}]},
       "controls": {"playingState": 20, "turn": 1, "cardsLeft": 83},
       "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                   {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                   {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                   {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}])";

// The round's last message: seat 5 wins on the player's discard.
std::string Finished(int type) {
  return R"("players": [{"uid": 9, "ready": false}, {"uid": 5, "ready": true}, {"uid": 7, "ready": true},
                        {"uid": 3, "ready": true}],
            "finished": {"type": )" +
         std::to_string(type) + R"(, "winners": [5], "results": [
              {"uid": 9, "scores": [-2, -2], "types": ["点炮"]}, {"uid": 5, "scores": [2, 2], "types": ["接炮", "平胡"]},
              {"uid": 7, "scores": [0, 0]}, {"uid": 3, "scores": [0, 0]}]},
            "controls": {"playingState": 10, "turn": 9, "cardsLeft": 70, "playingUid": 0})";
}

class ScriptedPlayerTest : public test::BoardTableTest {
 protected:
  ScriptedPlayerTest() {
    engine::Random::Seed(25);
    engine::Screen::SetResolution(1280, 720);
    mahjong::SelectCard::SetSelectCode(std::nullopt);
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "qemo"}}));
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Loading", ParseJson(R"({"roots": []})"));
    NoTable();
    for (const char* key : {"user.goBack.lobby"}) {
      Store::Root()->Register(&keys, key, [this, key](Store*, ObserverCallbackEventArgs&) { asked.push_back(key); });
    }
  }
  ~ScriptedPlayerTest() override {
    Store::Root()->Unregister(&keys);
    engine::BuiltinResources::Reset();
    engine::Random::SetSource(nullptr);
  }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }

  // The table scene, and the deal on the board.
  void AtTheTable() {
    ASSERT_TRUE(engine::SceneLoader::LoadScene("GameTable"));
    Play(0.5);
    Update(std::string(R"({"init": true, "id": "100001", )") + Counts(1, 0) + ", " + kDeal + "}");
    next = 2;
    Play(3);
  }
  // Frames of 1/30 s as the client runs them: the fake server answers, the player looks.
  void Play(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 30) {
      Serve();
      runtime.Step(1.0 / 30);
      player->Frame(runtime);
    }
  }
  // The table actions sent since the last call, "type action" each, joined by " | ".
  std::string Actions() {
    std::string text;
    for (const std::string& a : actions) text += (text.empty() ? "" : " | ") + a;
    actions.clear();
    return text;
  }
  // The player's turn: a drawn tile it discards, which the server takes to the pile.
  void DrawAndDiscard(int32_t tile) {
    script["play"] = [this](const JsonObjectPtr& message) {
      const std::string cards = WriteJson(JsonUtil::GetObject(message, "action")->Get("cards"));
      Later(R"("players": [{"uid": 9, "lastCards": )" + cards +
            R"(}], "controls": {"playingState": 30, "playingUid": 5, "turn": 3, "cardsLeft": 82})");
    };
    Later(R"("players": [{"uid": 9, "drawingCards": [)" + std::to_string(tile) +
          R"(]}], "controls": {"playingState": 30, "playingUid": 9, "turn": 2, "cardsLeft": 82})");
    Play(2);
  }
  std::vector<std::string> PlayLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
      if (line.text.starts_with(ScriptedPlayer::LOG_PREFIX)) lines.push_back(line.text);
    }
    return lines;
  }

  std::ostringstream out;
  std::optional<ScriptedPlayer> player{std::in_place, out, 1u};
  int keys = 0;
  std::vector<std::string> asked;
};

TEST_F(ScriptedPlayerTest, DiscardsTheDrawnTileAndTakesAWinAKongOrAPungBeforeAnythingElse) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  // The server takes a discard to the pile and moves the turn on.
  script["play"] = [this](const JsonObjectPtr& message) {
    const std::string tile = WriteJson(JsonUtil::GetObject(message, "action")->Get("cards"));
    Later(R"("players": [{"uid": 9, "lastCards": )" + tile + R"(}], "controls": {"playingState": 30, "playingUid": 5, "turn": 3, "cardsLeft": 82})");
  };
  Later(R"("players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "turn": 2, "cardsLeft": 82})");
  Play(2);
  EXPECT_EQ(Actions(), R"(play {"cards":[134]})");
  EXPECT_EQ(Store::Root()->GetBool("board.players[0].canDiscard"), false);

  struct Offer {
    const char* what;
    const char* decisions;
    const char* answer;
    std::vector<std::string> lines;  // the player's log lines, after "qemo-client: play: "
  };
  const std::string buttons = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/";
  const Offer offers[] = {
      {"a pung", R"([{"uid": 9, "id": 3, "type": 201, "turn": 4, "cards": [131, 132, 135]}])", R"(make {"id":3,"turn":4})",
       {"taking the pung (tapping " + buttons + "Peng)"}},
      {"a chow and a pung", R"([{"uid": 9, "id": 1, "type": 101, "turn": 6, "cards": [111, 112, 113]},
                                {"uid": 9, "id": 2, "type": 201, "turn": 6, "cards": [111, 112, 113]}])",
       R"(make {"id":2,"turn":6})", {"taking the pung (tapping " + buttons + "Peng)"}},
      {"a kong beside a pung", R"([{"uid": 9, "id": 4, "type": 201, "turn": 8, "cards": [131, 132, 135]},
                                   {"uid": 9, "id": 5, "type": 301, "turn": 8, "cards": [131, 132, 133, 135]}])",
       R"(make {"id":5,"turn":8})", {"taking the kong (tapping " + buttons + "Gang)"}},
      {"two kongs: a row of choices, the first taken",
       R"([{"uid": 9, "id": 6, "type": 303, "turn": 10, "cards": [131, 132, 133, 134]},
           {"uid": 9, "id": 7, "type": 303, "turn": 10, "cards": [111, 112, 113, 114]}])",
       R"(make {"id":6,"turn":10})",
       {"taking the kong (tapping " + buttons + "Gang)", "taking the kong (tapping the choice "}},
      {"a win beside a kong and a pung", R"([{"uid": 9, "id": 8, "type": 201, "turn": 12, "cards": [131, 132, 135]},
                                             {"uid": 9, "id": 9, "type": 301, "turn": 12, "cards": [131, 132, 133, 135]},
                                             {"uid": 9, "id": 10, "type": 401, "turn": 12, "cards": [135]}])",
       R"(make {"id":10,"turn":12})", {"taking the win (tapping " + buttons + "Hu)"}},
  };
  int turn = 3;
  size_t seen = PlayLines().size();
  for (const Offer& offer : offers) {
    Later(R"("players": [{"uid": 5, "lastCards": [135]}], "controls": {"playingState": 30, "playingUid": 0, "turn": )" +
          std::to_string(++turn) + R"(, "cardsLeft": 81}, "decisions": )" + offer.decisions);
    Play(1.5);
    EXPECT_EQ(Actions(), offer.answer) << offer.what;
    // One answer a decision, however long it stays on show.
    Play(1);
    EXPECT_EQ(Actions(), "") << offer.what;
    const std::vector<std::string> lines = PlayLines();
    ASSERT_EQ(lines.size(), seen + offer.lines.size()) << offer.what;
    for (size_t i = 0; i < offer.lines.size(); ++i) {
      const std::string expected = ScriptedPlayer::LOG_PREFIX + offer.lines[i];
      EXPECT_EQ(lines[seen + i].substr(0, expected.size()), expected) << offer.what;
    }
    seen = lines.size();
    ++turn;
  }
  EXPECT_EQ(PlayLines()[0].rfind("qemo-client: play: pressing tile 134 (the drawn tile) at ", 0), 0u) << PlayLines()[0];
}

TEST_F(ScriptedPlayerTest, TakesASeededShareOfTheChowsOffered) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  // A chow alone, then two chows (a row of choices when taken); the answers of two players
  // of one seed, one after the other.
  constexpr int OFFERS = 16;
  int turn = 3;
  auto answers = [&] {
    std::vector<std::string> made;
    for (int i = 0; i < OFFERS; ++i) {
      turn += 2;
      const std::string t = std::to_string(turn);
      const std::string decisions =
          i % 2 == 0 ? R"([{"uid": 9, "id": 1, "type": 101, "turn": )" + t + R"(, "cards": [111, 121, 131]}])"
                     : R"([{"uid": 9, "id": 2, "type": 102, "turn": )" + t + R"(, "cards": [121, 131, 141]},
                           {"uid": 9, "id": 3, "type": 103, "turn": )" + t + R"(, "cards": [131, 141, 151]}])";
      Later(R"("players": [{"uid": 5, "lastCards": [131]}], "controls": {"playingState": 30, "playingUid": 0, "turn": )" +
            t + R"(, "cardsLeft": 81}, "decisions": )" + decisions);
      Play(1.5);
      made.push_back(Actions());
    }
    return made;
  };
  // Each answer is the chow's (the first of a row of choices) or a pass.
  auto took = [](const std::vector<std::string>& made, int firstTurn) {
    std::vector<bool> takes;
    for (int i = 0; i < OFFERS; ++i) {
      const std::string t = std::to_string(firstTurn + 2 * i);
      const std::string take = "make {\"id\":" + std::string(i % 2 == 0 ? "1" : "2") + ",\"turn\":" + t + "}";
      EXPECT_TRUE(made[i] == take || made[i] == "make {\"id\":0,\"turn\":" + t + "}") << i << ": " << made[i];
      takes.push_back(made[i] == take);
    }
    return takes;
  };
  const std::vector<bool> first = took(answers(), 5);
  // The same seed, the same choices.
  player.emplace(out, 1u);
  EXPECT_EQ(took(answers(), 5 + 2 * OFFERS), first);
  // About half: neither none nor all.
  const auto takes = std::count(first.begin(), first.end(), true);
  EXPECT_GT(takes, 0);
  EXPECT_LT(takes, OFFERS);
  // Another seed chooses otherwise somewhere (these two do).
  player.emplace(out, 2u);
  EXPECT_NE(took(answers(), 5 + 4 * OFFERS), first);
}

TEST_F(ScriptedPlayerTest, PrintsEachRoundsEndContinuesAndReturnsToTheLobbyAfterTheLast) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  for (int round = 1; round <= 2; ++round) {
    if (round == 2) {
      // The next round's deal comes as a fresh first message once every seat is ready.
      Update(std::string(R"({"init": true, "id": "100001", )") + Counts(next, next - 1) + ", " + kDeal + "}");
      ++next;
      Play(3);
    }
    DrawAndDiscard(134);
    EXPECT_EQ(Actions(), R"(play {"cards":[134]})");
    out.str("");
    Later(Finished(round == 2 ? 1 : 0));
    Play(1.0 / 30);
    // In the frame the result is on the board: the line, then the board as the store holds it.
    const std::string printed = out.str();
    const std::string head = "=== round " + std::to_string(round) + " end at ";
    ASSERT_EQ(printed.rfind(head, 0), 0u) << printed;
    const size_t store = printed.find(" kB\n=== store\n{\"board\":{");
    ASSERT_NE(store, std::string::npos) << printed;
    EXPECT_NE(printed.find(", peak memory "), std::string::npos) << printed;
    EXPECT_GT(std::stoll(printed.substr(printed.find(", peak memory ") + 14)), 0);
    EXPECT_NE(printed.find(R"("result":{"uid":5,"types":["接炮","平胡"],"score":2)"), std::string::npos) << printed;
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(player->RoundsSeen(), round);
    // The result window opens once the hands are revealed; its continue button readies the
    // player at the server (through the table store), or opens the final result.
    Play(4);
    if (round == 1) {
      EXPECT_EQ(Actions(), "ready null");
    } else {
      EXPECT_EQ(Actions(), "");
    }
  }
  EXPECT_NE(out.str().find("=== final result at "), std::string::npos) << out.str();
  EXPECT_EQ(asked, std::vector<std::string>{"user.goBack.lobby"});
  const std::vector<std::string> lines = PlayLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1],
            "qemo-client: play: continuing after the round (tapping GameTable/UI Root/WindowController/ResultWindow/"
            "ReadyButton)");
  EXPECT_EQ(lines[4],
            "qemo-client: play: returning to the lobby (tapping GameTable/UI Root/WindowController/"
            "RoomFinalResultWindow/EndButton)");
}

TEST_F(ScriptedPlayerTest, ATileBelowTheOutLineIsRaisedByTheFirstPressAndDiscardedByTheSecond) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  // A screen whose out line lies above every tile of the hand.
  engine::GameObject* hand = runtime.Find("GameTable/TableView/Player_0/HandArea");
  ASSERT_NE(hand, nullptr);
  auto* listener = hand->GetComponent<mahjong::SelectObjectListener>();
  ASSERT_NE(listener, nullptr);
  listener->OutLine = 100000;
  DrawAndDiscard(134);
  EXPECT_EQ(Actions(), R"(play {"cards":[134]})");
  const std::vector<std::string> lines = PlayLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(lines[1].rfind("qemo-client: play: pressing tile 134 (the drawn tile) at ", 0), 0u) << lines[1];
}

TEST_F(ScriptedPlayerTest, DiscardsFromTheHandWhenNoTileWasDrawn) {
  ASSERT_NO_FATAL_FAILURE(Online());
  ASSERT_TRUE(engine::SceneLoader::LoadScene("GameTable"));
  Play(0.5);
  // A fresh first message in the middle of the player's turn (as after a resynchronisation):
  // fourteen tiles, none of them drawn.
  std::string deal = kDeal;
  deal.replace(deal.find(R"("playingState": 20)"), 18, R"("playingState": 30, "playingUid": 9)");
  deal.replace(deal.find("211, 221]"), 9, "211, 221, 222]");
  Update(std::string(R"({"init": true, "id": "100001", )") + Counts(1, 0) + ", " + deal + "}");
  next = 2;
  Play(3);
  ASSERT_TRUE(Store::Root()->GetBool("board.players[0].canDiscard"));
  const std::string sent = Actions();
  EXPECT_EQ(sent.rfind(R"(play {"cards":[)", 0), 0u) << sent;
  EXPECT_EQ(sent.find('|'), std::string::npos) << sent;
  const std::vector<std::string> lines = PlayLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" (from the hand) at "), std::string::npos) << lines[0];
  // The table took the tile out of the hand; however long the server takes to answer, the
  // turn has its one discard.
  Play(ScriptedPlayer::ANSWER_SECONDS + 2);
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(PlayLines().size(), 1u);
}

TEST_F(ScriptedPlayerTest, GetsReadyOnceAtATableWaitingForIt) {
  ASSERT_NO_FATAL_FAILURE(Online());
  ASSERT_TRUE(engine::SceneLoader::LoadScene("GameTable"));
  Play(0.5);
  // A new room before its first round: the player alone, not ready.
  Update(std::string(R"({"init": true, "id": "100001", )") + Counts(1, 0) + R"(,
      "seats": [{"id": 1, "uid": 9}, {"id": 2}, {"id": 3}, {"id": 4}],
      "commons": {"round": 1, "maxRound": 2, "maxCards": 136, "ownerUid": 9, "dealerUid": 9},
      "config": {"intData": [{"key": "roomType", "values": [1]}, {"key": "maxPlayers", "values": [4]}]},
      "players": [{"uid": 9, "ready": false}], "controls": {"playingState": 10}})");
  next = 2;
  Play(2);
  EXPECT_EQ(Actions(), "ready null");
  // Still on show until the server's answer: not tapped again.
  Play(2);
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(PlayLines(), std::vector<std::string>{
                             "qemo-client: play: getting ready (tapping GameTable/MahjongTableHud/GameRoot/Buttons/Ready)"});
}

TEST_F(ScriptedPlayerTest, LeavesATakenOverSeatToTheServer) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  Later(R"("players": [{"uid": 9, "status": {"takenOver": 1}}])");
  Play(1);
  DrawAndDiscard(134);
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(PlayLines(), std::vector<std::string>{});
  // Given back, the seat is the player's again, and so is the tile still to discard.
  Later(R"("players": [{"uid": 9, "status": {"takenOver": 0}}])");
  Play(2);
  EXPECT_EQ(Actions(), R"(play {"cards":[134]})");
}

TEST_F(ScriptedPlayerTest, RoundsPlayedWhileTakenOverAreCountedButNotAnswered) {
  ASSERT_NO_FATAL_FAILURE(AtTheTable());
  Later(R"("players": [{"uid": 9, "status": {"takenOver": 1}}])");
  Play(1);
  Later(Finished(0));
  Play(5);
  EXPECT_NE(out.str().find("=== round 1 end at "), std::string::npos) << out.str();
  EXPECT_EQ(Actions(), "");
  // The server deals the next round for a taken-over seat by itself.
  Update(std::string(R"({"init": true, "id": "100001", )") + Counts(next, next - 1) + ", " + kDeal + "}");
  ++next;
  Play(3);
  ASSERT_EQ(Store::Root()->GetInt("board.players[0].status.takenOver"), 1);
  Later(Finished(1));
  Play(5);
  EXPECT_NE(out.str().find("=== round 2 end at "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("=== final result"), std::string::npos) << out.str();
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(PlayLines(), std::vector<std::string>{});
}

TEST_F(ScriptedPlayerTest, WatchesAReplayWithoutActing) {
  auto messages = MakeArray();
  for (const std::string& m :
       {std::string("{\"init\": true, \"id\": \"r1\", ") + kDeal + "}",
        std::string(R"({"players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9}})"),
        std::string(R"({"players": [{"uid": 9, "lastCards": [134]}], "controls": {"playingState": 30, "playingUid": 5}})"),
        std::string(R"({"players": [{"uid": 5, "lastCards": [135]}], "controls": {"playingState": 30, "playingUid": 0, "turn": 4},
                        "decisions": [{"uid": 9, "id": 7, "type": 401, "turn": 4, "cards": [135]}]})"),
        "{" + Finished(1) + "}"}) {
    messages->push_back(ParseJson(m));
  }
  board->Replay(messages, 9);
  Play(20);
  EXPECT_EQ(Store::Root()->GetBool("board.isReplay"), true);
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(PlayLines(), std::vector<std::string>{});
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace qemo::app
