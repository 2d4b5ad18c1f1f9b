/*
 * Registers the table's component classes with the engine's class registry, so that an object can
 * be built from the name written in data. The registrations of the board, chat, particles, binding
 * store, widgets and audio libraries run first, and the classes of this folder follow, each with
 * its C++ base class. Keep that order when adding an entry: a class goes after the library it
 * builds on.
 */
#include "poker/shuiyu/register_poker_shuiyu_types.h"

#include "board/register_board_types.h"
#include "chat/register_chat_types.h"
#include "engine/audio/register_engine_audio_types.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "poker/shuiyu/poker_creater.h"
#include "poker/shuiyu/poker_view.h"
#include "poker/shuiyu/sy_player.h"
#include "poker/shuiyu/sy_table_controller.h"
#include "poker/shuiyu/sy_table_data.h"
#include "poker/shuiyu/sy_table_view.h"
#include "poker/shuiyu/ui_golden_coin_controller.h"
#include "poker/shuiyu/ui_sy_default_action_sender.h"
#include "poker/shuiyu/ui_sy_dialogue_button.h"
#include "poker/shuiyu/ui_sy_dialogue_button_controller.h"
#include "poker/shuiyu/ui_sy_dialogue_state_shower.h"
#include "poker/shuiyu/ui_sy_game_state_effects_controller.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/windows/particles/register_ui_windows_particles_types.h"

namespace qemo::poker {

void RegisterPokerShuiyuTypes() {
  RegisterBoardTypes();
  RegisterChatTypes();
  RegisterUIWindowsParticlesTypes();
  RegisterUIBindingStoreTypes();
  engine::RegisterEngineWidgetsTypes();
  engine::RegisterEngineAudioTypes();
  // The quoted name is what scene data and window templates look up, so it has to stay the same
  // even when the C++ class is renamed. The second argument is the direct base class and must
  // agree with the class declaration.
  ENGINE_CLASS(SyTableData, TableData, "Qemo.SyTableData");
  ENGINE_CLASS(PokerView, engine::Component, "Qemo.PokerView");
  ENGINE_CLASS(PokerCreater, engine::Component, "Qemo.PokerCreater");
  ENGINE_CLASS(SyPlayer, engine::Component, "Qemo.SyPlayer");
  ENGINE_CLASS(SyTableView, engine::Component, "Qemo.SyTableView");
  ENGINE_CLASS(SyTableController, UIStoreComponent, "Qemo.SyTableController");
  ENGINE_CLASS(UIGoldenCoinController, UIStoreComponent, "Qemo.UIGoldenCoinController");
  ENGINE_CLASS(UISyDefaultActionSender, engine::Component, "Qemo.UISyDefaultActionSender");
  ENGINE_CLASS(UISyDialogueButton, UIStoreComponent, "Qemo.UISyDialogueButton");
  ENGINE_CLASS(UISyDialogueButtonController, engine::Component, "Qemo.UISyDialogueButtonController");
  ENGINE_CLASS(UISyDialogueStateShower, engine::Component, "Qemo.UISyDialogueStateShower");
  ENGINE_CLASS(UISyGameStateEffectsController, engine::Component, "Qemo.UISyGameStateEffectsController");
}

}  // namespace qemo::poker
