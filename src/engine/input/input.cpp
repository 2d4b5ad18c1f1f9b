/*
 * Queues simulated player input and delivers it in the runtime's input step, and holds the
 * pointer, touch and sensor state that components poll. Calls such as Tap or KeyPress become an
 * Event through Push, which hooks Deliver into the current runtime's frames. Deliver turns events
 * into messages, component calls, this frame's keys or changes of mouse state. The queue and the
 * device state are separate statics, both reset at shutdown; the device setters bypass the queue
 * and take effect at once.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <any>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// The Push calls below fill the fields by position, so their order here matters. With byObject
// set, an emptied handle counts as a lost object and no lookup by name is tried.
struct Event {
  enum class Kind : uint8_t { Tap, Drag, Key, Press, Release, PressObject, ReleaseObject, DragEnd } kind;
  std::string name;  // path, or the key; empty when the object is given
  Handle<GameObject> object;
  bool byObject = false;
  Vector2 delta;  // or the screen point of a press or release
};

// runtime is the one whose frames Deliver is hooked into; Push compares it with the current one to
// know whether to hook again.
struct Queue {
  Runtime* runtime = nullptr;
  std::vector<Event> events;
  std::vector<std::string> keysDown;  // this frame's
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

void Deliver();

// buttonsDown lists each held button once. Assigning a fresh Device also clears resetHooked, so
// the first use after a shutdown registers the reset again.
struct Device {
  Vector3 gravity;
  std::vector<int> buttonsDown;
  Vector2 mouse;
  std::vector<Vector2> touches;
  bool gyroEnabled = false;
  bool resetHooked = false;
};

// Device state set now is dropped when the runtime ends.
Device& TheDevice() {
  static Device device;
  if (!device.resetHooked) {
    device.resetHooked = true;
    // The flag is still true when this callback calls TheDevice, so shutdown does not register
    // another reset.
    Runtime::OnShutdown([] { TheDevice() = Device{}; });
  }
  return device;
}

// Hooks Deliver only on the first event for a runtime; a second hook would run it twice a frame
// and clear keysDown in between.
void Push(Event event) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) throw std::logic_error("input needs a running engine");
  Queue& queue = TheQueue();
  if (queue.runtime != runtime) {
    queue = Queue{runtime, {}, {}};
    runtime->AddFrameHook(FrameHook::Input, [] { Deliver(); });
    Runtime::OnShutdown([] { TheQueue() = Queue{}; });
  }
  queue.events.push_back(std::move(event));
}

// Looks a name up at delivery, so it can refer to an object created after the input was queued.
// Null tells the caller to skip the event.
GameObject* Resolve(const Event& event, const char* what) {
  if (event.byObject) {
    GameObject* object = event.object.Get();
    if (!object) Log::Warning(std::string(what) + ": the object is gone");
    return object;
  }
  Runtime* runtime = TheQueue().runtime;
  GameObject* object = runtime ? runtime->Find(event.name) : nullptr;
  if (!object) Log::Warning(std::string(what) + ": no active object \"" + event.name + "\"");
  return object;
}

// Sends OnDrag to the object itself, then climbs through its parents to the first live component
// that takes drags.
void DragObject(GameObject* object, Vector2 delta) {
  if (!object->ActiveInHierarchy()) return;
  SendMessage(object, "OnDrag", Argument::Of(std::any(delta)), false);
  for (GameObject* o = object; o; o = o->Parent()) {
    for (Component* c : o->Components()) {
      if (c->IsDestroyed() || !c->TakesDrags()) continue;
      if (c->IsActiveAndEnabled()) c->OnDragged(delta);
      // Ends the climb even when that component is disabled, so the drag does not reach one
      // farther out.
      return;
    }
  }
}

bool IsPointerChange(Event::Kind kind) {
  return kind == Event::Kind::Press || kind == Event::Kind::Release || kind == Event::Kind::PressObject ||
         kind == Event::Kind::ReleaseObject;
}

// A press needs an object that takes taps; its release and a drag end only a live one.
void PressOrLift(GameObject* object, Event::Kind kind) {
  if (kind == Event::Kind::PressObject) {
    if (Input::TakesTaps(object)) SendMessage(object, "OnPress", Argument::Of(std::any(true)), false);
  } else if (object->ActiveInHierarchy()) {
    if (kind == Event::Kind::ReleaseObject) {
      SendMessage(object, "OnPress", Argument::Of(std::any(false)), false);
    } else {
      SendMessage(object, "OnDragEnd", {}, false);
    }
  }
}

void Deliver() {
  Queue& queue = TheQueue();
  // Keys stay down from one input step to the next, so the last frame's go before new ones arrive.
  queue.keysDown.clear();
  // Taps may queue more input; that waits for the next frame.
  std::vector<Event> events = std::move(queue.events);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  queue.events.clear();
  bool pointerChanged = false;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& event = events[i];
    const bool pointer = IsPointerChange(event.kind);
    if (pointer && pointerChanged) {
      // One pointer change a frame, so the frame's readers see each; the rest waits, in order.
      std::vector<Event>& later = TheQueue().events;
      // Goes in front of whatever handlers queued during this loop, keeping older input first.
      // With Press, Release and Key queued, the first frame delivers Press; at i = 1 Release and
      // Key move back for the next.
      later.insert(later.begin(), std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(i)),
                   std::make_move_iterator(events.end()));
      break;
    }
    // Counted before the target is resolved, so a press on a missing object still uses up this
    // frame's pointer change.
    pointerChanged = pointerChanged || pointer;
    switch (event.kind) {
      case Event::Kind::Key: TheQueue().keysDown.push_back(event.name); break;
      case Event::Kind::Tap:
        if (GameObject* object = Resolve(event, "tap")) Input::Click(object);
        break;
      case Event::Kind::Drag:
        if (GameObject* object = Resolve(event, "drag")) DragObject(object, event.delta);
        break;
      case Event::Kind::Press:
      case Event::Kind::Release:
        Input::SetMousePosition(event.delta);
        Input::SetMouseButton(0, event.kind == Event::Kind::Press);
        break;
      case Event::Kind::PressObject:
        if (GameObject* object = Resolve(event, "press")) PressOrLift(object, event.kind);
        break;
      case Event::Kind::ReleaseObject:
        if (GameObject* object = Resolve(event, "release")) PressOrLift(object, event.kind);
        break;
      case Event::Kind::DragEnd:
        if (GameObject* object = Resolve(event, "drag end")) PressOrLift(object, event.kind);
        break;
    }
  }
}

}  // namespace

void Input::Tap(std::string nameOrPath) { Push({Event::Kind::Tap, std::move(nameOrPath), {}, false, {}}); }

void Input::Tap(GameObject* object) { Push({Event::Kind::Tap, {}, object, true, {}}); }

void Input::Drag(std::string nameOrPath, Vector2 delta) {
  Push({Event::Kind::Drag, std::move(nameOrPath), {}, false, delta});
}

void Input::Drag(GameObject* object, Vector2 delta) { Push({Event::Kind::Drag, {}, object, true, delta}); }

void Input::Press(Vector2 screenPoint) { Push({Event::Kind::Press, {}, {}, false, screenPoint}); }

void Input::Release(Vector2 screenPoint) { Push({Event::Kind::Release, {}, {}, false, screenPoint}); }

void Input::PressObject(std::string nameOrPath) {
  Push({Event::Kind::PressObject, std::move(nameOrPath), {}, false, {}});
}

void Input::PressObject(GameObject* object) { Push({Event::Kind::PressObject, {}, object, true, {}}); }

void Input::ReleaseObject(std::string nameOrPath) {
  Push({Event::Kind::ReleaseObject, std::move(nameOrPath), {}, false, {}});
}

void Input::ReleaseObject(GameObject* object) { Push({Event::Kind::ReleaseObject, {}, object, true, {}}); }

void Input::DragEnd(std::string nameOrPath) { Push({Event::Kind::DragEnd, std::move(nameOrPath), {}, false, {}}); }

void Input::DragEnd(GameObject* object) { Push({Event::Kind::DragEnd, {}, object, true, {}}); }

void Input::KeyPress(std::string key) { Push({Event::Kind::Key, std::move(key), {}, false, {}}); }

bool Input::GetKeyDown(std::string_view key) {
  const std::vector<std::string>& keys = TheQueue().keysDown;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A single refusing component blocks the tap for the whole object.
bool Input::TakesTaps(const GameObject* object) {
  if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) return false;
  for (Component* c : object->Components()) {
    if (c->RefusesTaps()) return false;
  }
  return true;
}

bool Input::Click(GameObject* object) {
  if (!TakesTaps(object)) return false;
  // An OnClick handler may destroy the object; the handle shows it, and the tap still counts as
  // delivered.
  Handle<GameObject> alive(object);
  SendMessage(object, "OnClick", {}, false);
  if (!alive) return true;
  for (Component* c : object->Components()) c->OnTapped();
  return true;
}

bool Input::GetMouseButton(int button) {
  const std::vector<int>& down = TheDevice().buttonsDown;
  return std::find(down.begin(), down.end(), button) != down.end();
}

void Input::SetMouseButton(int button, bool down) {
  std::vector<int>& buttons = TheDevice().buttonsDown;
  // Removing first keeps one entry a button, so pressing twice and releasing once leaves it up.
  std::erase(buttons, button);
  if (down) buttons.push_back(button);
}

Vector3 Input::MousePosition() { return {TheDevice().mouse.x, TheDevice().mouse.y, 0}; }

void Input::SetMousePosition(Vector2 position) { TheDevice().mouse = position; }

int Input::TouchCount() { return static_cast<int>(TheDevice().touches.size()); }

Vector2 Input::TouchPosition(int index) {
  const std::vector<Vector2>& touches = TheDevice().touches;
  return index >= 0 && index < static_cast<int>(touches.size()) ? touches[static_cast<size_t>(index)] : Vector2{};
}

void Input::SetTouches(std::vector<Vector2> positions) { TheDevice().touches = std::move(positions); }

Vector3 Input::Gravity() { return TheDevice().gravity; }

void Input::SetGravity(Vector3 gravity) { TheDevice().gravity = gravity; }

bool Input::GyroEnabled() { return TheDevice().gyroEnabled; }

void Input::SetGyroEnabled(bool enabled) { TheDevice().gyroEnabled = enabled; }

}  // namespace qemo::engine
