/*
 * Subscribes to the listener's two static events while enabled and passes each one on to the
 * listed objects as a message with a bool. The handlers are static and keep no state; the
 * component holds just the two subscription ids. Both handlers go through Send, which reaches the
 * selected list before the unselected one.
 */
#include "mahjong/table/select_mahjong_controller.h"

#include <algorithm>

#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"
#include "mahjong/table/select_object_listener.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS SelectMahjongController

namespace qemo::mahjong {

ENGINE_CLASS(SelectMahjongController, engine::Component, "Qemo.SelectMahjongController");

SelectMahjongController::~SelectMahjongController() = default;

void SelectMahjongController::Bind(engine::ClassBinder<SelectMahjongController>&) {}

void SelectMahjongController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // OnDisable needs these ids to take the same subscriptions back.
  _selecting = SelectObjectListener::OnSelecting().Subscribe(&Card_OnSelecting);
  _selected = SelectObjectListener::OnSelected().Subscribe(&Card_OnSelected);
}

void SelectMahjongController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  SelectObjectListener::OnSelecting().Unsubscribe(_selecting);
  SelectObjectListener::OnSelected().Unsubscribe(_selected);
}

namespace {

void Send(const SelectObjectListener::ObjectList* list, const char* message, bool value) {
  // Null stands for an empty list: the listener passes it as the selected list after a release
  // past the out line.
  if (!list) return;
  // A receiver may change the lists (a discard re-lays the hand): walk a copy.
  const SelectObjectListener::ObjectList objects = *list;
  for (const auto& object : objects) {
    // An earlier receiver may have destroyed this object, which leaves its handle empty.
    if (object) engine::SendMessage(object.Get(), message, JsonValue(value), false);
  }
}

}  // namespace

void SelectMahjongController::Card_OnSelecting(const SelectObjectListener::ObjectList* select,
                                               const SelectObjectListener::ObjectList* unSelect) {
  PATCHABLE_STATIC_VOID(Card_OnSelecting, select, unSelect);
  Send(select, ON_PRESS_CARD, true);
  Send(unSelect, ON_PRESS_CARD, false);
}

void SelectMahjongController::Card_OnSelected(const SelectObjectListener::ObjectList* selected,
                                              const SelectObjectListener::ObjectList* unSelected) {
  PATCHABLE_STATIC_VOID(Card_OnSelected, selected, unSelected);
  // The picked tiles hear first. SelectCard relies on comparing ids when it lowers, so a tile
  // lowered afterwards leaves the new select code alone.
  Send(selected, ON_SELECTED, true);
  Send(unSelected, ON_SELECTED, false);
}

}  // namespace qemo::mahjong
