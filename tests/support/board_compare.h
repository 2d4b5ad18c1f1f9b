// Compares the client's "board" subtree with the game server's own view of that user's
// table (testserver's control "tableView"), on what the client can know: its own hand
// exactly, and for every seat the player, the melds (kind, claimed tile, tiles, and the
// seat they were claimed from), the discards in order and the score. The board puts the
// viewer at index 0; the server's seat s shows at index (s - viewer's seat) mod seats.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"

namespace qemo::test {

namespace board_compare_detail {

inline int64_t Int(const JsonValue* value) {
  return value && value->IsNumber() ? static_cast<int64_t>(value->NumberAsDouble()) : 0;
}
inline int64_t Int(const JsonObjectPtr& object, const char* key) { return object ? Int(object->Find(key)) : 0; }

// The numbers of an array member; null, absent or no array is the empty list.
inline std::vector<int64_t> Ints(const JsonObjectPtr& object, const char* key) {
  std::vector<int64_t> out;
  const JsonArrayPtr array = object ? JsonUtil::GetArray(object, key) : nullptr;
  if (array) {
    for (const JsonValue& v : *array) out.push_back(Int(&v));
  }
  return out;
}

inline std::string Text(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

inline std::vector<JsonObjectPtr> Objects(const JsonObjectPtr& object, const char* key) {
  std::vector<JsonObjectPtr> out;
  const JsonArrayPtr array = object ? JsonUtil::GetArray(object, key) : nullptr;
  if (array) {
    for (const JsonValue& v : *array) out.push_back(v.Object());
  }
  return out;
}

}  // namespace board_compare_detail

// Every difference as one line ("seat 2 (uid 7) discards: board [..] server [..]"); none
// when the board holds what the server holds. `board` is the "board" object, `view` the
// answer's "view" ({seat, hand, seats: [{uid, melds, discards, score}]}).
inline std::vector<std::string> CompareBoard(const JsonObjectPtr& board, const JsonObjectPtr& view) {
  using namespace board_compare_detail;
  std::vector<std::string> differences;
  if (!board || !view) return {"no board or no server view"};
  const std::vector<JsonObjectPtr> players = Objects(board, "players");
  const std::vector<JsonObjectPtr> seats = Objects(view, "seats");
  const int64_t n = static_cast<int64_t>(seats.size());
  const int64_t me = Int(view, "seat");
  if (n == 0 || me < 0 || me >= n) return {"the server view has no seat for the user"};
  if (static_cast<int64_t>(players.size()) != n) {
    differences.push_back("seats: board " + std::to_string(players.size()) + " server " + std::to_string(n));
    return differences;
  }
  const auto indexOf = [&](int64_t seat) { return ((seat - me) % n + n) % n; };
  const auto seatOfUid = [&](int64_t uid) -> int64_t {
    for (int64_t s = 0; s < n; ++s) {
      if (seats[s] && Int(seats[s], "uid") == uid) return s;
    }
    return -1;
  };

  std::vector<int64_t> hand = Ints(players[0], "cards");
  std::sort(hand.begin(), hand.end());
  std::vector<int64_t> serverHand = Ints(view, "hand");
  std::sort(serverHand.begin(), serverHand.end());
  if (hand != serverHand) differences.push_back("hand: board " + Text(hand) + " server " + Text(serverHand));

  for (int64_t s = 0; s < n; ++s) {
    const JsonObjectPtr& seat = seats[s];
    const JsonObjectPtr& player = players[indexOf(s)];
    const int64_t uid = Int(seat, "uid");
    const std::string name = "seat " + std::to_string(indexOf(s)) + " (uid " + std::to_string(uid) + ")";
    if (Int(player, "uid") != uid) {
      differences.push_back(name + ": board shows uid " + std::to_string(Int(player, "uid")));
      continue;
    }
    const std::vector<JsonObjectPtr> melds = Objects(player, "melds");
    const std::vector<JsonObjectPtr> serverMelds = Objects(seat, "melds");
    if (melds.size() != serverMelds.size()) {
      differences.push_back(name + " melds: board " + std::to_string(melds.size()) + " server " +
                            std::to_string(serverMelds.size()));
    } else {
      for (size_t m = 0; m < melds.size(); ++m) {
        const JsonObjectPtr& a = melds[m];
        const JsonObjectPtr& b = serverMelds[m];
        const std::string what = name + " meld " + std::to_string(m);
        if (Int(a, "type") != Int(b, "type") || Int(a, "card") != Int(b, "card") ||
            Ints(a, "cards") != Ints(b, "cards")) {
          differences.push_back(what + ": board " + std::to_string(Int(a, "type")) + " " +
                                std::to_string(Int(a, "card")) + " " + Text(Ints(a, "cards")) + " server " +
                                std::to_string(Int(b, "type")) + " " + std::to_string(Int(b, "card")) + " " +
                                Text(Ints(b, "cards")));
        }
        // The seat a tile was claimed from, as the board counts seats.
        if (b && b->Find("senderUid")) {
          const int64_t from = seatOfUid(Int(b, "senderUid"));
          const int64_t expected = from < 0 ? -1 : indexOf(from);
          const JsonValue* origin = a ? a->Find("originIndex") : nullptr;
          if (!origin || Int(origin) != expected) {
            differences.push_back(what + " from: board " + (origin ? std::to_string(Int(origin)) : "none") +
                                  " server " + std::to_string(expected));
          }
        }
      }
    }
    const std::vector<int64_t> discards = Ints(player, "discards");
    const std::vector<int64_t> serverDiscards = Ints(seat, "discards");
    if (discards != serverDiscards) {
      differences.push_back(name + " discards: board " + Text(discards) + " server " + Text(serverDiscards));
    }
    if (Int(player, "score") != Int(seat, "score")) {
      differences.push_back(name + " score: board " + std::to_string(Int(player, "score")) + " server " +
                            std::to_string(Int(seat, "score")));
    }
  }
  return differences;
}

}  // namespace qemo::test
