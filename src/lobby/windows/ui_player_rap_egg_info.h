// One row of the egg leaderboard: the leaderboard row with the player's portrait beside
// the top three (or every row, with ShowAvatar), and "未入榜" for a player out of rank.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "lobby/windows/ui_rank_item.h"

namespace qemo {

class UIPlayerRapEggInfo : public UIRankItem {
 public:
  static constexpr const char* OUT_OF_RANK = "未入榜";

  ~UIPlayerRapEggInfo() override;
  static void Bind(engine::ClassBinder<UIPlayerRapEggInfo>& c);

  // In place of the leaderboard row's fill.
  void SetData(ScrollListParent* parent, JsonObjectPtr row) override;
  void OnUpdateItem(int32_t index) override;

  // Set in the template.
  engine::Handle<engine::Sprite> RankIcon;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::GameObject> Info;
  engine::Handle<engine::GameObject> Target_1;
  engine::Handle<engine::GameObject> Target_2;
  bool ShowAvatar = false;
};

}  // namespace qemo
