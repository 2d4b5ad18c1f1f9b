// A behaviour attached to a scene object. The runtime calls its life-cycle methods:
// Awake once when it first exists on an active object, OnEnable/OnDisable as it becomes
// enabled and active or stops being so, Start once before its first Update, then Update
// and LateUpdate every frame while enabled and active, and OnDestroy when it goes (if it
// was ever awake).
#pragma once

#include <string>

#include "engine/math/vector2.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

class GameObject;

class Component : public Object {
 public:
  Component() = default;

  // Set before Awake; null in the constructor.
  GameObject* gameObject() const { return gameObject_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Awake, enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const { return enabledDelivered_; }

  std::string Describe() const override;

  // Injected input reaches widget behaviours through these, so that input knows no widget.
  // A tap on the object is refused when any of its components refuses it.
  virtual bool RefusesTaps() const { return false; }
  // After the object's "OnClick" message, while this component still lives.
  virtual void OnTapped() {}
  // A drag on an object goes to the nearest component on it or its ancestors that takes
  // drags, when that one is active and enabled.
  virtual bool TakesDrags() const { return false; }
  virtual void OnDragged(Vector2 /*delta*/) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}


 private:
  friend class GameObject;
  friend class Runtime;

  // Delivers Awake, OnEnable or OnDisable so that the component matches its state.
  void Sync();
  // OnDisable and OnDestroy, each at most once.
  void DeliverDestroy();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledDelivered_ = false;
  bool destroyDelivered_ = false;
  bool removed_ = false;  // taken out of its object; freed at the end of the frame
};

}  // namespace qemo::engine
