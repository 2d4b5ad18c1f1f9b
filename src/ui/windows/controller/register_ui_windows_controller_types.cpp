/*
 * Enters the window controller components in the engine's class registry, once the types of two
 * other modules have been entered. Registration happens when this function is called, unlike
 * UIMyScrollView, which registers at namespace scope beside its own code.
 */
#include "ui/windows/controller/register_ui_windows_controller_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "net/commands/register_net_commands_types.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_message_box_button.h"
#include "ui/windows/controller/ui_open_window_button.h"
#include "ui/windows/controller/ui_open_window_button_for_app_store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

void RegisterUIWindowsControllerTypes() {
  // Both calls come first, so the net command and widget types are already registered when the
  // classes below are added.
  RegisterNetCommandsTypes();
  engine::RegisterEngineWidgetsTypes();
  // The string is the name the type is registered under, separate from the C++ name; data that
  // refers to a type by this string stops matching if it changes.
  ENGINE_CLASS(UIGameEventListenerAcrossScenes, engine::Component, "Qemo.UIGameEventListenerAcrossScenes");
  ENGINE_CLASS(UIMessageBox, engine::Component, "Qemo.UIMessageBox");
  ENGINE_CLASS(UIMessageBoxButton, engine::Component, "Qemo.UIMessageBoxButton");
  ENGINE_CLASS(UIOpenWindowButton, engine::Component, "Qemo.UIOpenWindowButton");
  ENGINE_CLASS(UIOpenWindowButtonForAppStore, engine::Component, "Qemo.UIOpenWindowButtonForAppStore");
  ENGINE_CLASS(UIWindow, engine::Component, "Qemo.UIWindow");
  ENGINE_CLASS(UIWindowController, engine::Component, "Qemo.UIWindowController");
}

}  // namespace qemo
