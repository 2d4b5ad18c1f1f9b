// The voice button of the table interfaces: pressing it starts a voice recording,
// releasing it sends the message, and sliding the finger up by at least Minvalue units
// before letting go cancels it. Drag end and release test the same distance the opposite
// way, so each press makes exactly one stop, whichever of the two the toolkit delivers
// first. The recording is the voice service's, reached through its keys on the root store.
// Main thread only.
#pragma once

#include <cstdint>

#include "chat/static_event.h"
#include "engine/math/vector2.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UISpeakButton : public engine::Component {
 public:
  static constexpr int32_t DEFAULT_MIN_VALUE = 130;

  static void Bind(engine::ClassBinder<UISpeakButton>& c);

  // Raised with true when a release now would cancel, false when it would send; the table
  // interfaces subscribe while they are active.
  static StaticEvent<bool>& OnShowCancelState();

  // The upward distance dragged since the press, in drag units.
  float DeltaY() const { return _deltaY; }
  // Stores the distance and reports the cancel state (DeltaY >= Minvalue).
  void SetDeltaY(float value);

  void SpeechStart();
  void SpeechStop(bool cancel);

  // The toolkit's input: press (true) and release (false), each drag step, the drag's end.
  void OnPress(bool pressed);
  void OnDrag(engine::Vector2 delta);
  void OnDragEnd();

  int32_t Minvalue = DEFAULT_MIN_VALUE;

 private:
  float _deltaY = 0;
};

}  // namespace qemo
