/*
 * Collects a room code digit by digit, from the window's own keys or the keyboard, and submits it
 * by itself once it is complete. Every change to _roomCode goes through InputCode, InputBack or
 * ClearCode, which redraw the label through ShowCode. Submit does not wait for an outcome:
 * OnBoardInfoShowed, registered in OnEnable, later hides the window or resets it for another try.
 */
#include "lobby/windows/ui_join_room_window.h"

#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/runtime/messages.h"
#include "engine/tween/tweens.h"
#include "services/bridge.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIJoinRoomWindow

namespace qemo {

ENGINE_CLASS(UIJoinRoomWindow, UIStoreComponent, "Qemo.UIJoinRoomWindow");

UIJoinRoomWindow::~UIJoinRoomWindow() = default;

void UIJoinRoomWindow::Bind(engine::ClassBinder<UIJoinRoomWindow>& c) {
  c.Field("Code", &UIJoinRoomWindow::Code)
      .Field("KeyBoard", &UIJoinRoomWindow::KeyBoard)
      .Field("CodeLengh", &UIJoinRoomWindow::CodeLengh)
      .Field("DefaultValue", &UIJoinRoomWindow::DefaultValue)
      .Field("DefaultNullColor", &UIJoinRoomWindow::DefaultNullColor)
      .Field("isInputEnable", &UIJoinRoomWindow::isInputEnable)
      .Method("InputCode", &UIJoinRoomWindow::InputCode)
      .Method("InputBack", &UIJoinRoomWindow::InputBack)
      .Method("ClearCode", &UIJoinRoomWindow::ClearCode)
      .Method("Submit", &UIJoinRoomWindow::Submit);
}

void UIJoinRoomWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(
      this, StorePath::BOARD_INFO_SHOWED,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnBoardInfoShowed(sender, e); }, 0);
}

void UIJoinRoomWindow::Start() {
  PATCHABLE_VOID(Start);
  _keyboard.clear();
  if (engine::Grid* keyboard = KeyBoard.Get()) {
    for (UICustomKey* key : keyboard->gameObject()->GetComponentsInChildren<UICustomKey>(false)) {
      // The keys are pointed at this object, which holds the bound input methods.
      key->SetTarget(gameObject());
      _keyboard.emplace_back(key);
    }
  }
  // Starts from an empty code and puts the placeholder on the label.
  ClearCode();
}

void UIJoinRoomWindow::Update() {
  PATCHABLE_VOID(Update);
  // At most one action is taken per frame: the lowest digit pressed wins, and Backspace and Delete
  // are looked at only when no digit went down.
  for (int digit = 0; digit <= 9; ++digit) {
    const std::string d = std::to_string(digit);
    if (engine::Input::GetKeyDown("Alpha" + d) || engine::Input::GetKeyDown("Keypad" + d)) {
      InputCode(d);
      return;
    }
  }
  if (engine::Input::GetKeyDown("Backspace")) {
    InputBack();
  } else if (engine::Input::GetKeyDown("Delete")) {
    ClearCode();
  }
}

std::string UIJoinRoomWindow::Placeholder() const {
  PATCHABLE(Placeholder);
  std::string text = DefaultValue;
  const std::string mark = "{0}";
  // Replaces every "{0}" with the code length: with CodeLengh 6, "{0} digits" becomes "6 digits".
  // The search resumes behind the inserted number, so replaced text is not scanned again.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    const std::string length = std::to_string(CodeLengh);
    text.replace(at, mark.size(), length);
    at += length.size();
  }
  return text;
}

void UIJoinRoomWindow::ShowCode() {
  PATCHABLE_VOID(ShowCode);
  engine::Label* code = Code.Get();
  if (!code) return;
  if (_roomCode.empty()) {
    code->SetColor(DefaultNullColor);
    code->SetText(Placeholder());
  } else {
    code->SetColor(engine::Color::White());
    code->SetText(_roomCode);
  }
}

void UIJoinRoomWindow::InputCode(const std::string& value) {
  PATCHABLE_VOID(InputCode, value);
  // A full code takes no more digits until one is removed or the code is cleared. isInputEnable
  // blocks typing only; InputBack and ClearCode still work.
  if (!isInputEnable || static_cast<int32_t>(_roomCode.size()) >= CodeLengh) return;
  _roomCode += value;
  ShowCode();
  // With CodeLengh 6, the sixth digit is drawn first and then submits the code without a further
  // press.
  if (static_cast<int32_t>(_roomCode.size()) == CodeLengh) Submit();
}

void UIJoinRoomWindow::InputBack() {
  PATCHABLE_VOID(InputBack);
  if (_roomCode.empty()) return;
  _roomCode.pop_back();
  ShowCode();
}

void UIJoinRoomWindow::ClearCode() {
  PATCHABLE_VOID(ClearCode);
  _roomCode.clear();
  ShowCode();
}

void UIJoinRoomWindow::Submit() {
  PATCHABLE_VOID(Submit);
  Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 1}, {"code", _roomCode}, {"step", 0}}));
}

void UIJoinRoomWindow::OnBoardInfoShowed(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBoardInfoShowed, sender, e.Context);
  const OperationPtr operation = e.Context.Operation();
  // A notification that carries no operation says nothing about an outcome and leaves the window
  // as it is.
  if (!operation) return;
  if (operation->State() == OperationState::Successful) {
    engine::SendMessage(gameObject(), "HideWindow");
    return;
  }
  // The failed code must go, because at full length InputCode would refuse each new digit. The
  // shake along x and the vibration tell the player to try again.
  ClearCode();
  engine::Tweens::PunchLocalPosition(gameObject(), {10, 0, 0}, 0.8f, 10, 1);
  Bridge::Instance()->Vibrate();
}

}  // namespace qemo
