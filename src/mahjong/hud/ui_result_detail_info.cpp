/*
 * Fills the result details for one player: a fixed row of bonus tiles, a scrolling list of win
 * types and the round score. SetData drives it all from the player's "result", calling ShowSlot
 * for each bonus slot and Create for each type to be listed. Slots and labels left by an earlier
 * call are reset or destroyed on the way, so the same view can show one player after another.
 */
#include "mahjong/hud/ui_result_detail_info.h"

#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/math/color.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/ui_player_result_board.h"
#include "mahjong/rules/table_cards.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIResultDetailInfo

namespace qemo::mahjong {

void UIResultDetailInfo::Bind(engine::ClassBinder<UIResultDetailInfo>& c) {
  c.Field("Mahjongs", &UIResultDetailInfo::Mahjongs)
      .Field("Effects", &UIResultDetailInfo::Effects)
      .Field("ScrollView", &UIResultDetailInfo::ScrollView)
      .Field("Container", &UIResultDetailInfo::Container)
      .Field("TypeLabel", &UIResultDetailInfo::TypeLabel)
      .Field("WinScore", &UIResultDetailInfo::WinScore)
      .Field("LoseScore", &UIResultDetailInfo::LoseScore);
}

namespace {

// The tile and effect lists may differ in length; an index past the end gives null, and ShowSlot
// then skips that half.
template <class T>
T* At(const std::vector<TableRef<T>>& list, size_t i) {
  return i < list.size() ? list[i].Get() : nullptr;
}

}  // namespace

void UIResultDetailInfo::ShowSlot(size_t i, const JsonObjectPtr& bonus) {
  PATCHABLE_VOID(ShowSlot, i, bonus);
  UIMahjong* slot = At(Mahjongs, i);
  engine::GameObject* effect = At(Effects, i);
  // A bonus whose tile id names no tile is not shown.
  const std::optional<int32_t> card =
      bonus ? TableCards::Id(JsonUtil::Get<JsonValue>(bonus, "card"), TableCards::Where("result.bonuses", "card"))
            : std::nullopt;
  if (!bonus || !card) {
    if (slot) slot->gameObject()->SetActive(false);
    if (effect) effect->SetActive(false);
    return;
  }
  // Type 1 is a hit: the tile is drawn in full white and its effect shows. Other types are dimmed
  // to 0.8 and have no effect.
  const bool hit = BoardRead::Int(bonus, "type") == 1;
  if (slot) {
    slot->gameObject()->SetActive(true);
    slot->SetData(*card);
    if (engine::Sprite* bg = slot->BG.Get()) {
      bg->SetColor(hit ? engine::Color::White() : engine::Color{0.8f, 0.8f, 0.8f, 1.0f});
    }
  }
  if (effect) effect->SetActive(hit);
}

void UIResultDetailInfo::SetData(const JsonObjectPtr& player) {
  PATCHABLE_VOID(SetData, player);
  const JsonObjectPtr result = JsonUtil::GetObject(player, "result");
  const JsonArrayPtr bonuses = JsonUtil::GetArray(result, "bonuses");
  // Runs over the slots, not the bonuses: with 2 bonuses the slots from index 2 on are hidden, and
  // bonuses past SLOT_COUNT are not shown.
  for (size_t i = 0; i < static_cast<size_t>(SLOT_COUNT); ++i) {
    ShowSlot(i, bonuses && i < bonuses->size() ? (*bonuses)[i].Object() : nullptr);
  }

  if (Container) {
    for (engine::GameObject* child : Container->gameObject()->Children()) gameObject()->runtime().Destroy(child);
  }
  if (const JsonArrayPtr types = JsonUtil::GetArray(result, "types")) {
    for (const JsonValue& type : *types) {
      const std::string text = JsonUtil::ReadAs<std::string>(type);
      // The whole text is compared, so 点炮 is left out while 点炮胡 would still get its label.
      if (text == UIPlayerResultBoard::ZIMO || text == UIPlayerResultBoard::JIEPAO ||
          text == UIPlayerResultBoard::DIANPAO) {
        continue;
      }
      Create(text);
    }
    // Layout waits until the labels exist, and the scroll position is reset after it, on the new
    // contents.
    if (Container) Container->Reposition();
    if (ScrollView) ScrollView->ResetPosition();
  }

  UIPlayerResultBoard::ShowScore(WinScore.Get(), LoseScore.Get(), BoardRead::Int(result, "score"));
}

void UIResultDetailInfo::Create(const std::string& text) {
  PATCHABLE_VOID(Create, text);
  if (!Container || !TypeLabel) return;
  if (engine::Label* label = GameHelper::CreateChild(Container->gameObject(), TypeLabel.Get())) label->SetText(text);
}

}  // namespace qemo::mahjong
