// "BonusWindow", shown briefly before the round result when bonus tiles were bought: the
// drawn bonus tiles with their hits, and a line per winner with the number of hits.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIBonusWindow : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIBonusWindow() override;
  static void Bind(engine::ClassBinder<UIBonusWindow>& c);

  // The finished message's "players".
  void SetWindowData(const engine::Argument& data);

  // Set in the window template: the tile slots (the first child of each carries the
  // tile's sprite) and the hit effect of each.
  std::vector<engine::ReferenceEntry<engine::GameObject>> Mahjongs;
  std::vector<engine::ReferenceEntry<engine::GameObject>> Effects;
  engine::Handle<engine::Label> Template;
  engine::Handle<engine::Grid> Container;
  engine::Handle<engine::Grid> MahjongContainer;
};

}  // namespace qemo

#undef PATCH_CLASS
