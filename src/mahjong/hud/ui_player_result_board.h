// One seated player's board on the round result window: name, owner and banker marks,
// room total, seat wind, win or lose head, round score, the revealed hand, the melds
// (a pung and its added kong as one row) and the win-kind label.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/ui_fixed_mahjong.h"
#include "mahjong/hud/ui_mahjong.h"

namespace qemo::mahjong {

class UIPlayerResultBoard : public engine::Component {
 public:
  static constexpr const char* ZIMO = "自摸";
  static constexpr const char* JIEPAO = "接炮";
  static constexpr const char* DIANPAO = "点炮";
  static constexpr const char* JIEPAO_LABEL = "点炮胡";

  static void Bind(engine::ClassBinder<UIPlayerResultBoard>& c);

  // seatIndex: the player's board seat, which the melds' "originIndex" counts in.
  void SetData(const JsonObjectPtr& player, int32_t seatIndex);
  const JsonObjectPtr& Data() const { return _data; }
  void CreateHandMahjong(int32_t id);
  void CreateFixedMahjong(const JsonObjectPtr& meld, int32_t seatIndex);
  const std::vector<engine::Handle<UIFixedMahjong>>& FixedGroups() const { return _fixedGroups; }

  // A round score as the result windows write it: "+5", "0", "-5", "+12.3456万", "+1.234568亿".
  static std::string ScoreText(int32_t score);
  // Shows the score on the win label (1 or more) or the lose label, hiding the other.
  static void ShowScore(engine::Label* win, engine::Label* lose, int32_t score);

  // Set in the window template.
  engine::Handle<engine::Label> NicknameLabel;
  engine::Handle<engine::Label> TotalScoreLabel;
  engine::Handle<engine::Label> IsZimo;
  engine::Handle<engine::Label> WinScoreLabel;
  engine::Handle<engine::Label> LoseScoreLabel;
  engine::Handle<engine::Sprite> Sign;
  engine::Handle<engine::Sprite> Head;
  engine::Handle<engine::Grid> MahjongContainer;
  engine::Handle<engine::Grid> HandMahjongContainer;
  engine::Handle<UIMahjong> MahjongTemplate;
  engine::Handle<UIFixedMahjong> FixedMahjongTemplate;
  engine::Handle<engine::GameObject> OwnerIcon;
  engine::Handle<engine::GameObject> ZhuangIcon;

 private:
  // The first row of that kind whose first tile has that face code (tile id / 10).
  UIFixedMahjong* FindGroup(UIFixedMahjong::ActionType type, int32_t face) const;
  void AddGroup(UIFixedMahjong* row);

  std::vector<engine::Handle<UIFixedMahjong>> _fixedGroups;
  // The rows by kind and face in row order, so that many melds are laid out in time
  // linear in their number; a row that changed its kind is dropped when met (a pung that
  // became an added kong is listed again under its new kind).
  mutable std::unordered_map<int64_t, std::deque<engine::Handle<UIFixedMahjong>>> _groupsByKind;
  JsonObjectPtr _data;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
