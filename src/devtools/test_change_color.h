// A test-scene component: ChangeColor (bound in the scene) turns every vertex of its tile's
// model blue, one colour per vertex of the model's own mesh copy.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::devtools {

class TestChangeColor : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<TestChangeColor>& c);

  void ChangeColor();

  engine::Handle<mahjong::MahjongView> Mahjong;
};

}  // namespace qemo::devtools
