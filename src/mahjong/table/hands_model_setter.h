// Shows or hides the table's hand models after the player's hands-model setting and
// follows the settings window. Decoration only. Main thread only.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo::mahjong {

class HandsModelSetter : public engine::Component {
 public:
  ~HandsModelSetter() override;
  static void Bind(engine::ClassBinder<HandsModelSetter>& c);

  engine::Handle<engine::GameObject> Model;

  void SetVoiceType(bool isEnable);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _subscription = 0;
};

}  // namespace qemo::mahjong
