// The store of the Niu Niu table scene's scope (the table stores' base: "players…" paths
// on "board.players…", registrations held until the board answers). It answers ready,
// leave, invite and start; the Niu Niu table controller adds "OnResetTable". The Niu Niu
// table interface, which needs only "OnInited" and OnUpdated, takes it as the base.
// Main thread only.
#pragma once

#include "board/table_data.h"

namespace qemo::poker {

class NnGameTableData : public TableData {
 public:
  static constexpr const char* ON_RESET_TABLE = "OnResetTable";

  NnGameTableData();
  ~NnGameTableData() override;
};

}  // namespace qemo::poker
