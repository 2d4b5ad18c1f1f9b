/*
 * Polls touch and mouse once per frame and turns their changes into a down, press and up sequence.
 * Down remembers the tagged object under the pointer, press rebuilds the selection as the pointer
 * reaches other objects and starts a drag above OutLine, and up ends the drag or reports the
 * selection. Store observers keep the replay, takeover and network values that decide whether
 * Update works at all.
 */
#include "mahjong/table/select_object_listener.h"

#include <algorithm>

#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong {

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

#define PATCH_CLASS SelectObjectListener

void SelectObjectListener::Bind(engine::ClassBinder<SelectObjectListener>& c) {
  c.Field("TargetTag", &SelectObjectListener::TargetTag)
      .Field("TargetCamera", &SelectObjectListener::TargetCamera)
      .Field("OnlyOneSelect", &SelectObjectListener::OnlyOneSelect);
}

SelectObjectListener::SelectEvent& SelectObjectListener::OnSelecting() {
  static SelectEvent event;
  return event;
}

SelectObjectListener::SelectEvent& SelectObjectListener::OnSelected() {
  static SelectEvent event;
  return event;
}

void SelectObjectListener::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // This callback and the store observers below capture this, so OnDisable has to remove them all
  // before the component goes away.
  _resizeSubscription = engine::Screen::SubscribeSizeChanged([this](int, int) { SetOutline(); });
  Store* root = Store::Root();
  root->Updated(this, BoardKeys::IS_REPLAY, [this](Store*, ObserverCallbackEventArgs& e) {
    const bool* replay = e.Context.Json().If<bool>();
    // A missing value or one that is not a bool counts as no replay.
    IsReplay = replay && *replay;
  });
  root->Updated(this, BoardKeys::MY_TAKEN_OVER, [this](Store*, ObserverCallbackEventArgs& e) {
    const JsonValue& v = e.Context.Json();
    // Only the integer 1 counts as taken over; a JSON true or any other number does not.
    IsTakenOver = v.IsInteger() && v.NumberAsDouble() == 1;
  });
  root->Updated(this, NetworkController::STATE_PATH, [this](Store*, ObserverCallbackEventArgs& e) {
    const JsonValue& v = e.Context.Json();
    // A value that is no number keeps the last state. The state starts as Closed, so the listener
    // stays idle until a connected state arrives.
    if (v.IsNumber()) _networkState = static_cast<NetworkState>(static_cast<int32_t>(v.NumberAsDouble()));
  });
}

void SelectObjectListener::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  engine::Screen::UnsubscribeSizeChanged(_resizeSubscription);
  _resizeSubscription = 0;
  Store::Root()->Unregister(this);
}

void SelectObjectListener::Start() {
  PATCHABLE_VOID(Start);
  SetOutline();
}

void SelectObjectListener::SetOutline() {
  PATCHABLE_VOID(SetOutline);
  // In pixels, cut to a whole number: a height of 1080 gives 183.6 and so 183. It depends on the
  // height and must be set again after a resize.
  OutLine = static_cast<int32_t>(static_cast<float>(engine::Screen::Height()) * kOutLineShare);
}

bool SelectObjectListener::IsIdle() const {
  PATCHABLE(IsIdle);
  return UIWindowController::WindowCount() > 0 || IsReplay || IsTakenOver || _networkState != NetworkState::Connected;
}

void SelectObjectListener::Update() {
  PATCHABLE_VOID(Update);
  // An idle frame leaves _touch and _isButtonDown as they were, so a release that happens
  // meanwhile is handled on the first active frame after it.
  if (IsIdle()) return;
  const bool touching = engine::Input::TouchCount() > 0;
  if (touching != _touch) {
    if (_touch) {
      OnButtonUp();
    } else {
      OnButtonDown();
    }
    _touch = touching;
  }
  // The mouse is read only with no finger down, so one gesture does not count as two presses.
  if (!touching) {
    const bool down = engine::Input::GetMouseButton(0);
    if (down != _isButtonDown) {
      if (_isButtonDown) {
        OnButtonUp();
      } else {
        OnButtonDown();
      }
      _isButtonDown = down;
    }
  }
  // Also runs on the frame of the down itself, so a tap that lasts a single frame still builds its
  // selection.
  if (_isButtonDown || _touch) OnButtonPress();
}

Vector3 SelectObjectListener::PointerPosition() const {
  PATCHABLE(PointerPosition);
  // Once the last finger has lifted the count is 0, so OnButtonUp gets the mouse position even
  // after a touch.
  if (engine::Input::TouchCount() > 0) {
    const engine::Vector2 p = engine::Input::TouchPosition(0);
    return {p.x, p.y, 0};
  }
  return engine::Input::MousePosition();
}

GameObject* SelectObjectListener::Hit(Vector3 screen) const {
  PATCHABLE(Hit, screen);
  const engine::Camera* camera = TargetCamera.Get();
  if (!camera) return nullptr;
  const auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(screen));
  return hit ? hit->gameObject : nullptr;
}

std::vector<GameObject*> SelectObjectListener::Candidates() const {
  PATCHABLE(Candidates);
  return engine::FindGameObjectsWithTag(gameObject()->runtime(), TargetTag);
}

void SelectObjectListener::OnButtonDown() {
  PATCHABLE_VOID(OnButtonDown);
  // Falls back to the main camera when none is set; without any camera Hit finds nothing.
  if (!TargetCamera) TargetCamera = engine::Camera::Main();
  _selectedObjects.clear();
  // Forgetting the last hit makes the first press frame treat the same tile as new and build the
  // lists.
  _lastHit = nullptr;
  _inputPosition = PointerPosition();
  GameObject* hit = Hit(_inputPosition);
  // Stays null when the press starts off the tiles, and BuildSelectList then selects nothing for
  // the whole press.
  _firstHit = hit && hit->Tag() == TargetTag ? hit : nullptr;
}

void SelectObjectListener::OnButtonPress() {
  PATCHABLE_VOID(OnButtonPress);
  _inputPosition = PointerPosition();
  GameObject* hit = Hit(_inputPosition);
  if (hit) {
    // Rebuilds only when the hit object changes. An untagged hit is remembered too, so coming back
    // from it to the same tile rebuilds, while a ray that hits nothing changes nothing.
    if (hit != _lastHit.Get() && hit->Tag() == TargetTag) BuildSelectList(hit);
    _lastHit = hit;
  }
  if (_selectedObjects.empty()) return;
  const engine::Camera* camera = TargetCamera.Get();
  const Vector3 world = camera ? camera->ScreenToWorldPoint(_inputPosition) : Vector3{};
  // Once the line is crossed the drag lasts until the release, even if the pointer drops below it
  // again, and keeps the objects chosen at the crossing.
  if (_overLineFlag) {
    for (const auto& object : _overLineObj) {
      if (object) engine::SendMessage(object.Get(), OVER_OUT_LINE, engine::Argument::Of(world), false);
    }
  } else if (_inputPosition.y > static_cast<float>(OutLine)) {
    _overLineFlag = true;
    for (const auto& object : _selectedObjects) {
      if (!object) continue;
      _overLineObj.push_back(object);
      engine::SendMessage(object.Get(), OVER_OUT_LINE, engine::Argument::Of(world), false);
    }
  }
}

void SelectObjectListener::BuildSelectList(GameObject* card) {
  PATCHABLE_VOID(BuildSelectList, card);
  if (!_firstHit || !card) return;
  const std::vector<GameObject*> candidates = Candidates();
  _selectedObjects.clear();
  if (OnlyOneSelect) {
    _selectedObjects.emplace_back(card);
  } else {
    const float a = _firstHit->WorldPosition().x;
    const float b = card->WorldPosition().x;
    for (GameObject* c : candidates) {
      const float x = c->WorldPosition().x;
      // Takes both ends and works in either direction: from x 0.3 to x 0.1 it selects tagged
      // objects at 0.1, 0.2 and 0.3. Height and depth are not compared.
      if (x >= std::min(a, b) && x <= std::max(a, b)) _selectedObjects.emplace_back(c);
    }
  }
  _unSelectedObjects.clear();
  for (GameObject* c : candidates) {
    const bool selected = std::any_of(_selectedObjects.begin(), _selectedObjects.end(),
                                      [c](const Handle<GameObject>& s) { return s.Get() == c; });
    if (!selected) _unSelectedObjects.emplace_back(c);
  }
  // Receivers get pointers to the members, which the next rebuild overwrites, so whoever needs the
  // lists longer must copy them.
  OnSelecting().Raise(&_selectedObjects, &_unSelectedObjects);
}

void SelectObjectListener::OnButtonUp() {
  PATCHABLE_VOID(OnButtonUp);
  _inputPosition = PointerPosition();
  if (!_overLineFlag) {
    OnSelected().Raise(&_selectedObjects, &_unSelectedObjects);
    return;
  }
  _overLineFlag = false;
  // The position at the release decides, so a tile dragged up and brought back is told false.
  const bool out = _inputPosition.y > static_cast<float>(OutLine);
  // Emptied before the messages go out, because a receiver may discard and change the hand; the
  // next drag also starts with an empty list.
  const ObjectList dragged = std::move(_overLineObj);
  _overLineObj = ObjectList();
  for (const auto& object : dragged) {
    if (object) engine::SendMessage(object.Get(), ON_DRAG_OUT, JsonValue(out), true);
  }
  if (!out) {
    OnSelected().Raise(&_selectedObjects, &_unSelectedObjects);
  } else {
    // After a drop past the line nothing stays selected. The objects are searched afresh, since
    // the discard may have changed them, and all of them are reported as unselected.
    ObjectList all;
    for (GameObject* c : Candidates()) all.emplace_back(c);
    OnSelected().Raise(nullptr, &all);
  }
}

}  // namespace qemo::mahjong
