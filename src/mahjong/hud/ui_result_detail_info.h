// The detail pane of the round result window for the selected player: the bonus tiles
// with their hits, the scoring kinds other than how the round was won, the round score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "mahjong/hud/ui_mahjong.h"
#include "table_windows/table_ref.h"

namespace qemo::mahjong {

class UIResultDetailInfo : public engine::Component {
 public:
  static constexpr int32_t SLOT_COUNT = 6;

  static void Bind(engine::ClassBinder<UIResultDetailInfo>& c);

  void SetData(const JsonObjectPtr& player);
  // One kind label cloned from TypeLabel into Container.
  void Create(const std::string& text);

  // Set in the window template: six tiles and the highlight of each.
  std::vector<TableRef<UIMahjong>> Mahjongs;
  std::vector<TableRef<engine::GameObject>> Effects;
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::Grid> Container;
  engine::Handle<engine::Label> TypeLabel;
  engine::Handle<engine::Label> WinScore;
  engine::Handle<engine::Label> LoseScore;

 private:
  void ShowSlot(size_t i, const JsonObjectPtr& bonus);
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
