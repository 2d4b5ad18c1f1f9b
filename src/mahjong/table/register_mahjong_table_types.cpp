/*
 * Registers the component classes of the mahjong table with the engine, each with its base class
 * and its "Qemo." name. A single call first runs the registration of the board, chat and UI
 * groups, then goes through the table's own classes.
 */
#include "mahjong/table/register_mahjong_table_types.h"

#include "board/register_board_types.h"
#include "chat/register_chat_types.h"
#include "engine/runtime/class_registry.h"
#include "mahjong/table/dice_controller.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/hands_model_setter.h"
#include "mahjong/table/hands_on_out_card.h"
#include "mahjong/table/mahjong_action_area.h"
#include "mahjong/table/mahjong_action_container.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/mahjong_grid.h"
#include "mahjong/table/mahjong_hand_container.h"
#include "mahjong/table/mahjong_hu_area.h"
#include "mahjong/table/mahjong_out_area.h"
#include "mahjong/table/mahjong_table_view.h"
#include "mahjong/table/mahjong_view.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_mahjong_controller.h"
#include "mahjong/table/select_object_listener.h"
#include "mahjong/table/table_scene_builder.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace qemo::mahjong {

void RegisterMahjongTableTypes() {
  // The other groups go first, so their classes are in place before the table's. Keep new table
  // classes below these calls.
  RegisterBoardTypes();
  RegisterChatTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIWindowsControllerTypes();
  ENGINE_CLASS(DiceController, engine::Component, "Qemo.DiceController");
  // One of two entries here whose base is not engine::Component. UIStoreComponent is not
  // registered in this list itself, and neither is TableData, the base of GameTableData below.
  ENGINE_CLASS(GameTableController, UIStoreComponent, "Qemo.GameTableController");
  ENGINE_CLASS(GameTableData, TableData, "Qemo.GameTableData");
  ENGINE_CLASS(HandsModelSetter, engine::Component, "Qemo.HandsModelSetter");
  ENGINE_CLASS(HandsOnOutCard, engine::Component, "Qemo.HandsOnOutCard");
  ENGINE_CLASS(MahjongActionArea, engine::Component, "Qemo.MahjongActionArea");
  ENGINE_CLASS(MahjongActionContainer, engine::Component, "Qemo.MahjongActionContainer");
  ENGINE_CLASS(MahjongCreater, engine::Component, "Qemo.MahjongCreater");
  ENGINE_CLASS(MahjongGrid, engine::Component, "Qemo.MahjongGrid");
  ENGINE_CLASS(MahjongHandContainer, engine::Component, "Qemo.MahjongHandContainer");
  ENGINE_CLASS(MahjongHuArea, engine::Component, "Qemo.MahjongHuArea");
  ENGINE_CLASS(MahjongOutArea, engine::Component, "Qemo.MahjongOutArea");
  ENGINE_CLASS(MahjongTableView, engine::Component, "Qemo.MahjongTableView");
  // The same class, base and name also stand at namespace scope in mahjong_view.cpp; a change to
  // any of them has to be made in both places.
  ENGINE_CLASS(MahjongView, engine::Component, "Qemo.MahjongView");
  ENGINE_CLASS(SelectCard, engine::Component, "Qemo.SelectCard");
  ENGINE_CLASS(SelectMahjongController, engine::Component, "Qemo.SelectMahjongController");
  ENGINE_CLASS(SelectObjectListener, engine::Component, "Qemo.SelectObjectListener");
  ENGINE_CLASS(TableSceneBuilder, engine::Component, "Qemo.TableSceneBuilder");
}

}  // namespace qemo::mahjong
