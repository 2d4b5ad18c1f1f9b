// Re-runs the run-once anchors after a resize: such an anchor places its object once and
// then disables itself, so enabling it again places the object for the new screen size.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIAncthorUpdater : public engine::Component {
 public:
  ~UIAncthorUpdater() override;
  static void Bind(engine::ClassBinder<UIAncthorUpdater>& c);

  // The screen-size handler.
  void OnUpdateAnchor();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int subscription_ = 0;
};

}  // namespace qemo
