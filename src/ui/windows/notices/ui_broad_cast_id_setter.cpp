/*
 * Swaps a marquee's ID for another and back as a boolean in the root store changes. Enabling finds
 * the marquee and subscribes; the observer remembers the old ID when switching and restores it
 * when the value turns false. Disabling only ends the subscription, so a switched ID and the
 * remembered one both stay.
 */
#include "ui/windows/notices/ui_broad_cast_id_setter.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "store/store.h"

#define PATCH_CLASS UIBroadCastIdSetter

namespace qemo {

void UIBroadCastIdSetter::Bind(engine::ClassBinder<UIBroadCastIdSetter>& c) {
  c.Field("StoreKey", &UIBroadCastIdSetter::StoreKey).Field("BroadCastId", &UIBroadCastIdSetter::BroadCastId);
}

void UIBroadCastIdSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Looked up before subscribing, so an observer call made during the subscription already finds
  // the marquee.
  BroadCast = gameObject()->GetComponent<UIScrollMessageController>();
  if (StoreKey.empty()) return;
  Store::Root()->Updated(this, StoreKey, [this](Store* sender, ObserverCallbackEventArgs& e) { SetBroadCastId(sender, e); });
}

void UIBroadCastIdSetter::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIBroadCastIdSetter::SetBroadCastId(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(SetBroadCastId, sender, e.Context);
  // A null value leaves the switch as it is, without the warning that other non-booleans get.
  if (e.Context.IsNull()) return;
  const bool* flag = e.Context.Json().If<bool>();
  if (!flag) {
    engine::Log::Warning("UIBroadCastIdSetter: \"" + StoreKey + "\" holds no boolean; the marquee keeps its ID");
    return;
  }
  UIScrollMessageController* marquee = BroadCast.Get();
  if (!marquee) {
    engine::Log::Error("UIBroadCastIdSetter: " + Describe() + " has no marquee on its object");
    return;
  }
  // A repeated value changes nothing, so the original ID is neither overwritten by the
  // switched one nor replaced by an empty one before any switch.
  if (*flag == _isSwitched) return;
  // Recorded only once a marquee is known to exist, so a value that could not be applied is not
  // taken as done.
  _isSwitched = *flag;
  if (*flag) {
    _originalKey = marquee->ID;
    marquee->ID = BroadCastId;
  } else {
    marquee->ID = _originalKey;
  }
}

}  // namespace qemo
