/*
 * Turns a component's state into life-cycle callbacks. SetEnabled, attachment and changes of the
 * object's activity all lead to Sync, which compares the wanted state with the last one delivered;
 * DeliverDestroy closes an open OnEnable before OnDestroy.
 */
#include "engine/runtime/component.h"

#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

namespace qemo::engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Sync();
}

std::string Component::Describe() const {
  std::string text = ClassNameOf(*this);
  if (gameObject_) text += " on " + gameObject_->Describe();
  return text;
}

void Component::Sync() {
  if (IsDestroyed()) return;  // what is left comes with the removal
  if (!awoken_ && gameObject_->ActiveInHierarchy()) {
    awoken_ = true;
    Log::Guarded([this] { return "Awake of " + Describe(); }, [this] { Awake(); });
    if (IsDestroyed()) return;
  }
  // Worked out after Awake, so a component that disables itself there gets no OnEnable.
  const bool live = awoken_ && enabled_ && gameObject_->ActiveInHierarchy();
  if (live == enabledDelivered_) return;
  // Set before the callback, so SetEnabled(false) inside OnEnable delivers OnDisable at once.
  enabledDelivered_ = live;
  if (live) {
    Log::Guarded([this] { return "OnEnable of " + Describe(); }, [this] { OnEnable(); });
  } else {
    Log::Guarded([this] { return "OnDisable of " + Describe(); }, [this] { OnDisable(); });
  }
}

void Component::DeliverDestroy() {
  if (enabledDelivered_) {
    enabledDelivered_ = false;
    Log::Guarded([this] { return "OnDisable of " + Describe(); }, [this] { OnDisable(); });
  }
  if (awoken_ && !destroyDelivered_) {
    destroyDelivered_ = true;
    Log::Guarded([this] { return "OnDestroy of " + Describe(); }, [this] { OnDestroy(); });
  }
}

}  // namespace qemo::engine
