#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/rules/card.h"
#include "mahjong/rules/read_hand.h"

namespace qemo::mahjong {

// One arrow: the tile under it and the waits left after discarding it. It follows the
// hand's selection: selecting its tile lifts it by 30 and shows its waits.
class UIPromptHu : public engine::Component {
 public:
  static constexpr float LIFT = 30;
  static constexpr float BOB_HEIGHT = 7;
  static constexpr float BOB_LEG = 0.3f;

  // Defined with the registration, so that any use of the class links it in.
  ~UIPromptHu() override;
  static void Bind(engine::ClassBinder<UIPromptHu>& c);

  void SetData(engine::GameObject* parent, const Card& tile, PromptWaits waits);
  bool IsSelect() const { return _isSelect; }
  void SetIsSelect(bool selected);
  const Card& Tile() const { return _tile; }
  const PromptWaits& Waits() const { return _waits; }
  void ShowPrompt();
  void HidePrompt();
  void OnSelectCard(std::optional<int32_t> id);
  // The tile id whose waits are on show, shared by every arrow.
  static std::optional<int32_t>& ShowCode();

  engine::Handle<engine::GameObject> Arrow;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  UIPromptPanel* Panel() const;
  // The arrow picture bobs up and down, one leg every 0.3 s, while the arrow is enabled.
  engine::Routine Bob();

  Card _tile;
  PromptWaits _waits;
  engine::Handle<engine::GameObject> _parent;
  bool _isSelect = false;
  int _subscription = 0;
  engine::RoutineHandle _tp;
};

}  // namespace qemo::mahjong
