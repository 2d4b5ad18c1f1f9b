// A four-seat table on the board: the server's seat order is uids 7, 3, 9, 5, so the
// viewing player 9 sits at seat 0 and the others follow as 5, 7, 3.
#pragma once

#include <string>

#include "core/json.h"

#include "board/board_fixture.h"

namespace qemo::test {

class BoardTableTest : public BoardTest {
 protected:
  static constexpr const char* SEATS =
      R"("seats": [{"id": 1, "uid": 7, "avatar": "a7", "nickname": "n7"}, {"id": 2, "uid": 3},
                   {"id": 3, "uid": 9, "avatar": "a9"}, {"id": 4, "uid": 5}])";
  static constexpr const char* COMMONS =
      R"("commons": {"round": 1, "maxRound": 8, "time": "t", "maxCards": 136, "recordId": "rec",
                     "ownerUid": 9, "dealerUid": 3, "dices": [2, 5]})";
  static constexpr const char* CONTROLS =
      R"("controls": {"playingState": 30, "turn": 1, "playingTimeLeft": 12, "tails": 0, "cardsLeft": 83, "playingUid": 9})";

  // The initial message (push count 1) with further members.
  void Initial(const std::string& extra = "") {
    Update(std::string(R"({"init": true, "id": "r1", )") + Counts(1, 0) + ", " + SEATS + ", " + COMMONS + ", " +
           CONTROLS + (extra.empty() ? "" : ", " + extra) + "}");
    next = 2;
  }
  // The next table update, chained onto the last one.
  void Later(const std::string& body) {
    Update("{" + Counts(next, next - 1) + (body.empty() ? "" : ", " + body) + "}");
    ++next;
  }
  std::string Seat(int index, const std::string& field) const {
    return At("board.players[" + std::to_string(index) + "]." + field);
  }
  // The number of melds at the seat in the board's own player list; a seat or meld list
  // that is not there fails the test.
  size_t MeldCount(size_t index) const {
    const JsonArrayPtr players = board->Players();
    const JsonObject* player = players && index < players->size() ? (*players)[index].ObjectRaw() : nullptr;
    const JsonValue* melds = player ? player->Find("melds") : nullptr;
    if (!melds || !melds->ArrayRaw()) {
      ADD_FAILURE() << "no meld list at seat " << index;
      return 0;
    }
    return melds->ArrayRaw()->size();
  }

  int next = 1;
};

}  // namespace qemo::test
