// A test-scene component for the hand clips: each TestBlend (bound in the scene) plays the
// next of ClipName on its animation player, from the first and round again after the last.
// The engine's clip player does not blend, so FadeLengh is kept for the scene and not used.
#pragma once

#include <string>
#include <vector>

#include "engine/render/clip_player.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::devtools {

class TestPlayAnimation : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<TestPlayAnimation>& c);

  void TestBlend();

  engine::Handle<engine::ClipPlayer> Player;
  float FadeLengh = 0.3f;
  std::vector<std::string> ClipName{"M_BaiPai", "M_ChuPai01", "M_ChuPai02", "M_DaShaiZi", "M_PengPai", "M_HuPai"};

 private:
  size_t next_ = 0;
};

}  // namespace qemo::devtools
