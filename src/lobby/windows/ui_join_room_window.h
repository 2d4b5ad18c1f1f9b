// The join-room keypad: the typed room code, the placeholder while it is empty, and the
// join sent once the code is complete. A failed join clears the code, shakes the window
// and vibrates the device; a successful one closes the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "store/observer.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/windows/behaviours/ui_custom_key.h"

namespace qemo {

class UIJoinRoomWindow : public UIStoreComponent {
 public:
  static constexpr const char* PLACEHOLDER = "请输入{0}位数字";

  ~UIJoinRoomWindow() override;
  static void Bind(engine::ClassBinder<UIJoinRoomWindow>& c);

  void InputCode(const std::string& value);
  void InputBack();
  void ClearCode();
  void Submit();
  void OnBoardInfoShowed(Store* sender, ObserverCallbackEventArgs& e);

  const std::string& RoomCode() const { return _roomCode; }
  // DefaultValue with the code length in place of {0}.
  std::string Placeholder() const;

  // Set in the template.
  engine::Handle<engine::Label> Code;
  engine::Handle<engine::Grid> KeyBoard;
  int32_t CodeLengh = 6;
  std::string DefaultValue = PLACEHOLDER;
  engine::Color DefaultNullColor{0.7f, 0.7f, 0.7f, 0.7f};
  bool isInputEnable = true;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void ShowCode();

  std::string _roomCode;
  std::vector<engine::Handle<UICustomKey>> _keyboard;
};

}  // namespace qemo
