// The store of the mahjong table scene (the table stores' base: "players…" paths on
// "board.players…", registrations held until the board answers). It answers the ready,
// leave and invite buttons; the keys below are the mahjong table's own.
// Main thread only.
#pragma once

#include "board/table_data.h"

namespace qemo::mahjong {

class GameTableData : public TableData {
 public:
  static constexpr const char* ON_RESET_TABLE = "OnResetTable";
  static constexpr const char* ON_SET_PLAYER_INFO = "OnSetPlayerInfo";
  static constexpr const char* ON_SEND_CARDS_FINISHED = "OnSendCardsFinished";
  static constexpr const char* WIN_PROMPT = "WinPrompt";
  static constexpr const char* ON_SET_INVITE_BUTTON = "OnSetInviteButton";

  GameTableData();
  ~GameTableData() override;
};

}  // namespace qemo::mahjong
