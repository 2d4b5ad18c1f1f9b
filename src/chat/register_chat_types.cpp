/*
 * Registers the chat components with the engine's class registry and the emoji button logic with
 * the separate logic class list. One function does it all: it first runs the register functions of
 * the audio, render, lobby service and UI modules, then adds the chat classes.
 */
#include "chat/register_chat_types.h"

#include "chat/sound_switch.h"
#include "chat/ui_chat_bubble.h"
#include "chat/ui_chat_button.h"
#include "chat/ui_chat_window.h"
#include "chat/ui_emoji_button_logic.h"
#include "chat/ui_emoji_controller.h"
#include "chat/ui_emoji_window.h"
#include "chat/ui_open_emoji_window_button.h"
#include "chat/ui_play_sound_on_click.h"
#include "chat/ui_play_sound_on_enable.h"
#include "chat/ui_setting_window.h"
#include "chat/ui_speak_button.h"
#include "engine/audio/register_engine_audio_types.h"
#include "engine/render/register_engine_render_types.h"
#include "engine/runtime/class_registry.h"
#include "lobby/services/register_lobby_services_types.h"
#include "patch/logic_class.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/binding/tree/register_ui_binding_tree_types.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace qemo {

void RegisterChatTypes() {
  // These modules are registered here so that a caller of this function need not register them
  // itself first.
  engine::RegisterEngineAudioTypes();
  engine::RegisterEngineRenderTypes();
  RegisterLobbyServicesTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIBindingTreeTypes();
  RegisterUIWindowsControllerTypes();
  // The string is the name the class is registered under and is written apart from the C++ name,
  // so a rename in C++ does not change it by itself. A new chat component needs its own line here.
  ENGINE_CLASS(SoundSwitch, engine::Component, "Qemo.SoundSwitch");
  ENGINE_CLASS(UIChatBubble, engine::Component, "Qemo.UIChatBubble");
  ENGINE_CLASS(UIChatButton, engine::Component, "Qemo.UIChatButton");
  ENGINE_CLASS(UIChatWindow, engine::Component, "Qemo.UIChatWindow");
  ENGINE_CLASS(UIEmojiController, engine::Component, "Qemo.UIEmojiController");
  ENGINE_CLASS(UIEmojiWindow, engine::Component, "Qemo.UIEmojiWindow");
  ENGINE_CLASS(UIOpenEmojiWindowButton, engine::Component, "Qemo.UIOpenEmojiWindowButton");
  ENGINE_CLASS(UIPlaySoundOnClick, engine::Component, "Qemo.UIPlaySoundOnClick");
  ENGINE_CLASS(UIPlaySoundOnEnable, engine::Component, "Qemo.UIPlaySoundOnEnable");
  ENGINE_CLASS(UISettingWindow, engine::Component, "Qemo.UISettingWindow");
  ENGINE_CLASS(UISpeakButton, engine::Component, "Qemo.UISpeakButton");
  // Logic classes are found by name; the list may be called again.
  if (!LogicClasses::Find(UIEmojiButtonLogic::CLASS_NAME)) {
    LogicClasses::Register<UIEmojiButtonLogic>(UIEmojiButtonLogic::CLASS_NAME);
  }
}

}  // namespace qemo
