// A table update beyond what a table holds, or with members of the wrong kind: the surplus
// is dropped and each fault is reported once per message, naming the member, while the
// rest of the message is applied as before. The huge inputs are made here; applied with a
// step that is quadratic in their size, each would hold the test for minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "engine/runtime/log.h"

namespace qemo {
namespace {

// Seats after the rotation: 0 uid 9, 1 uid 5, 2 uid 7, 3 uid 3.
class BoardBoundsTest : public test::BoardTableTest {
 protected:
  // The step's log line carries the whole message: megabytes of text for a huge one.
  BoardBoundsTest() { engine::Log::SetEchoToStderr(false); }
  // The echo switch is static and outlives the fixture, so without this the tests that follow in
  // the same process would run with it off.
  ~BoardBoundsTest() override { engine::Log::SetEchoToStderr(true); }

  // The table update's own reports since the last call, without "\r\n".
  std::vector<std::string> Reports() {
    // Warnings() keeps growing, so `seen` marks where the last call stopped. The prefix is 20
    // characters and the line end 2, hence 20 and size - 22. Warnings without the prefix are
    // passed over but still move the mark.
    std::vector<std::string> reports;
    const std::vector<std::string> all = Warnings();
    for (size_t i = seen; i < all.size(); ++i) {
      if (all[i].starts_with("Board table update: ")) reports.push_back(all[i].substr(20, all[i].size() - 22));
    }
    seen = all.size();
    return reports;
  }
  // A message built here goes to the board as a push would, without the transport's
  // encoding; it is the next one of the sequence.
  void Apply(JsonObjectPtr message, bool initial = false) {
    // An initial message opens the sequence again at 1, whatever was applied before, so a case can
    // start a new round on the board that an earlier case left behind.
    if (initial) {
      message->Set("init", true);
      message->Set("id", "r1");
      next = 1;
    }
    // Written for uid 9, the viewer. With next at 3 this gives current 3 and last 2, which the
    // board takes as following push 2. The members are set on the caller's own object, since the
    // message is a shared pointer.
    message->Set("pushCounts", ParseJson(R"([{"uid": 9, "current": )" + std::to_string(next) +
                                         R"(, "last": )" + std::to_string(next - 1) + "}]"));
    ++next;
    board->OnBoardUpdated(message);
  }
  // Calls element with 0 to count - 1 in order, so a list's contents can be worked out from the
  // index alone; the expected values below rely on that.
  static JsonArrayPtr Many(size_t count, const std::function<JsonValue(size_t)>& element) {
    auto list = MakeArray();
    list->reserve(count);
    for (size_t i = 0; i < count; ++i) list->push_back(element(i));
    return list;
  }
  // The id is the only part that varies, which lets a test tell from the ids which melds were
  // kept.
  static JsonObjectPtr Meld(size_t id) {
    return MakeObject({{"id", static_cast<int32_t>(id)}, {"type", 201}, {"card", 0}, {"cards", MakeArray()}});
  }
  // "none" means that no list is at the path, which an empty list's "0" would otherwise hide.
  std::string Length(const std::string& path) const {
    JsonArrayPtr list = Store::Root()->GetArray(path);
    return list ? std::to_string(list->size()) : "none";
  }
  std::string Four() const { return Seat(0, "uid") + Seat(1, "uid") + Seat(2, "uid") + Seat(3, "uid"); }

  // An index into all of Warnings(), not a count of the table update's own reports.
  size_t seen = 0;
};

// Each case applies one oversized message and reads back a few values that show where the cut
// fell. The expected texts join several values, some without a space between them.
TEST_F(BoardBoundsTest, AHugeMessageIsCutToTheTablesBoundsAtOnce) {
  struct Case {
    const char* name;
    std::function<void()> apply;
    std::function<std::string()> outcome;
    std::string expected;
    std::vector<std::string> reports;
    size_t others = 0;  // the board's other warnings: one per entry for nobody at the table
  };
  auto players = [](JsonArrayPtr entries) { return MakeObject({{"players", std::move(entries)}}); };
  const Case cases[] = {
      {"100,000 seats in an initial message: the viewer and the next 15",
       [&] {
         // Uid 9, the viewer, is at index 2 and the others have uid 100 + i. Indexes 0 to 15 are
         // kept, then turned so that index 2 becomes seat 0; seat 15 is then index (2 + 15) % 16 =
         // 1, uid 101 with orientation 1, printed as "1011". Turning before cutting would have put
         // index 17 there, with uid 117.
         Apply(MakeObject({{"seats", Many(100000, [](size_t i) {
                              return MakeObject({{"id", static_cast<int32_t>(i + 1)},
                                                 {"uid", static_cast<int32_t>(i == 2 ? 9 : 100 + i)}});
                            })}}),
               true);
       },
       [&] { return Length("board.players") + " " + Seat(0, "uid") + " " + Seat(15, "uid") + Seat(15, "orientation"); },
       // Cut first, then rotated: the last seat is the server's second.
       "16 9 1011",
       {"seats holds 100000 elements, more than 16; the surplus is dropped"}},
      {"50,000 melds for one player: the first 32",
       [&] {
         Initial();
         Apply(players(MakeArray({MakeObject({{"uid", 9}, {"fixedCardGroups", Many(50000, Meld)}})})));
       },
       [&] {
         // Ids count from 0, so the 32nd meld kept has id 31. The events are counted too, since a
         // dropped meld must not be announced.
         return Length("board.players[0].melds") + " " + Seat(0, "melds[31].id") + " " +
                std::to_string(std::count_if(events.begin(), events.end(),
                                             [](const std::string& e) { return e.starts_with("board.declared "); }));
       },
       "32 31 32",
       {"players[0].fixedCardGroups holds 50000 elements, more than 32; the surplus is dropped"}},
      {"100,000 results and winners: one round's worth",
       [&] {
         Initial();
         // The uids of seats 0 to 3, dealt out in turn by i % 4, so the first 16 entries hold four
         // for each seat.
         const int32_t uids[] = {9, 5, 7, 3};
         auto finished = MakeObject(
             {{"type", 2},
              {"winners", Many(100000, [&](size_t i) { return JsonValue(uids[i % 4]); })},
              {"results", Many(100000, [&](size_t i) {
                 // The second score is the entry's index, which reveals the result a seat ended
                 // with. Seat 0 gets entries 0, 4, 8 and 12 and shows 12, so a later result
                 // replaces an earlier one and nothing is added up; seat 3 ends with entry 15.
                 return MakeObject({{"uid", uids[i % 4]}, {"scores", MakeArray({1, static_cast<int32_t>(i)})}});
               })}});
         Apply(MakeObject({{"finished", finished}}));
       },
       // The sixteenth result is the last one taken: seat 2's fourth.
       [&] { return Seat(0, "score") + " " + Seat(3, "score") + " " + Seat(2, "result.isWinner"); }, "12 15 true",
       {"finished.winners holds 100000 elements, more than 16; the surplus is dropped",
        "finished.results holds 100000 elements, more than 16; the surplus is dropped"}},
      {"a players list of 100,000 entries: one per seat at most",
       [&] {
         Initial();
         Apply(players(Many(100000, [](size_t i) {
           // Only entry 1 belongs to someone at the table, uid 5 at seat 1. The other 15 of the 16
           // entries kept name strangers, and each costs one warning outside the table update's
           // reports, which is the 15 in `others`.
           return MakeObject({{"uid", i == 1 ? 5 : static_cast<int32_t>(1000 + i)}, {"drawingCards", MakeArray({7})}});
         })));
       },
       [&] { return Seat(1, "drawns"); }, "[7]",
       {"players holds 100000 elements, more than 16; the surplus is dropped"}, 15},
      {"a draw of 1,000 tiles: a hand's worth",
       [&] {
         Initial();
         // The same limit shows in two places: the drawn tiles join the hand and are also kept as
         // the latest draw, and both lists stop at 168.
         Apply(players(MakeArray(
             {MakeObject({{"uid", 9}, {"drawingCards", Many(1000, [](size_t i) { return JsonValue(int32_t(i)); })}})})));
       },
       [&] { return Length("board.players[0].cards") + " " + Length("board.players[0].drawns"); }, "168 168",
       {"players[0].drawingCards holds 1000 elements, more than 168; the surplus is dropped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moves the mark past warnings from earlier cases, so that the comparison below sees this case
    // alone.
    Reports();
    const size_t before = Warnings().size();
    c.apply();
    EXPECT_EQ(c.outcome(), c.expected);
    const size_t warned = Warnings().size() - before;
    EXPECT_EQ(Reports(), c.reports);
    // Counts all warnings, not just the prefixed ones, so a fault logged once per surplus element
    // would be caught here. The players case expects 1 + 15 = 16.
    EXPECT_EQ(warned, c.reports.size() + c.others);
    // The melds case counts "board.declared" in the whole list of events, so nothing may be left
    // over from the case before.
    events.clear();
  }
}

// Here each message is within its own limit, and only the sum with what the seat already holds
// goes past it. The limit must therefore be checked against the seat's list and not just against
// the incoming one.
TEST_F(BoardBoundsTest, ASeatKeepsItsBoundsAcrossMessages) {
  struct Case {
    const char* name;
    JsonObjectPtr initial;  // seat 0's entry of the initial message
    JsonObjectPtr later;    // seat 0's entry of the next one
    const char* field;      // seat 0's list that reaches its bound
    std::string expected;   // its length and last element
    int declared;           // "board.declared" raised by the next message
    const char* report;
  };
  // Tiles numbered upwards from first. The initial ones start at 1000 and the later ones at 2000,
  // so the last element tells how many of the later ones got in: 160 + 20 would be 180, 8 fit, and
  // the last is 2007.
  auto tiles = [](size_t count, int32_t first) {
    return Many(count, [first](size_t i) { return JsonValue(first + static_cast<int32_t>(i)); });
  };
  // Keeps id 3 but changes the type, so it replaces a meld the seat already has and needs no room.
  // In the same message Meld(32) has a new id and is dropped, which leaves id 31 last and one
  // "board.declared" for the replacement.
  auto pung = Meld(3);
  pung->Set("type", 303);
  const Case cases[] = {
      {"draws fill the hand", MakeObject({{"cards", tiles(160, 1000)}}),
       MakeObject({{"drawingCards", tiles(20, 2000)}}), "cards", "168 2007", 0,
       "players[0].drawingCards would pass 168 tiles in the seat's hand; the surplus is dropped"},
      {"discards fill the pile", MakeObject({{"playedCards", tiles(167, 1000)}}),
       MakeObject({{"lastCards", MakeArray({2000, 2001})}}), "discards", "168 2000", 0,
       "players[0].lastCards would pass 168 tiles in the seat's discards; the surplus is dropped"},
      // A meld that replaces one of the same id still finds its place.
      {"melds fill the seat", MakeObject({{"fixedCardGroups", Many(32, Meld)}}),
       MakeObject({{"fixedCardGroups", MakeArray({Meld(32), pung})}}), "melds", R"(32 {"id":31,"type":201,"card":0,"cards":[],"originIndex":0})",
       1, "players[0].fixedCardGroups[0] would pass 32 melds at the seat; it is dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.initial->Set("uid", 9);
    c.later->Set("uid", 9);
    // Sent as text through the fixture, unlike the huge messages above that Apply hands over as
    // objects.
    Initial(R"("players": [)" + WriteJson(JsonValue(c.initial)) + "]");
    Reports();
    // The initial message may announce its own melds; only those of the next message are to be
    // counted.
    events.clear();
    Later(R"("players": [)" + WriteJson(JsonValue(c.later)) + "]");
    JsonArrayPtr list = Store::Root()->GetArray(std::string("board.players[0].") + c.field);
    ASSERT_TRUE(list);
    EXPECT_EQ(std::to_string(list->size()) + " " + WriteJson(list->back()), c.expected);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("board.declared "); }),
              c.declared);
    EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
  }
  // Reads the board as the last case left it, so the melds case has to stay last in the table.
  // Index 3 shows that the replacement took the old meld's place and was not added at the end.
  EXPECT_EQ(Seat(0, "melds[3].type"), "303");
}

// Each row damages one member and checks both the value the board ends with and the single report.
// A few rows are well formed and expect no report, to show that a missing or proper member isn't
// taken for a fault.
TEST_F(BoardBoundsTest, AMemberOfTheWrongKindReadsAsMissingAndIsNamed) {
  struct Case {
    bool initial;        // in the initial message, else in the next one
    const char* member;  // the message's member(s)
    const char* path;    // what it gives on the board
    const char* value;
    const char* report;  // the one report, none for a well-formed member
  };
  // The level of the fault decides what remains. If controls is no object it is passed over and
  // the state stays at 30; if only playingState inside it is wrong, that member reads as 0. A turn
  // of 1e10 is a number but doesn't fit 32 bits, so it reads as 0 as well. For decisions, a
  // missing uid means seat 0 without a report, an unreadable one means seat 0 with a report, and a
  // readable uid that sits nowhere, 77, drops the decision.
  const Case cases[] = {
      {false, R"("controls": 5)", "board.state", "30", "controls is not an object"},
      {false, R"("controls": {"playingState": "40"})", "board.state", "0", "controls.playingState is not a number"},
      {false, R"("controls": {"playingState": 30, "turn": 1e10})", "board.turn", "0", "controls.turn is out of range"},
      {false, R"("controls": {"playingState": 30, "playingUid": true})", "board.players[0].canDiscard", "false",
       "controls.playingUid is not a number"},
      {false, R"("commons": [1])", "board.round", "1", "commons is not an object"},
      {false, R"("commons": {"round": 2, "time": 5})", "board.createDate", "null", "commons.time is not a text"},
      {false, R"("commons": {"dealerUid": 5, "dices": 6})", "board.players[1].dices", "null",
       "commons.dices is not an array"},
      {false, R"("finished": "over")", "board.gameOver", "false", "finished is not an object"},
      {false, R"("finished": {"type": 1, "results": {"uid": 9}})", "board.players[0].result", "null",
       "finished.results is not an array"},
      {false, R"("finished": {"type": 2, "results": [{"uid": 9, "scores": [3]}]})", "board.players[0].score", "0",
       "finished.results[0].scores does not hold two numbers; a missing one reads as 0"},
      {true, R"("players": [{"uid": 9, "cards": 3}])", "board.players[0].cards", "[]",
       "players[0].cards is not an array"},
      {true, R"("players": [{"uid": 5}, {"uid": 9, "playedCards": {}}])", "board.players[0].discards", "[]",
       "players[1].playedCards is not an array"},
      {true, R"("players": [7, {"uid": 9, "cards": [1]}])", "board.players[0].cards", "[1]",
       "players[0] is not an object"},
      {false, R"("players": [{"uid": 9, "drawingCards": "1"}])", "board.players[0].drawns", "null",
       "players[0].drawingCards is not an array"},
      {false, R"("players": [{"uid": 9, "lastCards": {"0": 1}}])", "board.players[0].discardLast", "false",
       "players[0].lastCards is not an array"},
      {false, R"("players": [{"uid": 9, "fixedCardGroups": 1}])", "board.players[0].melds", "[]",
       "players[0].fixedCardGroups is not an array"},
      {false, R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 1, "type": 201, "senderUid": 77}]}])",
       "board.players[1].melds[0].originIndex", "-1",
       "players[0].fixedCardGroups[0].senderUid 77 sits at no seat; the meld's origin is no seat"},
      {false, R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 1, "type": 201, "senderUid": "7"}]}])",
       "board.players[1].melds[0].originIndex", "-1",
       "players[0].fixedCardGroups[0].senderUid is not a number; the meld's origin is no seat"},
      {false, R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 1, "type": 201, "senderUid": 7}]}])",
       "board.players[1].melds[0].originIndex", "2", ""},
      {false, R"("seats": {"id": 1})", "board.players[2].id", "1", "seats is not an array"},
      {false, R"("seats": [{"id": 42, "uid": 1}])", "board.players[4]", "null",
       "seats[0].id names no seat of the table; the seat is skipped"},
      {false, R"("seats": [{"id": "4", "nickname": "x"}])", "board.players[1].nickname", "null",
       "seats[0].id is not a number"},
      {false, R"("decisions": [{"uid": "5", "id": 2}])", "board.players[0].declarations", R"([{"id":2}])",
       "decisions[0].uid is not a number; the decision goes to seat 0"},
      {false, R"("decisions": [{"id": 2}])", "board.players[0].declarations", R"([{"id":2}])", ""},
      {false, R"("decisions": [{"uid": 5, "id": 1}, {"uid": 77, "id": 2}])", "board.players[1].declarations",
       R"([{"id":1}])", "decisions[1].uid 77 sits at no seat; the decision is skipped"},
      {false, R"("timestamp": "now")", "board.timestamp", "0.0", "timestamp is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Reports();
    // Each row starts a new round, so the value checked doesn't come from an earlier row. Rows for
    // the next message get a plain initial message first.
    Initial(c.initial ? c.member : "");
    if (!c.initial) {
      // Drops whatever the plain initial message reported, so only the damaged one is judged.
      Reports();
      Later(c.member);
    }
    EXPECT_EQ(At(c.path), c.value);
    // An empty report text stands for no report at all, not for an empty one.
    EXPECT_EQ(Reports(), *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
  }
}

TEST_F(BoardBoundsTest, EachFaultIsReportedOncePerMessage) {
  Initial();
  Reports();
  // Six faults of four kinds: two uids of the wrong kind, two entries that are no objects, and two
  // different members of controls. Faults of one kind in the same list share a report, while turn
  // and tails are named separately.
  const char* faults = R"("decisions": [{"uid": "a"}, {"uid": "b"}, 3, 4], "controls": {"turn": "x", "tails": "y"})";
  Later(faults);
  // The reports follow the order in which the board reads the message, controls before decisions,
  // although the text has them the other way round. A shared report names the first index at
  // fault, 0 and 2.
  const std::vector<std::string> once = {"controls.turn is not a number", "controls.tails is not a number",
                                         "decisions[0].uid is not a number; the decision goes to seat 0",
                                         "decisions[2] is not an object; it is skipped"};
  EXPECT_EQ(Reports(), once);
  // Both decisions with an unreadable uid still reached seat 0, although only the first was
  // reported: reporting once limits the log and not the handling. They are empty because the uid
  // isn't kept in the declaration.
  EXPECT_EQ(Seat(0, "declarations"), "[{},{}]");
  // The next message with the same faults is reported again.
  Later(faults);
  EXPECT_EQ(Reports(), once);
}

}  // namespace
}  // namespace qemo
