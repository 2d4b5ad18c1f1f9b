// After the viewing player's own discard: a button shown while the remaining hand is
// ready; holding it shows a board of the winning tiles with the count of each unseen.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/sprite.h"
#include "mahjong/rules/card.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/read_hand.h"

namespace qemo::mahjong {

class UIMahjong;

class UIPromptBoard : public engine::Component {
 public:
  static constexpr int32_t kPerRow = 14;

  static void Bind(engine::ClassBinder<UIPromptBoard>& c);

  void UpdateBoard(const std::vector<Card>& hand);
  // The button's press (true) and release (false).
  void OnPress(bool pressed);
  bool IsEnable() const { return _isEnable; }
  const ReadHandList& Prompt() const { return _prompt; }
  size_t ItemCount() const { return _mahjongs.size(); }

  engine::Handle<engine::GameObject> Button;
  engine::Handle<engine::Grid> Container;
  engine::Handle<engine::GameObject> Template;
  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::GameObject> Panel;
  int32_t CellHeight = 0;
  int32_t CellWidth = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnDiscarded(const JsonValue& context);
  void OnFinished();
  void DestroyItems();

  ReadHandList _prompt;
  std::vector<engine::Handle<UIMahjong>> _mahjongs;
  LindarRule _rule;
  bool _isEnable = false;
};

}  // namespace qemo::mahjong
