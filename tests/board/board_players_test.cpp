/*
 * Pushes server messages into the board and checks what each seat then holds and which events were
 * raised. Most tests start from Table(), send one or more messages with Later(), then read the
 * seats with Seat() and the events with Only(). The event record is shared state: Table() empties
 * it and Only() removes what it returns, so each look sees just the events since the last one.
 * Messages name players by uid, while seats and events use the rotated index. Several seat values
 * are often joined into one string and compared at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"

namespace qemo {
namespace {

// Seats after the rotation: 0 uid 9, 1 uid 5, 2 uid 7, 3 uid 3.
class BoardPlayersTest : public test::BoardTableTest {
 protected:
  // A table in play: seat 0 holds real tiles, the others hidden ones; seat 2 has discarded 131.
  void Table() {
    // Seat 1 mixes two hidden tiles (0) with the known 132 and 133, so that a meld can be seen to
    // take the known ones and leave the hidden ones. Seat 2's pile ends with 131, the tile the
    // melds claim.
    Initial(R"("players": [{"uid": 9, "cards": [111, 112, 113, 121], "ready": true, "values": [37, 5]},
                           {"uid": 5, "cards": [0, 0, 132, 133]},
                           {"uid": 7, "cards": [0, 0], "playedCards": [141, 131]},
                           {"uid": 3, "cards": [0, 0, 0, 0], "status": {"takenOver": true}}])");
    // The initial message raises events of its own, which would otherwise mix with those a test is
    // looking for.
    events.clear();
  }
  // The contexts of one event since the last look at it, taken out of the record.
  std::string Only(const std::string& key) {
    std::string found;
    // The space after the key keeps a longer key with the same beginning from matching. Several
    // events of one key are joined with " | ", so an event raised twice fails a comparison with a
    // single context.
    std::erase_if(events, [&](const std::string& e) {
      if (!e.starts_with(key + " ")) return false;
      found += (found.empty() ? "" : " | ") + e.substr(key.size() + 1);
      return true;
    });
    return found;
  }
};

TEST_F(BoardPlayersTest, AnInitialMessageFillsTheSeats) {
  Table();
  EXPECT_EQ(Seat(0, "cards") + Seat(0, "ready") + Seat(0, "values"), "[111,112,113,121]true[37,5]");
  // Seat 3's entry has no "values" or melds, and both end as empty lists, while the absent draw
  // stays null.
  EXPECT_EQ(Seat(3, "status") + Seat(3, "values") + Seat(3, "melds") + Seat(3, "drawns"), R"({"takenOver":true}[][]null)");
  EXPECT_EQ(Seat(2, "discards"), "[141,131]");
  // Seat 0 plays: it alone may discard.
  EXPECT_EQ(Seat(0, "canDiscard") + Seat(0, "playing") + Seat(1, "canDiscard") + Seat(1, "playing"), "truetruefalsefalse");
}

// A replay file holds no empty list: its initial message leaves them out, and the seats
// must end as the live table's, where the server sent them empty. The drawn tiles are the
// one list whose absence means something (no one else draws).
TEST_F(BoardPlayersTest, AnInitialMessageWithoutItsEmptyListsFillsTheSeatsAsWithThem) {
  // The same two seats twice: first with the empty lists written out, then with them left out.
  const std::string sent =
      R"("players": [{"uid": 9, "cards": [111], "values": [], "fixedCardGroups": [], "playedCards": []},
                     {"uid": 5, "cards": [], "values": [], "fixedCardGroups": [], "playedCards": [131]}])";
  const std::string recorded = R"("players": [{"uid": 9, "cards": [111]}, {"uid": 5, "playedCards": [131]}])";
  std::string seats[2];
  for (int i = 0; i < 2; ++i) {
    Initial(i == 0 ? sent : recorded);
    for (int seat : {0, 1}) {
      for (const char* key : {"cards", "values", "melds", "discards", "drawns"}) seats[i] += Seat(seat, key) + " ";
    }
  }
  EXPECT_EQ(seats[1], seats[0]);
  // The literal is checked as well as the equality, so that both runs cannot go wrong in the same
  // way unnoticed.
  EXPECT_EQ(seats[0], "[111] [] [] [] null [] [] [] [131] null ");
}

// commons.lastCards names only the tiles, not the player. The mark falls on seat 2, whose pile
// ends with 131, and not on seat 1, whose pile ends with 151. When a player is drawing in the same
// message, discardLast stays true but lastDiscards is null.
TEST_F(BoardPlayersTest, TheLastDiscardOfAnInitialMessageIsMarked) {
  struct Case {
    const char* drawing;
    const char* lastDiscards;
  };
  for (const Case& c : {Case{"", "[131]"}, Case{R"(, "drawingCards": [0])", "null"}}) {
    SCOPED_TRACE(c.drawing);
    Initial(std::string(R"("players": [{"uid": 7, "playedCards": [141, 131]}, {"uid": 5)") + c.drawing +
            R"(, "playedCards": [151]}], "commons": {"lastCards": [131], "dealerUid": 3})");
    EXPECT_EQ(Seat(2, "discardLast") + Seat(2, "lastDiscards"), std::string("true") + c.lastDiscards);
    EXPECT_EQ(Seat(1, "discardLast") + Seat(1, "lastDiscards"), "falsenull");
  }
  // An empty lastCards marks no pile, even one that has tiles.
  Initial(R"("players": [{"uid": 7, "playedCards": [131]}], "commons": {"lastCards": []})");
  EXPECT_EQ(Seat(2, "discardLast"), "false");
}

TEST_F(BoardPlayersTest, DrawsAppendToTheHandAndTellTailDraws) {
  Table();
  // The drawn tile is in two places afterwards: at the end of the hand, and alone in "drawns"
  // until the next message. "tails" is 0 here, so docking is false; with tails 1 in the next
  // message it is true.
  Later(R"("players": [{"uid": 9, "drawingCards": [122]}], "controls": {"playingState": 30, "tails": 0, "playingUid": 9})");
  EXPECT_EQ(Seat(0, "cards") + Seat(0, "drawns"), "[111,112,113,121,122][122]");
  EXPECT_EQ(Only("board.drawn"), R"({"index":0,"cards":[122],"docking":false})");
  Later(R"("players": [{"uid": 7, "drawingCards": [0]}], "controls": {"playingState": 30, "tails": 1, "playingUid": 7})");
  EXPECT_EQ(Only("board.drawn"), R"({"index":2,"cards":[0],"docking":true})");
  // A seat without an entry in the message loses its draw and last-discard marks only.
  EXPECT_EQ(Seat(0, "drawns") + Seat(0, "cards"), "null[111,112,113,121,122]");
}

TEST_F(BoardPlayersTest, ADiscardLeavesTheHandForThePile) {
  Table();
  // 121 leaves the hand [111,112,113,121] and becomes the whole of a pile that was empty.
  Later(R"("players": [{"uid": 9, "lastCards": [121]}])");
  EXPECT_EQ(Seat(0, "cards") + Seat(0, "discards") + Seat(0, "lastDiscards") + Seat(0, "discardLast"),
            "[111,112,113][121][121]true");
  EXPECT_EQ(Only("board.discarded"), R"({"index":0,"cards":[121]})");
  // Hidden hands lose nothing they cannot show.
  Later(R"("players": [{"uid": 3, "lastCards": [151]}])");
  // The new discard at seat 3 also takes the marks off seat 0, so that only the latest discard is
  // marked.
  EXPECT_EQ(Seat(3, "cards") + Seat(3, "discards") + Seat(0, "discardLast") + Seat(0, "lastDiscards"),
            "[0,0,0,0][151]falsenull");
}

// Seat 1 starts with [0,0,132,133] and seat 2's pile is [141,131]. The chow takes 132 and 133 from
// the hand and 131 from the pile, leaving [0,0] and [141]. The concealed kong does not hold 131,
// so the pile stays whole. When robbing the kong the sender is seat 3, yet 131 still leaves seat
// 2's pile, and the hand loses nothing.
TEST_F(BoardPlayersTest, EveryMeldCodeTakesItsTilesAndIsDeclared) {
  struct Case {
    const char* name;
    const char* meld;
    const char* hand;      // seat 1's hand afterwards
    const char* discards;  // seat 2's pile afterwards
    int origin;
  };
  const Case cases[] = {
      {"chow", R"({"id": 1, "type": 101, "card": 131, "cards": [131, 132, 133], "senderUid": 7})", "[0,0]", "[141]", 2},
      {"pung", R"({"id": 1, "type": 201, "card": 131, "cards": [131, 132, 133], "senderUid": 7})", "[0,0]", "[141]", 2},
      {"concealed kong", R"({"id": 1, "type": 301, "cards": [132, 133, 0, 0]})", "[0,0]", "[141,131]", 1},
      {"exposed kong", R"({"id": 1, "type": 302, "card": 131, "cards": [131, 132, 133, 134], "senderUid": 7})", "[0,0]",
       "[141]", 2},
      {"added kong", R"({"id": 1, "type": 303, "card": 133, "cards": [131, 132, 133, 134]})", "[0,0]", "[141]", 1},
      {"robbing the kong", R"({"id": 1, "type": 801, "card": 131, "cards": [131], "senderUid": 3})", "[0,0,132,133]",
       "[141]", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the table up anew for each case, so that no case sees the melds or piles of the one
    // before.
    Table();
    Later(std::string(R"("players": [{"uid": 5, "fixedCardGroups": [)") + c.meld + "]}]");
    EXPECT_EQ(Seat(1, "cards"), c.hand);
    EXPECT_EQ(Seat(2, "discards"), c.discards);
    // The sender's uid is turned into a seat index: uid 7 becomes 2. A meld without a sender gets
    // the declarer's own index, 1. The uid itself is kept neither in the seat nor in the event.
    EXPECT_EQ(Seat(1, "melds[0].originIndex"), std::to_string(c.origin));
    EXPECT_EQ(Seat(1, "melds[0].senderUid"), "null");
    EXPECT_EQ(MeldCount(1), 1u);
    const std::string declared = Only("board.declared");
    EXPECT_TRUE(declared.starts_with(R"({"index":1,"meld":{"id":1,)")) << declared;
    EXPECT_EQ(declared.find("senderUid"), std::string::npos);
  }
}

TEST_F(BoardPlayersTest, AnAddedKongReplacesItsPungInPlace) {
  Table();
  Later(R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 2, "type": 201, "card": 131, "cards": [131, 132, 133], "senderUid": 7}]}])");
  Later(R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 3, "type": 301, "cards": [0, 0, 0, 0]}]}])");
  // Melds are matched by id: the group with id 2 comes again as type 303 and takes the place of
  // the pung at index 0, ahead of the kong with id 3.
  Later(R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 2, "type": 303, "card": 134, "cards": [131, 132, 133, 134]}]}])");
  // Reads as type 303, id 2, origin 1. The origin was 2 with the pung and becomes seat 1 itself,
  // as the added kong names no sender.
  EXPECT_EQ(Seat(1, "melds[0].type") + Seat(1, "melds[0].id") + Seat(1, "melds[0].originIndex"), "30321");
  EXPECT_EQ(MeldCount(1), 2u);
  // Hidden tiles stay in a hand whatever a meld's tiles hold.
  EXPECT_EQ(Seat(1, "cards"), "[0,0]");
}

TEST_F(BoardPlayersTest, WinsOnADiscardNameTheLoserOnce) {
  Table();
  Later(R"("players": [
      {"uid": 9, "fixedCardGroups": [{"id": 5, "type": 401, "card": 141, "cards": [141], "senderUid": 7, "types": [7, 402]}]},
      {"uid": 5, "fixedCardGroups": [{"id": 6, "type": 402, "card": 141, "cards": [141], "senderUid": 7, "types": [9]}]}])");
  // Both winners name uid 7, so one event is raised for seat 2. Each meld adds its type and then
  // its "types", skipping repeats: 401, 7 and 402 from the first, then only 9 from the second,
  // whose 402 is already there.
  EXPECT_EQ(Only("board.lost"), R"({"index":2,"winnerCount":2,"lostTypes":[401,7,402,9]})");
  // A self-drawn win has no loser.
  Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 7, "type": 401, "card": 111, "cards": [111]}]}])");
  EXPECT_EQ(Only("board.lost"), "");
}

TEST_F(BoardPlayersTest, RevealedResultsShowHandsAndMelds) {
  Table();
  // The group of type 0 is the revealed hand, [132,133,135]. The pung beside it then takes 132 and
  // 133 out, so only 135 is left, and its 131 leaves seat 2's pile.
  Later(R"("finished": {"type": 2, "results": [{"uid": 5, "scores": [1, 1], "fixedCardGroups": [
      {"type": 0, "cards": [132, 133, 135]}, {"id": 9, "type": 201, "card": 131, "cards": [131, 132, 133], "senderUid": 7}]}]})");
  EXPECT_EQ(Seat(1, "cards"), "[135]");
  EXPECT_EQ(Seat(1, "melds[0].originIndex") + Seat(2, "discards"), "2[141]");
  // The groups move into the seat's hand and melds and are not kept in the stored result. Showing
  // them raises no declaration either.
  EXPECT_EQ(Seat(1, "result.fixedCardGroups"), "null");
  EXPECT_EQ(Only("board.declared"), "");
}

// A prediscard raises the event at once, before the server answers. If the server then reports the
// same seat and tiles, no second event follows. If either differs, the server's discard is raised
// as usual and a forced sync is asked for. In each case nothing is left pending.
TEST_F(BoardPlayersTest, TheViewersOwnDiscardIsEchoedOnce) {
  struct Case {
    const char* name;
    const char* server;  // the server's discard entry
    int discarded;       // "board.discarded" raised for the server's discard
    bool forced;         // a forced resynchronisation
  };
  const Case cases[] = {
      {"the echo was right", R"({"uid": 9, "lastCards": [121]})", 0, false},
      {"other tiles", R"({"uid": 9, "lastCards": [122]})", 1, true},
      {"another seat", R"({"uid": 5, "lastCards": [121]})", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table();
    board->Moves().Prediscard(MakeArray({121}));
    board->Moves().Prediscard(MakeArray({111}));  // one pending at a time
    // Taking the echo out here means the later look finds only what the server's message raised.
    EXPECT_EQ(Only("board.discarded"), R"({"index":0,"cards":[121]})");
    Later(std::string(R"("players": [)") + c.server + "]");
    const std::string discarded = Only(BoardKeys::DISCARDED);
    EXPECT_EQ(discarded.empty() ? 0 : 1, c.discarded) << discarded;
    EXPECT_EQ(Only(BoardKeys::SYNC), c.forced ? R"({"forced":true})" : "");
    EXPECT_EQ(board->PendingPrediscard(), nullptr);
  }
}

TEST_F(BoardPlayersTest, PlayingStateDecidesWhoMayDiscard) {
  Table();
  // With playingUid 0 the seat that has just discarded, seat 2, counts as playing, but neither it
  // nor seat 0 may discard.
  Later(R"("players": [{"uid": 7, "lastCards": [151]}], "controls": {"playingState": 30, "playingUid": 0})");
  EXPECT_EQ(Seat(0, "canDiscard") + Seat(2, "canDiscard") + Seat(2, "playing") + Seat(0, "playing"), "falsefalsetruefalse");
  // Outside playing state 30, uid 9 gets neither mark although playingUid names it.
  Later(R"("controls": {"playingState": 40, "playingUid": 9})");
  EXPECT_EQ(Seat(0, "canDiscard") + Seat(0, "playing"), "falsefalse");
}

TEST_F(BoardPlayersTest, AnEntryForNobodyAtTheTableIsSkippedWithAWarning) {
  Table();
  const std::string before = At("board");
  // Both entries are skipped, each with its own warning in the order of the message. Uid 0 is
  // treated like any other uid without a seat.
  Later(R"("players": [{"uid": 77, "ready": true, "drawingCards": [1], "cards": [1]}, {"uid": 0, "lastCards": [1]}])");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Board players: uid 77 sits at no seat\r\n",
                                                   "Board players: uid 0 sits at no seat\r\n"}));
  EXPECT_EQ(Seat(0, "cards"), "[111,112,113,121]");
  EXPECT_EQ(At("board.players").find("\"ready\":true,\"cards\":[1]"), std::string::npos);
}

}  // namespace
}  // namespace qemo
