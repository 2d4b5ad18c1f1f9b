// A four-seat table on the board: the server's seat order is uids 7, 3, 9, 5, so the
// viewing player 9 sits at seat 0 and the others follow as 5, 7, 3.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/board_api.h"
#include "board/board_tree.h"
#include "core/json.h"
#include "core/json_util.h"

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
    const JsonArrayPtr players = BoardTree::Players();
    const JsonObject* player = players && index < players->size() ? (*players)[index].ObjectRaw() : nullptr;
    const JsonValue* melds = player ? player->Find("melds") : nullptr;
    if (!melds || !melds->ArrayRaw()) {
      ADD_FAILURE() << "no meld list at seat " << index;
      return 0;
    }
    return melds->ArrayRaw()->size();
  }

  // The fake game server: every table action is answered with code 200, and the script
  // pushes what the action leads to.
  void Serve() {
    if (clients.empty()) return;
    auto& sent = clients.Newest().sent;
    for (; served < sent.size(); ++served) {
      // Held by value: a reaction's pushes may make the client send more.
      const std::string route = sent[served].route;
      const JsonObjectPtr message = sent[served].message;
      if (route != BoardApi::ACTION_ROUTE) continue;
      const std::string type = JsonUtil::Get<std::string>(message, "type");
      actions.push_back(type + " " + WriteJson(message->Get("action")));
      clients.Newest().Answer(served, MakeObject({{"code", 200}}));
      auto reaction = script.find(type);
      if (reaction != script.end()) reaction->second(message);
    }
  }
  // Frames of `frame` seconds, served, until the board has applied that step and no event
  // holds it.
  void RunUntilSettled(int step, int frames, double frame) {
    for (int i = 0; i < frames; ++i) {
      Serve();
      if (BoardTree::StepIndex() == step && !board->Events().StepProcessing()) return;
      runtime.Step(frame);
    }
    ADD_FAILURE() << "the board stopped at step " << BoardTree::StepIndex() << " of " << BoardTree::StepCount();
  }

  int next = 1;
  size_t served = 0;
  std::vector<std::string> actions;
  std::map<std::string, std::function<void(const JsonObjectPtr&)>> script;
};

}  // namespace qemo::test
