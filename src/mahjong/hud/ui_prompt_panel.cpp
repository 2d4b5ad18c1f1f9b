/*
 * Keeps a pool of arrows for the hand and a pool of tiles for the list of waits. CreatePrompt
 * fills an arrow, which later calls back into OnShowPrompt or OnHidePrompt as the selection
 * changes. _currentShowCard remembers the tile last shown, so that a close request from another
 * tile's arrow is ignored. Hide keeps the arrows for reuse, while Clear destroys them and leaves
 * the panel's tiles.
 */
#include "mahjong/hud/ui_prompt_panel.h"

#include <algorithm>
#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/hud/ui_prompt_hu.h"
#include "mahjong/table/select_card.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPromptPanel

namespace qemo::mahjong {

ENGINE_CLASS(UIPromptPanel, engine::Component, "Qemo.UIPromptPanel");

UIPromptPanel::~UIPromptPanel() = default;

void UIPromptPanel::Bind(engine::ClassBinder<UIPromptPanel>& c) {
  c.Field("Template", &UIPromptPanel::Template)
      .Field("PromptContainer", &UIPromptPanel::PromptContainer)
      .Field("ContainerBG", &UIPromptPanel::ContainerBG)
      .Field("MahjongTemplate", &UIPromptPanel::MahjongTemplate)
      .Field("_localPositonY", &UIPromptPanel::_localPositonY)
      .Method("Hide", &UIPromptPanel::Hide)
      .Method("HidePrompt", &UIPromptPanel::HidePrompt)
      .Method("Clear", &UIPromptPanel::Clear);
}

void UIPromptPanel::CreatePrompt(float x, float y, float z, const Card& tile, PromptWaits waits) {
  PATCHABLE_VOID(CreatePrompt, x, y, z, tile, waits);
  const engine::Vector3 world{x, y, z};
  const engine::Vector3 origin = gameObject()->WorldPosition();
  const engine::Vector3 scale = gameObject()->WorldScale();
  // World distance over world scale gives the local x: a point 2 to the right at scale 0.5 lies at
  // 4. A scale of zero gives 0 instead of a division by zero.
  const float localX = scale.x != 0 ? (world.x - origin.x) / scale.x : 0;
  UIPromptHu* arrow = nullptr;
  // An arrow that already has this tile is taken first, even a hidden one, so that a second call
  // updates it rather than adding another; next comes any hidden arrow, and only then a new one.
  for (const auto& each : _list) {
    if (UIPromptHu* a = each.Get(); a && a->Tile().Id() == tile.Id()) {
      arrow = a;
      break;
    }
  }
  if (!arrow) {
    for (const auto& each : _list) {
      if (UIPromptHu* a = each.Get(); a && !a->gameObject()->ActiveSelf()) {
        arrow = a;
        break;
      }
    }
  }
  if (!arrow) {
    arrow = GameHelper::CreateChild(gameObject(), Template.Get());
    if (!arrow) return;
    _list.emplace_back(arrow);
  }
  arrow->gameObject()->SetActive(true);
  arrow->SetData(gameObject(), tile, std::move(waits));
  // The position comes after SetData, which lowers an arrow still marked as selected by LIFT; in
  // the other order it would end 30 too low.
  arrow->gameObject()->SetLocalPosition({localX, _localPositonY, 0});
}

void UIPromptPanel::Hide() {
  PATCHABLE_VOID(Hide);
  for (const auto& each : _list) {
    if (UIPromptHu* a = each.Get()) a->gameObject()->SetActive(false);
  }
  HidePrompt();
}

void UIPromptPanel::HidePrompt() {
  PATCHABLE_VOID(HidePrompt);
  if (_currentShowCard) OnHidePrompt(*_currentShowCard);
}

void UIPromptPanel::Clear() {
  PATCHABLE_VOID(Clear);
  for (const auto& each : _list) {
    if (UIPromptHu* a = each.Get()) gameObject()->runtime().Destroy(a->gameObject());
  }
  _list.clear();
}

void UIPromptPanel::OnShowPrompt(const Card& tile, const PromptWaits& waits) {
  PATCHABLE_VOID(OnShowPrompt, tile, waits);
  _currentShowCard = tile;
  const size_t count = waits ? waits->size() : 0;
  // Covers both kept tiles and waits: with 5 tiles and 3 waits the last 2 are hidden, with 2 tiles
  // and 3 waits one is made. Null waits hide them all.
  const size_t n = std::max(_mahjongs.size(), count);
  engine::GameObject* container = PromptContainer ? PromptContainer->gameObject() : gameObject();
  for (size_t i = 0; i < n; ++i) {
    UIMahjong* item = i < _mahjongs.size() ? _mahjongs[i].Get() : nullptr;
    if (i >= count) {
      if (item) item->gameObject()->SetActive(false);
      continue;
    }
    if (!item) {
      item = GameHelper::CreateChild(container, MahjongTemplate.Get());
      if (!item) continue;
      // A tile that no longer exists is replaced in its own slot, so slot i keeps matching wait i.
      if (i < _mahjongs.size()) _mahjongs[i] = item;
      else _mahjongs.emplace_back(item);
    }
    const ReadHand& wait = (*waits)[i];
    if (wait.Key) item->SetData(*wait.Key);
    auto labels = item->gameObject()->GetComponentsInChildren<engine::Label>(true);
    if (!labels.empty()) labels.front()->SetText(std::to_string(wait.Remain) + COUNT_SUFFIX);
    item->gameObject()->SetActive(true);
  }
  if (engine::Grid* grid = PromptContainer.Get()) grid->Reposition();
  if (engine::Sprite* bg = ContainerBG.Get()) {
    // Three waits give 70 * 3 + 80 = 290; none gives 80.
    bg->SetWidth(70 * static_cast<int>(count) + 80);
    bg->gameObject()->SetActive(true);
  }
}

void UIPromptPanel::OnHidePrompt(const Card& tile) {
  PATCHABLE_VOID(OnHidePrompt, tile);
  if (_currentShowCard && _currentShowCard->Id() != tile.Id()) return;
  if (engine::Sprite* bg = ContainerBG.Get()) bg->gameObject()->SetActive(false);
}

}  // namespace qemo::mahjong
