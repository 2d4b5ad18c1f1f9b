// The ready-hand prompts over the viewing player's hand: an arrow over each tile whose
// discard leaves a ready hand, and, while one of those tiles is selected, a panel of the
// winning tiles with the count of each still unseen ("张"). Arrows and panel tiles are
// kept and reused.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/sprite.h"
#include "mahjong/rules/card.h"
#include "mahjong/rules/read_hand.h"

namespace qemo::mahjong {

class UIMahjong;
class UIPromptHu;

using PromptWaits = std::shared_ptr<const ReadHandList>;

class UIPromptPanel : public engine::Component {
 public:
  static constexpr const char* COUNT_SUFFIX = "张";

  static void Bind(engine::ClassBinder<UIPromptPanel>& c);

  // An arrow over the hand tile at that world point of the interface.
  void CreatePrompt(float x, float y, float z, const Card& tile, PromptWaits waits);
  void Hide();
  void HidePrompt();
  void Clear();
  // From the arrows.
  void OnShowPrompt(const Card& tile, const PromptWaits& waits);
  void OnHidePrompt(const Card& tile);

  const std::vector<engine::Handle<UIPromptHu>>& Arrows() const { return _list; }
  const std::vector<engine::Handle<UIMahjong>>& Tiles() const { return _mahjongs; }

  engine::Handle<UIPromptHu> Template;
  engine::Handle<engine::Grid> PromptContainer;
  engine::Handle<engine::Sprite> ContainerBG;
  engine::Handle<UIMahjong> MahjongTemplate;
  float _localPositonY = 136;

 private:
  std::vector<engine::Handle<UIPromptHu>> _list;
  std::vector<engine::Handle<UIMahjong>> _mahjongs;
  std::optional<Card> _currentShowCard;
};

// One arrow: the tile under it and the waits left after discarding it. It follows the
// hand's selection: selecting its tile lifts it by 30 and shows its waits.
class UIPromptHu : public engine::Component {
 public:
  static constexpr float LIFT = 30;
  static constexpr float BOB_HEIGHT = 7;
  static constexpr float BOB_LEG = 0.3f;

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
