// Rescales its object by the ratio of the screen's aspect to the design aspect whenever
// the screen size changes, so that art authored for one aspect keeps its proportions.
#pragma once

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/widgets/ui_root.h"

namespace qemo {

class UIScaleController : public engine::Component {
 public:
  ~UIScaleController() override;
  static void Bind(engine::ClassBinder<UIScaleController>& c);

  // The screen-size handler; only notifications rescale, never the start.
  void ChangeScale();

  // Also apply the fit-width correction.
  bool w = false;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::UIRoot> _root;
  engine::Vector3 _startScale{1, 1, 1};
  int subscription_ = 0;
};

}  // namespace qemo
