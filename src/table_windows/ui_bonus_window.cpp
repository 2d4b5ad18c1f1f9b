/*
 * Fills the bonus window from the finished round's player list in two passes over the same
 * filtered players. The first draws the bonus tiles into one shared set of slots, so the last
 * player with a bonus list decides what stays visible. The second adds a text line with the hit
 * count for each winner. Each grid is laid out again after its children have changed.
 */
#include "table_windows/ui_bonus_window.h"

#include <string>

#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/widgets/sprite.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIBonusWindow

namespace qemo {

void UIBonusWindow::Bind(engine::ClassBinder<UIBonusWindow>& c) {
  c.Field("Mahjongs", &UIBonusWindow::Mahjongs)
      .Field("Effects", &UIBonusWindow::Effects)
      .Field("Template", &UIBonusWindow::Template)
      .Field("Container", &UIBonusWindow::Container)
      .Field("MahjongContainer", &UIBonusWindow::MahjongContainer)
      .Method("SetWindowData", &UIBonusWindow::SetWindowData);
}

void UIBonusWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  const JsonArrayPtr all = json ? json->Array() : nullptr;
  if (!all) {
    engine::Log::Error("BonusWindow: the window data is no array");
    return;
  }
  // Entries that are no object or have no positive uid are dropped here, so neither pass meets an
  // empty seat.
  std::vector<JsonObjectPtr> players;
  for (const JsonValue& entry : *all) {
    JsonObjectPtr player = entry.Object();
    if (player && BoardRead::Int(player, "uid") > 0) players.push_back(player);
  }

  for (const JsonObjectPtr& player : players) {
    const JsonArrayPtr bonuses = JsonUtil::GetArray(JsonUtil::GetObject(player, "result"), "bonuses");
    if (!bonuses) continue;
    for (size_t k = 0; k < Mahjongs.size(); ++k) {
      engine::GameObject* slot = Mahjongs[k].target.Get();
      engine::GameObject* effect = k < Effects.size() ? Effects[k].target.Get() : nullptr;
      if (!slot) continue;
      // With two bonuses and six slots, slots 0 and 1 are shown and 2 to 5 hidden. Bonuses beyond
      // the last slot are not drawn, but the hit count below still includes them.
      if (k >= bonuses->size()) {
        slot->SetActive(false);
        continue;
      }
      // Shown again: an earlier player's shorter list may have hidden it.
      slot->SetActive(true);
      const JsonObjectPtr bonus = (*bonuses)[k].Object();
      engine::GameObject* face = slot->Child(0);
      if (engine::Sprite* sprite = face ? face->GetComponent<engine::Sprite>() : nullptr) {
        // Integer division drops the last digit of the card number: 253 and 251 both give the
        // sprite "card_25".
        sprite->SetSpriteName("card_" + std::to_string(BoardRead::Int(bonus, "card") / 10));
        sprite->MakePixelPerfect();
      }
      // Type 1 marks a hit; the count for the winner's line uses the same test, so the two must
      // change together.
      if (effect) effect->SetActive(BoardRead::Int(bonus, "type") == 1);
    }
    if (MahjongContainer) MahjongContainer->Reposition();
  }

  for (const JsonObjectPtr& player : players) {
    const JsonObjectPtr result = JsonUtil::GetObject(player, "result");
    const JsonArrayPtr bonuses = JsonUtil::GetArray(result, "bonuses");
    if (!JsonUtil::Get<bool>(result, "isWinner") || !bonuses || !Container || !Template) continue;
    int hits = 0;
    // Bonus types 1, 0, 1 give two hits, and the line reads the nickname followed by "中2匹".
    for (const JsonValue& bonus : *bonuses) hits += BoardRead::Int(bonus.Object(), "type") == 1 ? 1 : 0;
    if (engine::Label* line = GameHelper::CreateChild(Container->gameObject(), Template.Get())) {
      line->SetText(JsonUtil::Get<std::string>(player, "nickname") + "中" + std::to_string(hits) + "匹");
    }
  }
  if (Container) Container->Reposition();
}

}  // namespace qemo
