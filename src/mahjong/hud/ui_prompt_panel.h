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

  // Defined with the registration, so that any use of the class links it in.
  ~UIPromptPanel() override;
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

}  // namespace qemo::mahjong
