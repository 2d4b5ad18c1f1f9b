/*
 * Registers the Niu Niu table store as a TableData, once the poker/shuiyu types are registered.
 */
#include "poker/niuniu/register_poker_niuniu_types.h"

#include "engine/runtime/class_registry.h"
#include "poker/niuniu/nn_game_table_data.h"
#include "poker/shuiyu/register_poker_shuiyu_types.h"

namespace qemo::poker {

void RegisterPokerNiuniuTypes() {
  RegisterPokerShuiyuTypes();
  ENGINE_CLASS(NnGameTableData, TableData, "Qemo.NnGameTableData");
}

}  // namespace qemo::poker
