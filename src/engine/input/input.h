// Player input, injected by tests and the app's console: taps and drags on an object
// (found by name or path when delivered) and key presses. Each is queued and delivered in
// the input step of the next frame, in the order given; a test taps, then steps.
//
// A tap on an object that is active in the hierarchy, whose BoxCollider (if any) is on
// and whose Button (if any) is enabled sends "OnClick" to all its components (no receiver
// needed) and then runs the click targets of each of its enabled Buttons. A drag sends
// "OnDrag" with the delta (an Argument::Of(Vector2)) and moves the nearest scroll view
// at or above the object by it. A key press makes GetKeyDown true for that key during
// the frame it is delivered in. A press or release at a screen point moves the mouse
// there and puts button 0 down or up when delivered, so components that read the pointer
// in their frames see it as a device reports it.
//
// A press on an object (that takes taps, as above) sends it "OnPress" with true, and its
// release "OnPress" with false; a drag end sends it "OnDragEnd" (no argument). Release and
// drag end reach the object while it is active in the hierarchy, whether or not it still
// takes taps, as a finger that is lifted leaves what it held. A hold is a press, drags,
// then a drag end and the release, the order in which the toolkit delivers them.
//
// Presses and releases, at points or on objects, are pointer changes; one is delivered a
// frame: a press and its release queued together reach two frames, and what was queued
// after the second waits with it.
//
// The pointer is state, as a device reports it: mouse button 0 (and others) with the mouse
// position, and the touches held now, in screen pixels from the bottom left. Tests and the
// app set it; components read it in their frames. Cleared when the runtime ends.
//
// The device's gravity vector (what its gyroscope reads) is set by tests; (0, 0, 0) and
// the gyroscope off until then, and again when the runtime ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace qemo::engine {

class GameObject;

class Input {
 public:
  // Need a current runtime (std::logic_error otherwise). A path that finds no active
  // object when delivered is logged as a warning.
  static void Tap(std::string nameOrPath);
  static void Tap(GameObject* object);
  static void Drag(std::string nameOrPath, Vector2 delta);
  static void Drag(GameObject* object, Vector2 delta);
  // Mouse button 0 at that screen point (pixels from the bottom left).
  static void Press(Vector2 screenPoint);
  static void Release(Vector2 screenPoint);
  // "OnPress"(true), "OnPress"(false) and "OnDragEnd" to that object.
  static void PressObject(std::string nameOrPath);
  static void PressObject(GameObject* object);
  static void ReleaseObject(std::string nameOrPath);
  static void ReleaseObject(GameObject* object);
  static void DragEnd(std::string nameOrPath);
  static void DragEnd(GameObject* object);
  // Key names as "Escape", "Return".
  static void KeyPress(std::string key);

  // The key went down in this frame.
  static bool GetKeyDown(std::string_view key);

  // A tap delivered now; false when the object does not take taps.
  static bool Click(GameObject* object);
  // Whether a tap on the object would reach it.
  static bool TakesTaps(const GameObject* object);

  static bool GetMouseButton(int button);
  static void SetMouseButton(int button, bool down);
  // Depth 0.
  static Vector3 MousePosition();
  static void SetMousePosition(Vector2 position);
  static int TouchCount();
  // (0, 0) for an index with no touch.
  static Vector2 TouchPosition(int index);
  static void SetTouches(std::vector<Vector2> positions);

  static Vector3 Gravity();
  static void SetGravity(Vector3 gravity);
  static bool GyroEnabled();
  static void SetGyroEnabled(bool enabled);
};

}  // namespace qemo::engine
