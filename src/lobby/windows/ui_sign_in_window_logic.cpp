/*
 * Sends the daily sign-in and turns its answer into new data for the window. HandleData stores a
 * copy of the window's data and starts the request; SignCallBack later edits that copy and sends
 * it to the target object. Both share _data and _target, while alive_ tells the request's callback
 * whether the object still exists.
 */
#include "lobby/windows/ui_sign_in_window_logic.h"

#include <cstdint>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS UISignInWindowLogic

namespace qemo {

void UISignInWindowLogic::Bind(LogicBinder<UISignInWindowLogic>& c) {
  c.Method("InitSceneObject", &UISignInWindowLogic::InitSceneObject)
      .Method("HandleData", &UISignInWindowLogic::HandleData)
      .Method("OnDestroy", &UISignInWindowLogic::OnDestroy);
}

void UISignInWindowLogic::InitSceneObject(engine::GameObject* object) {
  PATCHABLE_VOID(InitSceneObject, object);
  _target = object;
}

JsonValue UISignInWindowLogic::HandleData(std::string sendName, JsonObjectPtr data, std::string key) {
  PATCHABLE(HandleData, sendName, data, key);
  engine::Log::Info("RequestSignIn.....");
  // Copied before the key is checked, so every action refreshes the copy that a pending answer
  // will edit.
  _data = JsonUtil::Copy(data);
  if (key != SIGN_IN_KEY) return JsonValue();
  if (!_target) {
    engine::Runtime* runtime = engine::Runtime::Current();
    engine::GameObject* found = runtime ? runtime->Find(WINDOW_PATH) : nullptr;
    if (!found && runtime) found = runtime->Find(LOBBY_WINDOW_PATH);
    _target = found;
  }
  // A missing target is only logged: the sign-in still goes out, and SignCallBack checks the
  // target again.
  if (!_target) engine::Log::Error("Target Window is null!");
  std::weak_ptr<bool> alive = alive_;
  NetworkController::Instance()->Request(
      UIRoomCardLobby::SIGN_IN_ROUTE,
      [this, alive](const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
        if (!alive.expired()) {
          SignCallBack(request, answer);
        } else {
          // The window is gone: the state still counts.
          UIRoomCardLobby::UpdateSignState(answer);
        }
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
  return JsonValue();
}

void UISignInWindowLogic::SignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(SignCallBack, request, answer);
  if (!_data) _data = MakeObject();
  if (UIRoomCardLobby::UpdateSignState(answer)) {
    const JsonObjectPtr signInfo = JsonUtil::GetObject(answer, "signInfo");
    _data->Set("signInfo", signInfo);
    const int64_t signCount = JsonUtil::Get<int64_t>(signInfo, "signCount");
    if (const JsonArrayPtr list = JsonUtil::GetArray(JsonUtil::GetObject(_data, "conf"), "signConfig")) {
      int64_t index = 0;
      for (const JsonValue& item : *list) {
        if (const JsonObjectPtr entry = item.Object()) {
          // With signCount 3, entries 0 to 2 get state 1 and the rest 0.
          entry->Set("state", index < signCount ? 1 : 0);
          entry->Set("mark", !UIRoomCardLobby::IsSigned);
        }
        // Counted for non-object entries too, so that each entry's index stays its position in the
        // list.
        ++index;
      }
    }
  } else {
    engine::Log::Error("SignInfo is null!!");
  }
  engine::GameObject* target = _target.Get();
  if (!target) {
    engine::Log::Error("Target Window is null!");
    return;
  }
  engine::SendMessage(target, "SetWindowData", JsonValue(_data), false);
}

void UISignInWindowLogic::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  UIRoomCardLobby::PopActivitiesWindow();
}

}  // namespace qemo
