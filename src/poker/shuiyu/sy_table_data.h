// The store of the Shui Yu table scene's scope (the table stores' base: "players…" paths on
// "board.players…", registrations held until the board answers). It answers the table
// buttons: ready, rematch, leave, invite, start, and the banker scramble pair.
// Main thread only.
#pragma once

#include "board/table_data.h"

namespace qemo::poker {

class SyTableData : public TableData {
 public:
  static constexpr const char* ON_CLICK_REMATCH = "OnClickRematch";
  static constexpr const char* SCRAMBLE_BANKER = "ScrambleBanker";
  static constexpr const char* DONT_SCRAMBLE_BANKER = "DontScrambleBanker";
  // The "status" of "board.scramble.banker".
  static constexpr int32_t SCRAMBLE = 1;
  static constexpr int32_t DONT_SCRAMBLE = 2;

  SyTableData();
  ~SyTableData() override;

 private:
  void OnClickRematch(Store* sender, ObserverCallbackEventArgs& args);
  // {"status": 1 or 2, "round": "board.round"} to "board.scramble.banker".
  void ScrambleBanker(Store* sender, ObserverCallbackEventArgs& args);
  void DontScrambleBanker(Store* sender, ObserverCallbackEventArgs& args);
  void SendScramble(int32_t status);
};

}  // namespace qemo::poker
