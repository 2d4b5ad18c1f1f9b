// A toast area: takes the toasts whose type it accepts, copies its toast template for
// each and stacks them (or shows them one at a time) in its own routine.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/live_instances.h"
#include "engine/runtime/routine.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast.h"

namespace qemo {

enum class ToastOffsetType : int32_t { Origin = 0, Up = 1, Down = 2 };

class UIGameToastController : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIGameToastController>& c);

  // Queues the toast on every enabled area whose filter matches. Main thread only.
  static void AddToast(GameToastDataPtr data);
  // The enabled areas, in the order they were enabled.
  static std::vector<UIGameToastController*> Controllers();

  void BeginPopupToast();
  // Moves an existing toast to (0, offset × i, 0).
  void MoveToast(int32_t offset, UIGameToast* toast, int32_t i);
  // A copy of Template at the area's origin showing the record; null for no record.
  UIGameToast* CreateToast(GameToastDataPtr data);
  // The same, sliding in from (0, −offset, 0).
  UIGameToast* CreateToast(GameToastDataPtr data, int32_t offset);

  bool IsTweening() const { return _isTweening; }

  ToastOffsetType OffsetType = ToastOffsetType::Down;
  std::string Type;
  int32_t Offset = 50;
  float Duration = 1;
  bool IsFadeOut = true;
  engine::Handle<UIGameToast> Template;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine PopupToast();
  // The toasts that still exist under the area, oldest first (an inactive template is no toast).
  std::vector<UIGameToast*> ShownToasts() const;

  static engine::LiveInstances<UIGameToastController> _toastControllers;
  static constexpr float _moveDuration = 0.3f;

  std::deque<GameToastDataPtr> _toastDatas;
  bool _isTweening = false;
};

}  // namespace qemo
