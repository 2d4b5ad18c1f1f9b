// Shows or hides one object, or a list of them, with the state of the toggle on the same
// object, each time that toggle changes.
#pragma once

#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/toggle.h"

namespace qemo {

// One object of UISetActiveToggle::Targets.
using ActiveTargetEntry = engine::ReferenceEntry<engine::GameObject>;

class UISetActiveToggle : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UISetActiveToggle>& c);

  // The toggle's change listener: the targets take the toggle's state.
  void SetTargetActive();

  // The toggle on this object, looked up once.
  engine::Toggle* Toggle();

  bool IsArray = false;
  engine::Handle<engine::GameObject> Target;
  std::vector<ActiveTargetEntry> Targets;

 protected:
  void Start() override;

 private:
  engine::Handle<engine::Toggle> _toggle;
  bool _toggleLooked = false;
};

}  // namespace qemo
