#include "chat/register_chat_types.h"

#include "chat/sound_switch.h"
#include "chat/ui_chat_bubble.h"
#include "chat/ui_chat_button.h"
#include "chat/ui_chat_window.h"
#include "chat/ui_play_sound_on_click.h"
#include "chat/ui_play_sound_on_enable.h"
#include "chat/ui_setting_window.h"
#include "engine/audio/register_engine_audio_types.h"
#include "engine/runtime/class_registry.h"
#include "lobby/services/register_lobby_services_types.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace qemo {

void RegisterChatTypes() {
  engine::RegisterEngineAudioTypes();
  RegisterLobbyServicesTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIWindowsControllerTypes();
  ENGINE_CLASS(SoundSwitch, engine::Component, "Qemo.SoundSwitch");
  ENGINE_CLASS(UIChatBubble, engine::Component, "Qemo.UIChatBubble");
  ENGINE_CLASS(UIChatButton, engine::Component, "Qemo.UIChatButton");
  ENGINE_CLASS(UIChatWindow, engine::Component, "Qemo.UIChatWindow");
  ENGINE_CLASS(UIPlaySoundOnClick, engine::Component, "Qemo.UIPlaySoundOnClick");
  ENGINE_CLASS(UIPlaySoundOnEnable, engine::Component, "Qemo.UIPlaySoundOnEnable");
  ENGINE_CLASS(UISettingWindow, engine::Component, "Qemo.UISettingWindow");
}

}  // namespace qemo
