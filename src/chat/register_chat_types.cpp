#include "chat/register_chat_types.h"

#include "chat/ui_speak_button.h"
#include "engine/runtime/class_registry.h"
#include "lobby/services/register_lobby_services_types.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace qemo {

void RegisterChatTypes() {
  RegisterLobbyServicesTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIWindowsControllerTypes();
  ENGINE_CLASS(UISpeakButton, engine::Component, "Qemo.UISpeakButton");
}

}  // namespace qemo
