#include "poker/shuiyu/register_poker_shuiyu_types.h"

#include "board/register_board_types.h"
#include "engine/audio/register_engine_audio_types.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "poker/shuiyu/poker_creater.h"
#include "poker/shuiyu/poker_view.h"
#include "poker/shuiyu/sy_player.h"
#include "poker/shuiyu/sy_table_data.h"
#include "poker/shuiyu/sy_table_view.h"
#include "poker/shuiyu/ui_sy_game_state_effects_controller.h"
#include "ui/binding/store/register_ui_binding_store_types.h"

namespace qemo::poker {

void RegisterPokerShuiyuTypes() {
  RegisterBoardTypes();
  RegisterUIBindingStoreTypes();
  engine::RegisterEngineWidgetsTypes();
  engine::RegisterEngineAudioTypes();
  ENGINE_CLASS(SyTableData, TableData, "Qemo.SyTableData");
  ENGINE_CLASS(PokerView, engine::Component, "Qemo.PokerView");
  ENGINE_CLASS(PokerCreater, engine::Component, "Qemo.PokerCreater");
  ENGINE_CLASS(SyPlayer, engine::Component, "Qemo.SyPlayer");
  ENGINE_CLASS(SyTableView, engine::Component, "Qemo.SyTableView");
  ENGINE_CLASS(UISyGameStateEffectsController, engine::Component, "Qemo.UISyGameStateEffectsController");
}

}  // namespace qemo::poker
