// A recorded mahjong round as the server would push it to the viewing player (uid 9):
// one initial message of a four-seat table and about 150 table updates (draws, discards,
// the odd pung and kong, decisions, and the round's result), as JSON texts. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qemo::bench {

// Builds a round as JSON texts by plain string concatenation, from a generator with a fixed seed,
// so equal arguments give equal texts. It runs in one pass: the opening state, then draws and
// discards alternating round the seats, then the result. Each message advances one shared counter,
// from which turns, tiles left and move timestamps derive, so messages must be made in order on
// one object. Until the result, other seats' hands and draws are written as 0.
class BoardRound {
 public:
  // Must be one of kUids, or no seat is dealt open and no decisions are sent. Initial and Result
  // also spell out 9 as owner and winner.
  static constexpr int kUser = 9;
  static constexpr int kUids[4] = {7, 3, 9, 5};  // the server's seat order

  static std::vector<std::string> Make(int updates = 150) {
    BoardRound round;
    std::vector<std::string> messages{round.Initial()};
    // One update is left for the result: 150 updates make 149 moves, and 151 messages with the
    // initial one.
    for (int i = 0; i < updates - 1; ++i) messages.push_back(round.Move(i));
    messages.push_back(round.Result());
    return messages;
  }

 private:
  uint32_t Next() {
    // Unsigned overflow wraps, which the generator relies on. The shift keeps the upper 31 bits,
    // since the low ones repeat in short cycles.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Suit, face and copy: 111 to 394.
  int Tile() {
    const int suit = static_cast<int>(Next() % 3 + 1);
    const int face = static_cast<int>(Next() % 9 + 1);
    return suit * 100 + face * 10 + static_cast<int>(Next() % 4 + 1);
  }
  std::string Tiles(int count, bool hidden) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(hidden ? 0 : Tile());
    return text + "]";
  }
  std::string Counts() {
    ++count_;
    std::string text = R"("pushCounts":[)";
    for (int s = 0; s < 4; ++s) {
      // In the first message uids 7 and 9 get 1, uid 3 gets 101 and uid 5 gets 301, each with
      // "last" one lower.
      const int current = kUids[s] == kUser ? count_ : count_ + 100 * s;
      text += (s ? "," : "") + std::string(R"({"uid":)") + std::to_string(kUids[s]) + R"(,"current":)" +
              std::to_string(current) + R"(,"last":)" + std::to_string(current - 1) + "}";
    }
    return text + "]";
  }
  std::string Controls(int playing) {
    return R"("controls":{"playingState":30,"turn":)" + std::to_string(count_) + R"(,"playingTimeLeft":15,"tails":)" +
           std::to_string(tails_) + R"(,"cardsLeft":)" + std::to_string(83 - count_ / 2) + R"(,"playingUid":)" +
           std::to_string(playing) + "}";
  }

  std::string Initial() {
    std::string seats = R"("seats":[)";
    std::string players = R"("players":[)";
    for (int s = 0; s < 4; ++s) {
      const std::string uid = std::to_string(kUids[s]);
      seats += (s ? "," : "") + std::string(R"({"id":)") + std::to_string(s + 1) + R"(,"uid":)" + uid +
               R"(,"nickname":"player )" + uid + R"(","avatar":"http://img.example/)" + uid +
               R"(.png","sex":1,"ip":"10.0.0.)" + uid + R"(","coins":12000})";
      players += (s ? "," : "") + std::string(R"({"uid":)") + uid + R"(,"ready":true,"status":{"takenOver":false},"values":[37,5],"cards":)" +
                 Tiles(13, kUids[s] != kUser) + R"(,"fixedCardGroups":[],"playedCards":[]})";
    }
    return std::string(R"({"init":true,"id":"room-4711",)") + Counts() + "," + seats + "]," + players +
           R"(],"commons":{"round":3,"maxRound":8,"time":"1703980800000","maxCards":136,"recordId":"rec-1","ownerUid":9,"dealerUid":7,"dices":[3,5],"lastCards":[]},)" +
           R"("config":{"type":"room","strData":[{"key":"gameType","values":["lindar"]}],"intData":[{"key":"maxPlayers","values":[4]},{"key":"roomType","values":[1]},{"key":"rounds","values":[8]}]},)" +
           Controls(7) + R"(,"timestamp":1703980800123})";
  }

  // A draw by the seat in turn, then its discard in the next message; now and then a
  // pung of that discard by the next seat, or a kong from the tail.
  std::string Move(int i) {
    // Each seat has two messages in a row: i = 4 and 5 belong to uid 9, and i = 8 returns to uid
    // 7.
    const int seat = (i / 2) % 4;
    const int uid = kUids[seat];
    const bool mine = uid == kUser;
    std::string body;
    if (i % 2 == 0) {
      // Among even i this falls on 0, 74 and 148 in the default round; the kong shows only in
      // "tails".
      const bool kong = i % 37 == 0;
      if (kong) ++tails_;
      body = R"("players":[{"uid":)" + std::to_string(uid) + R"(,"drawingCards":)" + Tiles(1, !mine) + "}]";
      // Counts() has not yet run for this message, so count_ + 1 is the viewer's count that it
      // will write.
      if (mine) body += R"(,"decisions":[{"id":)" + std::to_string(i) + R"(,"type":2,"turn":)" + std::to_string(count_ + 1) + "}]";
    } else {
      // Kept so that a pung below names the same tile; a second Tile() call would draw another.
      last_ = Tile();
      body = R"("players":[{"uid":)" + std::to_string(uid) + R"(,"lastCards":[)" + std::to_string(last_) + "]}";
      if (i % 23 == 0) {
        // At i = 23 uid 5 discards and uid 7 takes. The taker is also the next to draw, so the
        // turn order holds.
        const int taker = kUids[(seat + 1) % 4];
        body += R"(,{"uid":)" + std::to_string(taker) + R"(,"fixedCardGroups":[{"id":)" + std::to_string(i) +
                R"(,"type":201,"card":)" + std::to_string(last_) + R"(,"cards":[)" + std::to_string(last_) + ",0,0" +
                R"(],"senderUid":)" + std::to_string(uid) + "}]}";
      }
      body += "]";
    }
    return "{" + Counts() + "," + body + "," + Controls(uid) + R"(,"timestamp":)" + std::to_string(1703980800123 + count_ * 900) + "}";
  }

  std::string Result() {
    std::string results = R"("finished":{"type":2,"winners":[9],"results":[)";
    for (int s = 0; s < 4; ++s) {
      // The first scores sum to zero, 6 against three times -2, and all four hands are now open.
      results += (s ? "," : "") + std::string(R"({"uid":)") + std::to_string(kUids[s]) + R"(,"scores":[)" +
                 std::to_string(kUids[s] == kUser ? 6 : -2) + "," + std::to_string(kUids[s] == kUser ? 26 : 8) +
                 R"(],"fixedCardGroups":[{"type":0,"cards":)" + Tiles(13, false) + R"(}],"bonuses":[1,2]})";
    }
    return "{" + Counts() + "," + results + "]}," + R"("controls":{"playingState":40,"playingUid":0}})";
  }

  uint64_t state_ = 0x5eed;
  int count_ = 0;
  int tails_ = 0;
  int last_ = 0;
};

}  // namespace qemo::bench
