#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/table/select_object_listener.h"

namespace qemo::mahjong {

// Forwards the listener's events to the tiles as messages: "OnPressCard" during a press,
// "OnSelected" at its release, true to the selected and false to the others.
class SelectMahjongController : public engine::Component {
 public:
  static constexpr const char* ON_PRESS_CARD = "OnPressCard";
  static constexpr const char* ON_SELECTED = "OnSelected";

  ~SelectMahjongController() override;
  static void Bind(engine::ClassBinder<SelectMahjongController>& c);

  static void Card_OnSelecting(const SelectObjectListener::ObjectList* select,
                               const SelectObjectListener::ObjectList* unSelect);
  static void Card_OnSelected(const SelectObjectListener::ObjectList* selected,
                              const SelectObjectListener::ObjectList* unSelected);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _selecting = 0;
  int _selected = 0;
};

}  // namespace qemo::mahjong
