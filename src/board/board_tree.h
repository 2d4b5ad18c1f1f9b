// The "board" subtree of the root store, as the board's parts read and write it. The
// board's store owns no key, so every "board" path is the root's and the tree reads and
// writes the root directly. A write of what is already stored is left out (see
// BoardRead::Same): it would announce nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace qemo {

class BoardTree {
 public:
  // ---- The step engine's fields.
  static int32_t StepIndex();
  static void SetStepIndex(int32_t value);
  static int32_t StepCount();
  static void SetStepCount(int32_t value);
  static int32_t PushCount();
  static void SetPushCount(int32_t value);
  static bool IsReplay();
  static void SetIsReplay(bool value);
  static int32_t TargetUid();
  static void SetTargetUid(int32_t value);
  static std::string Id();
  static void SetId(const std::optional<std::string>& value);
  // A step of the current sequence has been applied.
  static bool Active();

  // ---- The table.
  static JsonObjectPtr Board();
  static double Timestamp();
  static int32_t Round();
  static int32_t State();
  static int32_t Turn();
  static int32_t Remain();
  static int32_t Tails();
  static double Countdown();
  // Stores 0 for a negative value.
  static void SetCountdown(double value);
  static JsonObjectPtr Voting();
  static std::string VotingId();
  static int32_t VotingState();

  // ---- Seats.
  static JsonArrayPtr Players();
  static int32_t SeatCount();
  static JsonArrayPtr MyDeclarations();
  static JsonArrayPtr MyCards();
  // The first seat whose "isBanker" is true; null when none is.
  static JsonObjectPtr Banker();
  // The seat with the seat object's "id"; -1 when none.
  static int32_t GetIndexWithSeat(const JsonObjectPtr& seat);
  // The seat of the user; -1 for uid 0 or a user at no seat.
  static int32_t GetIndexWithUid(int32_t uid);
  // "board.players[index]".
  static std::string SeatPath(int32_t index);

  // ---- Writes.
  // "board." + key.
  static void Set(const std::string& key, JsonValue value);
  // The key of one seat; nothing for a negative index (a user at no seat).
  static void PlayerSet(int32_t index, const std::string& key, JsonValue value);
  // The key of every seat, value by seat index, in one write.
  static void PlayersSet(const std::string& key, const std::function<JsonValue(int32_t index)>& valueOf);
};

}  // namespace qemo
