/*
 * Registers the notice components, such as toasts, masks and the scrolling marquee, with the
 * engine's class registry in a single call.
 */
#include "ui/windows/notices/register_ui_windows_notices_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "net/commands/register_net_commands_types.h"
#include "ui/windows/notices/ui_broad_cast_id_setter.h"
#include "ui/windows/notices/ui_game_toast.h"
#include "ui/windows/notices/ui_game_toast_controller.h"
#include "ui/windows/notices/ui_mask.h"
#include "ui/windows/notices/ui_mask_controller.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"
#include "ui/windows/notices/ui_show_mask_button.h"

namespace qemo {

void RegisterUIWindowsNoticesTypes() {
  // The net command and engine widget types go first, ahead of the components that use them: a
  // toast's Content field, for one, refers to a label widget.
  RegisterNetCommandsTypes();
  engine::RegisterEngineWidgetsTypes();
  // The base class and the registered name are given separately from the C++ class, so renaming
  // the class leaves the registered name as it was.
  ENGINE_CLASS(UIBroadCastIdSetter, engine::Component, "Qemo.UIBroadCastIdSetter");
  ENGINE_CLASS(UIGameToast, engine::Component, "Qemo.UIGameToast");
  ENGINE_CLASS(UIGameToastController, engine::Component, "Qemo.UIGameToastController");
  ENGINE_CLASS(UIMask, engine::Component, "Qemo.UIMask");
  ENGINE_CLASS(UIMaskController, engine::Component, "Qemo.UIMaskController");
  ENGINE_CLASS(UIScrollMessageController, engine::Component, "Qemo.UIScrollMessageController");
  ENGINE_CLASS(UIShowMaskButton, engine::Component, "Qemo.UIShowMaskButton");
}

}  // namespace qemo
