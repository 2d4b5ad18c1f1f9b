/*
 * Turns server messages into board state and checks what reaches the store, the events and the
 * warnings. Initial() applies an opening message, Later() a following one, and At() and Seat()
 * read the result back as JSON text. Several such texts are often joined into one expected string,
 * so "573" stands for three uids. Seats count from the viewer, uid 9, at 0, with uids 5, 7 and 3
 * after it. State carries over from message to message within a test, so the order of the calls
 * matters. Two tests call a single step of Update() directly instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board_table_fixture.h"
#include "board/board_tree.h"
#include "net/commands/command_controller.h"

namespace qemo {
namespace {

class BoardUpdatedTest : public test::BoardTableTest {};

TEST_F(BoardUpdatedTest, AnInitialMessageSeatsTheViewerFirstAndTrimsAnEarlierTable) {
  // Five stored players against four seats: uid 77 in the fifth place must be cut off, as writing
  // the four new seats alone would leave it on the board.
  Store::Root()->Set("board.players", ParseJson(R"([{}, {}, {}, {}, {"id": 5, "uid": 77}])"));
  Initial();
  EXPECT_EQ(At("board.players[0].uid"), "9");
  EXPECT_EQ(Seat(1, "uid") + Seat(2, "uid") + Seat(3, "uid"), "573");
  // Orientation belongs to the seat and turns with it: the list starts at the viewer's 2 and wraps
  // after 3, giving 2, 3, 0, 1.
  EXPECT_EQ(Seat(0, "orientation") + Seat(1, "orientation") + Seat(2, "orientation") + Seat(3, "orientation"), "2301");
  EXPECT_EQ(Seat(0, "id") + Seat(3, "id"), "32");
  ASSERT_TRUE(BoardTree::Players());
  EXPECT_EQ(BoardTree::Players()->size(), 4u);
  // The picture moves to "portrait"; other profile members are copied.
  EXPECT_EQ(Seat(0, "portrait"), R"("a9")");
  EXPECT_EQ(Seat(0, "avatar"), "null");
  EXPECT_EQ(Seat(2, "nickname"), R"("n7")");
}

TEST_F(BoardUpdatedTest, WithoutATargetTheFirstSeatedPlayerIsShownFirst) {
  // A target of 0 means none is chosen, and a uid of 0 marks an empty seat, so the search passes
  // the first entry and settles on 12.
  BoardTree::SetTargetUid(0);
  JsonArrayPtr seats = ParseJson(R"([{"uid": 0}, {"uid": 12}, {"uid": 4}])").Array();
  board->Update().OrderByTargetPlayer(seats);
  EXPECT_EQ(At("board.targetUid"), "12");
  // The seats are rotated, not sorted: 12 moves to the front, 4 keeps its place behind it and the
  // empty seat wraps to the end.
  EXPECT_EQ(WriteJson(seats), R"([{"uid":12},{"uid":4},{"uid":0}])");
  // A target who is not seated leaves the order as it was.
  BoardTree::SetTargetUid(99);
  board->Update().OrderByTargetPlayer(seats);
  EXPECT_EQ(WriteJson(seats), R"([{"uid":12},{"uid":4},{"uid":0}])");
}

TEST_F(BoardUpdatedTest, ASeatWithAUidMergesAndOneWithoutIsReplaced) {
  Initial(R"("players": [{"uid": 5, "cards": [0, 0], "ready": true}])");
  Later(R"("seats": [{"id": 4, "uid": 5, "nickname": "five", "avatar": "p5"}])");
  // The cards came with the first message and are absent from the second, so finding them here
  // proves the merge.
  EXPECT_EQ(Seat(1, "nickname") + Seat(1, "portrait") + Seat(1, "cards"), R"("five""p5"[0,0])");
  // The seat is found by its id, 4. Having no uid, it counts as vacated, and the former player's
  // cards, ready flag and portrait must go.
  Later(R"("seats": [{"id": 4, "nickname": "gone"}])");
  // Only what the message itself writes afterwards (its declarations and result) is there.
  EXPECT_EQ(At("board.players[1]"), R"({"id":4,"nickname":"gone","declarations":null,"result":null})");
  // Member names become path steps only when they are plain keys.
  Later(R"("seats": [{"id": 4, "uid": 5, "cards[0]": 1, "melds.x": 2, "": 3, "ok": 4}])");
  // With a uid the message merges again: "gone" survives from the step before, while uid and ok
  // are added at the end.
  EXPECT_EQ(At("board.players[1]"), R"({"id":4,"nickname":"gone","declarations":null,"result":null,"uid":5,"ok":4})");
  // One warning for each refused name: "cards[0]", "melds.x" and the empty one. Used as paths, the
  // first two would reach inside other members.
  EXPECT_EQ(Warnings().size(), 3u);
  // A seat id the board does not hold is skipped.
  Later(R"("seats": [{"id": 42, "uid": 1}])");
  EXPECT_EQ(BoardTree::GetIndexWithUid(1), -1);
}

TEST_F(BoardUpdatedTest, CommonsAndControlsWriteEveryMemberWithDefaults) {
  Initial(R"("timestamp": 1700000000000)");
  EXPECT_EQ(At("board.round") + At("board.totalRound") + At("board.createDate") + At("board.total"), R"(18"t"136)");
  EXPECT_EQ(At("board.recordId") + At("board.bankerIndex") + At("board.timestamp"), R"("rec"31.7e+12)");
  // The dice are stored with the banker at seat 3 alone; the viewer's seat gets null.
  EXPECT_EQ(Seat(0, "isOwner") + Seat(3, "isBanker") + Seat(3, "dices") + Seat(0, "dices"), "truetrue[2,5]null");
  EXPECT_EQ(At("board.state") + At("board.turn") + At("board.countdown") + At("board.remain"), "30112.083");
  // Members left out fall back to defaults instead of keeping the last message's values: null for
  // texts, -1 for the banker. A negative time left gives a countdown of zero.
  Later(R"("commons": {"round": 2}, "controls": {"playingState": 30, "playingTimeLeft": -3})");
  EXPECT_EQ(At("board.recordId") + At("board.createDate") + At("board.bankerIndex"), "nullnull-1");
  EXPECT_EQ(Seat(3, "isBanker") + Seat(0, "isOwner"), "falsefalse");
  EXPECT_EQ(At("board.countdown") + At("board.remain"), "0.083");
}

TEST_F(BoardUpdatedTest, TheConfigurationGivesTheGameType) {
  Initial(R"("config": {"strData": [{"key": "gameType", "values": ["dhsy"]}]})");
  EXPECT_EQ(At("board.type"), R"("dhsy")");
  EXPECT_EQ(At("board.config"), R"({"strData":[{"key":"gameType","values":["dhsy"]}]})");
  // The type is read from strData only, so a gameType under intData clears it instead of leaving
  // "dhsy" standing.
  Later(R"("config": {"intData": [{"key": "gameType", "values": [3]}]})");
  EXPECT_EQ(At("board.type"), "null");
}

TEST_F(BoardUpdatedTest, DecisionsGoToTheirSeatsAndAMessageWithoutThemClearsThem) {
  Initial();
  events.clear();
  // A decision without a uid is the viewer's, one with a uid goes to that player's seat, and uid
  // 77, who sits nowhere, changes no seat.
  Later(R"("decisions": [{"id": 1, "type": 2, "turn": 4}, {"uid": 5, "id": 2}, {"uid": 77, "id": 3}])");
  EXPECT_EQ(Seat(0, "declarations"), R"([{"id":1,"type":2,"turn":4}])");
  EXPECT_EQ(Seat(1, "declarations"), R"([{"id":2}])");
  EXPECT_EQ(Seat(2, "declarations") + Seat(3, "declarations"), "nullnull");
  // Only the viewer's decisions raise the event. Its outer turn is the board's, 1, and is
  // independent of the decision's own turn, 4.
  EXPECT_EQ(Events(), R"(board.deciding {"turn":1,"declarations":[{"id":1,"type":2,"turn":4}]})");
  Later("");
  EXPECT_EQ(Seat(0, "declarations") + Seat(1, "declarations"), "nullnull");
  EXPECT_EQ(Events(), "");
}

TEST_F(BoardUpdatedTest, ResultsGiveScoresAndRaiseScoreChangesOrTheEnd) {
  Initial();
  events.clear();
  // In scores the first number is this round's and the second the running total: [-4, 16] puts -4
  // into the result and 16 on the seat. A missing total counts as 0, as uid 5 shows.
  Later(R"("finished": {"type": 2, "winners": [9], "results": [{"uid": 9, "scores": [-4, 16], "extra": 1},
                                                               {"uid": 5, "scores": [4]}, {"uid": 77, "scores": [1, 1]}]})");
  EXPECT_EQ(Seat(0, "score"), "16");
  EXPECT_EQ(Seat(0, "result"), R"({"uid":9,"extra":1,"score":-4,"isWinner":true})");
  EXPECT_EQ(Seat(1, "score") + Seat(1, "result"), R"(0{"uid":5,"score":4,"isWinner":false})");
  EXPECT_EQ(At("board.gameOver"), "false");
  EXPECT_EQ(Events(), R"(board.score.changed [{"index":0,"score":-4,"total":16},{"index":1,"score":4,"total":0}])");
  ASSERT_FALSE(Warnings().empty());
  EXPECT_EQ(Warnings().back(), "Board result of uid 77 sits at no seat\r\n");
  // Type 1 ends the game and raises board.finished, where type 2 raised the score change.
  Later(R"("finished": {"type": 1, "results": []})");
  EXPECT_EQ(At("board.gameOver"), "true");
  EXPECT_TRUE(Events().starts_with("board.finished {"));
  // Without "finished": no results, and the scores stay.
  Later("");
  EXPECT_EQ(At("board.gameOver") + Seat(0, "result") + Seat(0, "score"), "falsenull16");
}

TEST_F(BoardUpdatedTest, WinnersAreComparedByValueWhateverTheirIntegerKind) {
  Initial();
  // The message parser would pick one number kind, so the values are built by hand. The uid stays
  // int64_t while the winner varies; a comparison that also looked at the kind would miss some of
  // them.
  for (JsonValue winner : {JsonValue(int32_t{9}), JsonValue(int64_t{9}), JsonValue(9.0)}) {
    auto result = MakeObject({{"uid", int64_t{9}}, {"scores", MakeArray({1, 2})}});
    auto finished = MakeObject({{"type", 2}, {"winners", MakeArray({winner})}, {"results", MakeArray({result})}});
    board->Update().ProcessResults(MakeObject({{"finished", finished}}));
    EXPECT_EQ(Seat(0, "result.isWinner"), "true") << WriteJson(winner);
  }
}

TEST_F(BoardUpdatedTest, AVoteOpensIsDecidedAndGoes) {
  Initial();
  events.clear();
  Later(R"("vote": {"id": "v1", "state": 0, "info": [1], "options": [0, 1], "results": [{"uid": 5, "values": [1]}]})");
  // Reads -1, 1, -1: a seat that has not voted holds -1, which keeps it apart from a vote of 0.
  EXPECT_EQ(Seat(0, "vote") + Seat(1, "vote") + Seat(2, "vote"), "-11-1");
  EXPECT_EQ(Events(), R"(board.voting {"id":"v1","state":0,"info":[1],"options":[0,1]})");
  // An open vote outlives a message without one.
  Later("");
  EXPECT_EQ(At("board.voting.id"), R"("v1")");
  // State 1 closes the vote. Info and options stay as they were opened, uid 5 keeps its earlier 1,
  // and uid 3, listed without values, counts as 0.
  Later(R"("vote": {"id": "v1", "state": 1, "info": "x", "results": [{"uid": 9, "values": [0]}, {"uid": 3}]})");
  EXPECT_EQ(Seat(0, "vote") + Seat(1, "vote") + Seat(3, "vote"), "010");
  EXPECT_EQ(Events(), R"(board.voted {"id":"v1","state":1,"info":[1],"options":[0,1]})");
  // Once decided, the vote lasts until the next message without one, unlike the open vote above.
  Later("");
  EXPECT_EQ(At("board.voting"), "null");
}

TEST_F(BoardUpdatedTest, PreparationReadsShortValueListsWithDefaults) {
  // The values are read by position, scrambleBanker first and bet second, and each missing one
  // becomes 0: [1] gives 1 and 0.
  Initial(R"("preparingData": {"numbers": [1, 2], "players": [{"uid": 9, "values": [3, 20]}, {"uid": 5, "values": [1]},
                                                              {"uid": 3}]})");
  EXPECT_EQ(At("board.numbers"), "[1,2]");
  EXPECT_EQ(Seat(0, "scrambleBanker") + Seat(0, "bet"), "320");
  EXPECT_EQ(Seat(1, "scrambleBanker") + Seat(1, "bet"), "10");
  EXPECT_EQ(Seat(3, "scrambleBanker") + Seat(3, "bet"), "00");
  Later(R"("preparingData": {})");
  EXPECT_EQ(At("board.numbers"), "null");
}

TEST_F(BoardUpdatedTest, OneUpdateRaisesItsEventsInOrderAndThenRunsItsCommands) {
  // The command writes into the same list as the events, so its place among them can be checked.
  CommandController::Instance()->RegisterProcessor("t", [this](const JsonObjectPtr&) { events.push_back("command"); });
  Initial(R"("players": [{"uid": 9, "cards": [111, 112]}, {"uid": 5, "cards": [0, 0]}])");
  events.clear();
  // The message lists its parts in another order than the events below, which shows that the
  // update's own sequence decides, not the order of the members.
  Later(R"("players": [{"uid": 5, "drawingCards": [0], "lastCards": [121]},
                       {"uid": 9, "fixedCardGroups": [{"id": 1, "type": 401, "card": 121, "cards": [111, 112, 121], "senderUid": 5}]}],
           "decisions": [{"id": 1}], "finished": {"type": 2, "results": []}, "vote": {"id": "v"},
           "controls": {"playingState": 40}, "cmds": [{"type": "t"}])");
  std::string order;
  for (const std::string& e : events) order += e.substr(0, e.find(' ')) + " ";
  EXPECT_EQ(order,
            "board.lost board.declared board.drawn board.discarded board.deciding board.score.changed board.voting "
            "board.state.changed command ");
}

TEST_F(BoardUpdatedTest, ApplyingAStoredStepAgainGivesTheSameBoard) {
  const std::string text = std::string(R"({"init": true, "id": "r1", )") + Counts(1, 0) + ", " + SEATS + R"(,
      "players": [{"uid": 9, "cards": [111, 112], "fixedCardGroups": [{"id": 1, "type": 201, "card": 131, "cards": [131, 132, 133], "senderUid": 5}]},
                  {"uid": 5, "playedCards": [131]}],
      "finished": {"type": 2, "results": [{"uid": 9, "scores": [1, 2], "fixedCardGroups": [{"type": 0, "cards": [1]}]}]},
      "decisions": [{"uid": 9, "id": 4}]})";
  Update(text);
  const std::string first = At("board");
  ASSERT_FALSE(board->Steps().empty());
  const StepPtr step = board->Steps().front();
  ASSERT_TRUE(step);
  // Seats receive results without scores and decisions without uid; the kept message must still
  // have both, or a second run would read something else.
  EXPECT_EQ(WriteJson(step->Message), WriteJson(ParseJson(text)));
  // Applying a step must replace, not append: a second meld or a discard taken away twice would
  // make the two texts differ.
  EXPECT_TRUE(board->ProcessStep(step));
  EXPECT_EQ(At("board"), first);
  // The meld's card 131 came from uid 5, hence origin seat 1, and it no longer lies among that
  // seat's discards.
  EXPECT_EQ(Seat(0, "melds[0].originIndex") + Seat(1, "discards"), "1[]");
}

}  // namespace
}  // namespace qemo
