// The comparison of the client's board with the server's view of the table: equal when
// the board holds what the server holds from the viewer's seat, and a difference naming
// the seat and the part for each fault a board could have.
#include "support/board_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"

namespace qemo {
namespace {

// The viewer (uid 30) sits at the server's seat 2 of 4: the board shows 30, 40, 10, 20.
// Uid 40 punged from 10 (board index 2), uid 10 chowed from 40 (index 1) and has a
// concealed kong (no giver).
constexpr const char* kView = R"({"seat": 2, "round": 1, "state": 10, "hand": [111, 125, 131, 143],
  "seats": [
    {"uid": 10, "melds": [{"id": 2, "type": 101, "card": 213, "cards": [211, 222, 213], "senderUid": 40},
                          {"id": 3, "type": 302, "card": 0, "cards": [311, 312, 313, 314]}],
     "discards": [411, 412], "score": 4},
    {"uid": 20, "melds": [], "discards": [421], "score": -2},
    {"uid": 30, "melds": [], "discards": [431, 432, 433], "score": 0},
    {"uid": 40, "melds": [{"id": 1, "type": 201, "card": 194, "cards": [194, 191, 192], "senderUid": 10}],
     "discards": [], "score": -2}]})";

// Equal to kView although it is written differently. The viewer's hand is in another order, the
// zeros for uid 40's hidden tiles are not compared, and a null or absent list counts as empty. Uid
// 10's concealed kong has no giver, so its originIndex is uid 10's own board index, 2.
constexpr const char* kBoard = R"({"id": "123456", "round": 1, "pushCount": 40, "players": [
  {"uid": 30, "cards": [143, 111, 131, 125], "melds": [], "discards": [431, 432, 433], "score": 0},
  {"uid": 40, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
   "melds": [{"id": 1, "type": 201, "card": 194, "cards": [194, 191, 192], "originIndex": 2}], "discards": null, "score": -2},
  {"uid": 10, "melds": [{"id": 2, "type": 101, "card": 213, "cards": [211, 222, 213], "originIndex": 1},
                        {"id": 3, "type": 302, "card": 0, "cards": [311, 312, 313, 314], "originIndex": 2}],
   "discards": [411, 412], "score": 4},
  {"uid": 20, "discards": [421], "score": -2}]})";

// Takes a board index, counted from the viewer: 2 is uid 10. The result is the board's own object,
// not a copy, so a fault made through it reaches the comparison.
JsonObjectPtr Player(const JsonObjectPtr& board, int i) {
  return (*JsonUtil::GetArray(board, "players"))[static_cast<size_t>(i)].Object();
}
// Takes the server's seat number, which differs from the board index: seat 3 is uid 40, shown at
// board index 1.
JsonObjectPtr Seat(const JsonObjectPtr& view, int i) {
  return (*JsonUtil::GetArray(view, "seats"))[static_cast<size_t>(i)].Object();
}
// Name a list the object really has: in kBoard uid 40's discards are null and uid 20 has no melds.
JsonArrayPtr Array(const JsonObjectPtr& object, const char* key) { return JsonUtil::GetArray(object, key); }

// Board index i shows server seat (viewer's seat + i) modulo the number of seats. In the two-seat
// example index 0 is seat 1, uid 5, and index 1 wraps round to seat 0, uid 6. Uid 5 has no score
// on the board, which equals the server's 0.
TEST(BoardCompareTest, ABoardSeenFromTheViewersSeatEqualsTheServersView) {
  EXPECT_EQ(test::CompareBoard(ParseJsonObject(kBoard), ParseJsonObject(kView)), std::vector<std::string>{});
  // Two seats, the viewer at the server's seat 1.
  EXPECT_EQ(
      test::CompareBoard(
          ParseJsonObject(R"({"players": [{"uid": 5, "cards": [2, 1], "discards": [7]}, {"uid": 6, "score": 3}]})"),
          ParseJsonObject(R"({"seat": 1, "hand": [1, 2], "seats": [{"uid": 6, "melds": [], "discards": [],
                                    "score": 3}, {"uid": 5, "melds": [], "discards": [7], "score": 0}]})")),
      std::vector<std::string>{});
}

TEST(BoardCompareTest, EachFaultOfTheBoardIsOneDifferenceNamingItsSeat) {
  struct Case {
    std::string fault;
    std::function<void(const JsonObjectPtr& board, const JsonObjectPtr& view)> apply;
    std::string difference;
  };
  // Differences name the board index, not the server's seat. For the wrong claim the server's side
  // is worked out from the sender: uid 10 is at server seat 0, and seen from seat 2 of 4 that is
  // index 2. Hands are sorted before they are compared, so 144 in place of the leading 143 shows
  // up last.
  const Case cases[] = {
      {"a meld missing", [](auto board, auto) { Array(Player(board, 2), "melds")->pop_back(); },
       "seat 2 (uid 10) melds: board 1 server 2"},
      {"a meld's tiles", [](auto board, auto) { (*Array(Player(board, 1), "melds"))[0].Object()->Set("card", 191); },
       "seat 1 (uid 40) meld 0: board 201 191 [194,191,192] server 201 194 [194,191,192]"},
      {"a meld claimed from the wrong seat",
       [](auto board, auto) { (*Array(Player(board, 1), "melds"))[0].Object()->Set("originIndex", 3); },
       "seat 1 (uid 40) meld 0 from: board 3 server 2"},
      {"seats not rotated to the viewer",
       [](auto board, auto view) {
         // The board laid out in the server's order: index 0 shows uid 10.
         JsonArrayPtr players = Array(board, "players");
         // Turns 30, 40, 10, 20 into 10, 20, 30, 40.
         std::rotate(players->begin(), players->begin() + 2, players->end());
         (void)view;
       },
       "seat 0 (uid 30): board shows uid 10"},
      {"a tile of the hand", [](auto board, auto) { (*Array(Player(board, 0), "cards"))[0] = JsonValue(144); },
       "hand: board [111,125,131,144] server [111,125,131,143]"},
      {"a tile too many in the hand",
       [](auto board, auto) { Array(Player(board, 0), "cards")->push_back(JsonValue(161)); },
       "hand: board [111,125,131,143,161] server [111,125,131,143]"},
      {"discards out of order",
       [](auto board, auto) {
         // Unlike the hand, discards are compared in the order they were made, so a swap alone is
         // a difference.
         std::swap((*Array(Player(board, 0), "discards"))[0], (*Array(Player(board, 0), "discards"))[1]);
       },
       "seat 0 (uid 30) discards: board [432,431,433] server [431,432,433]"},
      {"a discard the server has and the board lacks",
       [](auto, auto view) { Array(Seat(view, 3), "discards")->push_back(JsonValue(441)); },
       "seat 1 (uid 40) discards: board [] server [441]"},
      {"a score", [](auto board, auto) { Player(board, 3)->Set("score", 0); },
       "seat 3 (uid 20) score: board 0 server -2"},
      {"a seat missing", [](auto board, auto) { Array(board, "players")->pop_back(); }, "seats: board 3 server 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Both sides are parsed afresh for each case, because a fault changes them in place and would
    // otherwise carry over into the next case.
    const JsonObjectPtr board = ParseJsonObject(kBoard);
    const JsonObjectPtr view = ParseJsonObject(kView);
    c.apply(board, view);
    const std::vector<std::string> differences = test::CompareBoard(board, view);
    ASSERT_FALSE(differences.empty());
    // One fault may bring others with it, as rotated seats put every player in the wrong place, so
    // the expected line only has to be among the differences.
    EXPECT_NE(std::find(differences.begin(), differences.end(), c.difference), differences.end())
        << ::testing::PrintToString(differences);
  }
}

TEST(BoardCompareTest, NoBoardOrAViewWithoutTheUsersSeatIsADifference) {
  EXPECT_EQ(test::CompareBoard(nullptr, ParseJsonObject(kView)),
            std::vector<std::string>{"no board or no server view"});
  const JsonObjectPtr seatless = ParseJsonObject(kView);
  // With no seat for the viewer there is nothing to rotate the board by, so this must be the only
  // difference reported.
  seatless->Set("seat", -1);
  EXPECT_EQ(test::CompareBoard(ParseJsonObject(kBoard), seatless),
            std::vector<std::string>{"the server view has no seat for the user"});
}

}  // namespace
}  // namespace qemo
