// Shows a target while a number at a store path lies within [Min, Max].
#pragma once

#include <string>

#include "engine/runtime/game_object.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UISetActiveByValue : public UIStoreComponent {
 public:
  ~UISetActiveByValue() override;
  static void Bind(engine::ClassBinder<UISetActiveByValue>& c);

  // No value: shown unless DefaultHide. A 64-bit or 32-bit integer or a float: shown
  // within the bounds. Any other kind (a double included) changes nothing.
  void OnUpdated(const JsonValue& value);
  // Active exactly when show is set and Hide is clear.
  void SetTargetActive(bool show);
  bool Hide() const { return _hide; }
  // Applies the last outcome again at once, so a set Hide hides the target now and a
  // cleared one brings back what the last value asked for.
  void SetHide(bool hide);

  std::string Key;
  float Min = 0;
  float Max = 0;
  bool DefaultHide = false;
  engine::Handle<engine::GameObject> Target;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  bool _hide = false;
  bool _lastShow = false;
  bool _shown = false;  // some update has happened
};

}  // namespace qemo
