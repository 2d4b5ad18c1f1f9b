/*
 * Brings the class registrations of all the client's libraries together behind one call. Each
 * library has its own function, and these run in a fixed order: the engine's first, then the
 * store, patches, services and network, then windows and bindings, and the lobby and the games
 * after them. The launch classes have no such function and are registered directly at the end.
 */
#include "launch/register_client_types.h"

#include "board/register_board_types.h"
#include "chat/register_chat_types.h"
#include "content/register_content_types.h"
#include "engine/render/register_engine_render_types.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "launch/app.h"
#include "launch/init.h"
#include "launch/loading_scene.h"
#include "launch/main.h"
#include "launch/ui_version_code_setter.h"
#include "lobby/services/register_lobby_services_types.h"
#include "lobby/windows/register_lobby_windows_types.h"
#include "mahjong/hud/register_mahjong_hud_types.h"
#include "mahjong/table/register_mahjong_table_types.h"
#include "net/commands/register_net_commands_types.h"
#include "net/session/register_net_session_types.h"
#include "patch/register_patch_types.h"
#include "poker/niuniu/register_poker_niuniu_types.h"
#include "poker/shuiyu/register_poker_shuiyu_types.h"
#ifndef QEMO_RELEASE
#include "devtools/register_devtools_types.h"
#endif
#include "services/register_services_types.h"
#include "store/register_store_types.h"
#include "table_windows/register_table_windows_types.h"
#include "ui/binding/list/register_ui_binding_list_types.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/binding/tree/register_ui_binding_tree_types.h"
#include "ui/windows/adaptation/register_ui_windows_adaptation_types.h"
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"
#include "ui/windows/limit/register_ui_windows_limit_types.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"
#include "ui/windows/particles/register_ui_windows_particles_types.h"

namespace qemo {

void RegisterClientTypes() {
  // A new library needs both its include above and its call here; without the call, its classes
  // cannot be found by name through this function.
  engine::RegisterEngineRenderTypes();
  engine::RegisterEngineWidgetsTypes();
  RegisterStoreTypes();
  RegisterPatchTypes();
  RegisterServicesTypes();
  RegisterContentTypes();
  RegisterNetSessionTypes();
  RegisterNetCommandsTypes();
  RegisterUIWindowsControllerTypes();
  RegisterUIWindowsNoticesTypes();
  RegisterUIWindowsLimitTypes();
  RegisterUIWindowsBehavioursTypes();
  RegisterUIWindowsAdaptationTypes();
  RegisterUIWindowsParticlesTypes();
  RegisterUIBindingTreeTypes();
  RegisterUIBindingListTypes();
  RegisterUIBindingStoreTypes();
  RegisterBoardTypes();
  RegisterTableWindowsTypes();
  RegisterLobbyServicesTypes();
  RegisterChatTypes();
  RegisterLobbyWindowsTypes();
  // The game libraries declare their functions in namespaces nested in qemo, hence the qualified
  // calls.
  mahjong::RegisterMahjongTableTypes();
  mahjong::RegisterMahjongHudTypes();
  poker::RegisterPokerShuiyuTypes();
  poker::RegisterPokerNiuniuTypes();
#ifndef QEMO_RELEASE
  // The developers' test components take no part in the game: a release build has none.
  devtools::RegisterDevtoolsTypes();
#endif
  // Each entry gives the C++ class, its base class and the full name as text. The name is not
  // derived from the C++ one: the namespace is qemo, yet the class Init is registered as
  // "Qemo.Init". Renaming a class therefore leaves its registered name alone, while changing the
  // text breaks whatever data uses the old name.
  ENGINE_CLASS(App, engine::Component, "Qemo.App");
  ENGINE_CLASS(Init, engine::Component, "Qemo.Init");
  ENGINE_CLASS(LoadingScene, engine::Component, "Qemo.LoadingScene");
  ENGINE_CLASS(Main, engine::Component, "Qemo.Main");
  ENGINE_CLASS(UIVersionCodeSetter, engine::Component, "Qemo.UIVersionCodeSetter");
}

}  // namespace qemo
