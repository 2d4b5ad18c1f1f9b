// One row of a leaderboard page, or the page's own row of the player: the rank ("number",
// 0 or less for a player out of rank), its badge sprite "Rank_" + the number, the nickname
// and the score. The egg game's leaderboard row derives from it.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIRankItem : public ScrollListChild {
 public:
  static constexpr const char* ICON_PREFIX = "Rank_";

  ~UIRankItem() override;
  static void Bind(engine::ClassBinder<UIRankItem>& c);

  // Keeps both, fills the widgets from the row object and makes the row's object active.
  void SetData(ScrollListParent* parent, JsonObjectPtr data) override;
  // The parent's row at that index, while the parent has it.
  void OnUpdateItem(int32_t index) override;

  // Set in the template; Type and OutRank may be absent.
  engine::Handle<engine::Label> Index;
  engine::Handle<engine::Sprite> Icon;
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::Label> Score;
  engine::Handle<engine::Label> Type;
  engine::Handle<engine::GameObject> OutRank;
};

}  // namespace qemo
