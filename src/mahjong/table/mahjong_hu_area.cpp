/*
 * Lays out a seat's won tiles and plays an effect over a self-drawn one. AddMahjong and
 * UpdateMahjongs both take the next cell from the size of _huList, so the list owns the layout as
 * well as the views. Start gathers the animators under Effect, and ShowEffect replays them.
 */
#include "mahjong/table/mahjong_hu_area.h"

#include "core/patch_slot.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "mahjong/table/grid_cell.h"
#include "mahjong/table/mahjong_creater.h"

#define PATCH_CLASS MahjongHuArea

namespace qemo::mahjong {

using engine::GameObject;
using engine::Vector3;

void MahjongHuArea::Bind(engine::ClassBinder<MahjongHuArea>& c) {
  c.Field("CellSize", &MahjongHuArea::CellSize)
      .Field("LineLimit", &MahjongHuArea::LineLimit)
      .Field("ColumnLimit", &MahjongHuArea::ColumnLimit)
      .Field("Effect", &MahjongHuArea::Effect);
}

Vector3 MahjongHuArea::CellOf(int32_t n) const {
  PATCHABLE(CellOf, n);
  return GridCell(n, CellSize, LineLimit, ColumnLimit);
}

void MahjongHuArea::AddMahjong(const Card& card, bool isZimo) {
  PATCHABLE_VOID(AddMahjong, card, isZimo);
  MahjongView* view = MahjongCreater::CreateMahjongView(card, gameObject(), MahjongView::MjState::Front, "");
  // A tile without a view is not listed, so the next one takes its cell and the grid has no gap.
  if (!view) return;
  const Vector3 cell = CellOf(static_cast<int32_t>(_huList.size()));
  view->gameObject()->SetLocalPosition(cell);
  if (isZimo) StartRoutine(ShowEffect(view, cell));
  _huList.emplace_back(view);
}

// Appends to what is already listed. For a fresh snapshot, Clear has to run first, or the tiles
// continue after the old ones.
void MahjongHuArea::UpdateMahjongs(const std::vector<Card>& cards) {
  PATCHABLE_VOID(UpdateMahjongs, cards);
  for (const Card& card : cards) {
    MahjongView* view = MahjongCreater::CreateMahjongView(card, gameObject(), MahjongView::MjState::Front, "");
    if (!view) continue;
    view->gameObject()->SetLocalPosition(CellOf(static_cast<int32_t>(_huList.size())));
    _huList.emplace_back(view);
  }
}

void MahjongHuArea::Clear() {
  PATCHABLE_VOID(Clear);
  for (const auto& view : _huList) {
    if (view) view->gameObject()->runtime().Destroy(view->gameObject());
  }
  _huList.clear();
  if (GameObject* effect = Effect.Get()) effect->SetActive(false);
}

engine::Routine MahjongHuArea::ShowEffect(engine::Handle<MahjongView> huMj, Vector3 position) {
  PATCHABLE_ROUTINE(ShowEffect, huMj.Get(), position);
  if (huMj) huMj->gameObject()->SetLocalPosition(position);
  GameObject* effect = Effect.Get();
  if (!effect) co_return;
  // Switching off, moving, then switching on restarts an effect that is still showing from an
  // earlier win.
  effect->SetActive(false);
  effect->SetLocalPosition(position);
  effect->SetActive(true);
  for (const auto& animator : ani) {
    if (animator) animator->Play(kEffectState, 0, 0);
  }
  co_await engine::WaitSeconds(1.1);
  // Effect is read again because its object may have been destroyed during the wait.
  if (GameObject* still = Effect.Get()) still->SetActive(false);
}

void MahjongHuArea::Start() {
  PATCHABLE_VOID(Start);
  GameObject* effect = Effect.Get();
  if (!effect) return;
  effect->SetActive(false);
  for (engine::Animator* animator : effect->GetComponentsInChildren<engine::Animator>(true)) ani.emplace_back(animator);
}

}  // namespace qemo::mahjong
