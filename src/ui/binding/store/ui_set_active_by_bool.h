// Shows or hides a target by a boolean at a store path, or by a value of the server
// configuration ("resource.<scene id>.<Key>" when the configuration has it for the current
// scene, else "resource.<Key>").
#pragma once

#include <string>

#include "engine/runtime/game_object.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UISetActiveByBool : public UIStoreComponent {
 public:
  ~UISetActiveByBool() override;
  static void Bind(engine::ClassBinder<UISetActiveByBool>& c);

  // With no value the target is shown unless DefaultHide; a boolean is applied XOR Contrary.
  void OnUpdated(const JsonValue& value);
  // The object at the path without its last segment exists and has that segment as a key
  // (a key holding null counts).
  static bool hasKey(const Store* store, const std::string& path);

  std::string Key;
  bool GetEnvironmentVariable = false;
  bool DefaultHide = false;
  bool Contrary = false;
  engine::Handle<engine::GameObject> Target;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  // Chosen once per enable.
  std::string WatchedPath() const;
  void SetTargetActive(bool active);
};

}  // namespace qemo
