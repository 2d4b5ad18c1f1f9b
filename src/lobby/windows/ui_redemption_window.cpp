/*
 * Links a captcha service and a redemption service to one window through a shared data object. The
 * constructor registers both handlers and asks for a question; OnGenerated writes the question
 * into _data and refreshes the window. HandleData sends _data when the player submits, and
 * OnRedeemed either hides the window or starts the cycle again with a new question. OnDestroy must
 * run before the object is freed, because the handlers capture this.
 */
#include "lobby/windows/ui_redemption_window.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "lobby/services/captcha_controller.h"
#include "lobby/services/redemption_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIRedemptionWindow

namespace qemo {

UIRedemptionWindow::UIRedemptionWindow() {
  PATCHABLE_VOID(UIRedemptionWindow);
  Store* root = Store::Root();
  root->Register(this, CaptchaController::GENERATED,
                 [this](Store* sender, ObserverCallbackEventArgs& e) { OnGenerated(sender, e); }, 0);
  root->Register(this, RedemptionController::REDEEMED,
                 [this](Store* sender, ObserverCallbackEventArgs& e) { OnRedeemed(sender, e); }, 0);
  // Asked last: a question raised during the call would be missed if the handlers were not
  // registered yet.
  AskQuestion();
}

// The host's teardown hook (OnDestroy) takes the handlers out before the object goes.
UIRedemptionWindow::~UIRedemptionWindow() = default;

void UIRedemptionWindow::Bind(LogicBinder<UIRedemptionWindow>& c) {
  c.Method("InitSceneObject", &UIRedemptionWindow::InitSceneObject)
      .Method("HandleData", &UIRedemptionWindow::HandleData)
      .Method("OnDestroy", &UIRedemptionWindow::OnDestroy);
}

void UIRedemptionWindow::InitSceneObject(engine::GameObject* window) {
  PATCHABLE_VOID(InitSceneObject, window);
  _window = window;
}

engine::GameObject* UIRedemptionWindow::Window() {
  PATCHABLE(Window);
  // Once the kept object is gone the handle yields null, and the paths are searched again.
  if (engine::GameObject* window = _window.Get()) return window;
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return nullptr;
  // The paths are tried in order and the first match wins; with no match the callers simply skip
  // their message.
  for (const char* path : {WINDOW_PATH, GAME_ROOT_WINDOW_PATH}) {
    if (engine::GameObject* found = runtime->Find(path)) {
      _window = found;
      return found;
    }
  }
  return nullptr;
}

// The submitted fields come from _data, not from the data argument. A key other than the two
// handled here changes nothing and just gets the data back.
JsonValue UIRedemptionWindow::HandleData(std::string sender, JsonValue data, std::string key) {
  PATCHABLE(HandleData, sender, data, key);
  if (key == SUBMIT) {
    // The request needs the member even when nothing was typed, so an untouched field goes out as
    // "".
    if (!_data->Contains("redemptionCode")) _data->Set("redemptionCode", JsonValue(""));
    Store::Root()->Do(RedemptionController::REDEEM, _data);
  } else if (key == UPDATE_QUESTION) {
    AskQuestion();
  }
  return JsonValue(_data);
}

void UIRedemptionWindow::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  Store::Root()->Unregister(this);
}

void UIRedemptionWindow::OnGenerated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGenerated, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  _data->Set("captchaId", JsonUtil::Get<JsonValue>(context, "id"));
  _data->Set("question", JsonUtil::Get<JsonValue>(context, "question"));
  // An answer typed for the previous question no longer fits, so it is emptied; the typed
  // redemption code is left alone.
  _data->Set("captchaAnswer", JsonValue(""));
  if (engine::GameObject* window = Window()) {
    engine::SendMessage(window, "SetWindowData", UIWindowController::DataOf(_data), false);
  }
}

void UIRedemptionWindow::OnRedeemed(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnRedeemed, sender, e.Context);
  if (JsonUtil::Get<bool>(e.Context.Object(), "successful")) {
    if (engine::GameObject* window = Window()) engine::SendMessage(window, "HideWindow", {}, false);
  } else {
    // The refused code stays in _data, so the player can correct it while a new question is
    // fetched.
    AskQuestion();
  }
}

void UIRedemptionWindow::AskQuestion() {
  PATCHABLE_VOID(AskQuestion);
  JsonObjectPtr context = JsonUtil::CreateIdentity();
  context->Set("type", JsonValue(CAPTCHA_TYPE));
  Store::Root()->Do(CaptchaController::GENERATE, context);
}

}  // namespace qemo
