/*
 * Lays out, hides and counts the tiles of one wall segment, with each child's active flag as the
 * record of whether it has been taken. InitGrid stores the count before the layout, because the
 * number of columns and the row's offset derive from it. CatchMahjong and CatchMahjongFromTail
 * then hide tiles from the two ends and return how many they could not take. The tail keeps its
 * position between calls in TailIndex, while the head finds its place anew from the count and
 * skip.
 */
#include "mahjong/table/mahjong_grid.h"

#include <algorithm>

#include "core/patch_slot.h"
#include "engine/tween/tweens.h"
#include "mahjong/table/mahjong_view.h"

#define PATCH_CLASS MahjongGrid

namespace qemo::mahjong {

using engine::GameObject;

ENGINE_CLASS(MahjongGrid, engine::Component, "Qemo.MahjongGrid");

MahjongGrid::~MahjongGrid() = default;

void MahjongGrid::Bind(engine::ClassBinder<MahjongGrid>& c) {
  c.Field("Container", &MahjongGrid::Container)
      .Field("CellSize", &MahjongGrid::CellSize)
      .Field("MahjongsCount", &MahjongGrid::MahjongsCount)
      .Field("Mirror", &MahjongGrid::Mirror);
}

void MahjongGrid::InitGrid(int32_t count) {
  PATCHABLE_VOID(InitGrid, count);
  SetMahjongWallCount(count);
  Reposition();
  // Hidden tiles are included, so they are already face down if they are shown later.
  for (GameObject* child : GetChildList(true)) {
    if (auto* view = child->GetComponent<MahjongView>()) view->SetMahjongState(MahjongView::MjState::Back);
  }
}

void MahjongGrid::SetMahjongWallCount(int32_t count) {
  PATCHABLE_VOID(SetMahjongWallCount, count);
  MahjongsCount = count;
}

int32_t MahjongGrid::WidthCount() const {
  PATCHABLE(WidthCount);
  // An odd tile takes a column of its own: 27 tiles need 13 + 1 = 14 columns.
  return MahjongsCount / 2 + MahjongsCount % 2;
}

GameObject* MahjongGrid::Place(int32_t place) const {
  PATCHABLE(Place, place);
  GameObject* container = Container.Get();
  // A negative place would turn into a huge index in the cast below.
  if (!container || place < 0) return nullptr;
  return container->Child(static_cast<size_t>(place));
}

void MahjongGrid::SetMahjongsActive(bool isEnable) {
  PATCHABLE_VOID(SetMahjongsActive, isEnable);
  GameObject* container = Container.Get();
  if (!container) return;
  for (size_t k = 0; k < container->ChildCount(); ++k) {
    container->Child(k)->SetActive(isEnable && static_cast<int32_t>(k) < MahjongsCount);
  }
}

std::vector<GameObject*> MahjongGrid::GetChildList(bool includeInactive) {
  PATCHABLE(GetChildList, includeInactive);
  std::vector<GameObject*> list;
  GameObject* container = Container.Get();
  if (!container) return list;
  // Counted in whole columns: for 27 tiles the limit is 28. The max keeps a negative count from
  // wrapping in the cast.
  const size_t limitPlaces = static_cast<size_t>(std::max(0, 2 * WidthCount()));
  for (size_t k = 0; k < container->ChildCount(); ++k) {
    GameObject* child = container->Child(k);
    if (k >= limitPlaces) child->SetActive(false);
    if (includeInactive || child->ActiveSelf()) list.push_back(child);
  }
  return list;
}

int32_t MahjongGrid::CatchMahjong(int32_t take, int32_t skip) {
  PATCHABLE(CatchMahjong, take, skip);
  if (take < 1) return take;
  // With MahjongsCount 28, skip 4 and take 2, the walk starts at place 23 and hides 23 and 22 if
  // both stand. Places already hidden are passed without lowering take.
  for (int32_t place = MahjongsCount - skip - 1; place >= 0 && take > 0; --place) {
    GameObject* tile = Place(place);
    if (tile && tile->ActiveSelf()) {
      tile->SetActive(false);
      --take;
    }
  }
  return take;
}

int32_t MahjongGrid::CatchMahjongFromTail(int32_t take) {
  PATCHABLE(CatchMahjongFromTail, take);
  GameObject* container = Container.Get();
  const int32_t pool = container ? static_cast<int32_t>(container->ChildCount()) : 0;
  int32_t place = TailIndex;
  // From TailIndex 1 the places come as 1, 0, 3, 2, 5, 4. If the pool ends first, take is still
  // above zero and is returned as the rest.
  while (take > 0 && place < pool) {
    GameObject* tile = Place(place);
    if (tile && tile->ActiveSelf()) {
      tile->SetActive(false);
      --take;
    }
    // Upper tile, lower tile, then the upper tile of the next column.
    place = (place % 2 != 0) ? place - 1 : place + 3;
  }
  TailIndex = place;
  return take;
}

void MahjongGrid::ResetGrid() {
  PATCHABLE_VOID(ResetGrid);
  TailIndex = 1;
}

void MahjongGrid::ShowMahjongAnimation() {
  PATCHABLE_VOID(ShowMahjongAnimation);
  GameObject* container = Container.Get();
  if (!container) return;
  // An earlier drop that is still running would go on moving the container.
  engine::Tweens::Kill(container);
  container->SetLocalPosition({0, 0.05f, 0.01f});
  engine::Tweens::LocalMoveY(container, 0, 0.5f)->SetEase(engine::Ease::Linear);
}

float MahjongGrid::OffsetX() const {
  PATCHABLE(OffsetX);
  // Half the distance between the first and last column: 14 columns of 0.028 give 0.182. GetOffset
  // steps with the opposite sign, so the row runs from 0.182 to -0.182 and is centred on the
  // container.
  const float offset = CellSize.x * static_cast<float>(WidthCount() - 1) * 0.5f;
  return Mirror ? -offset : offset;
}

engine::Vector3 MahjongGrid::GetOffset() const {
  PATCHABLE(GetOffset);
  engine::Vector3 step{std::max(CellSize.x, 0.0f), std::max(CellSize.y, 0.0f), std::max(CellSize.z, 0.0f)};
  if (!Mirror) step.x = -step.x;
  return step;
}

void MahjongGrid::Reposition() {
  PATCHABLE_VOID(Reposition);
  const engine::Vector3 step = GetOffset();
  const float offsetX = OffsetX();
  int32_t k = 0;
  for (GameObject* tile : GetChildList(false)) {
    // k counts the shown tiles, not child places, so tiles after a hidden one close the gap.
    // step.z is a single depth for the whole row.
    tile->SetLocalPosition({offsetX + step.x * static_cast<float>(k / 2), step.y * static_cast<float>(k % 2), step.z});
    ++k;
  }
}

int32_t MahjongGrid::StandingCount() const {
  PATCHABLE(StandingCount);
  int32_t n = 0;
  for (int32_t k = 0; k < MahjongsCount; ++k) n += IsStanding(k) ? 1 : 0;
  return n;
}

bool MahjongGrid::IsStanding(int32_t place) const {
  PATCHABLE(IsStanding, place);
  GameObject* tile = Place(place);
  return place < MahjongsCount && tile && tile->ActiveSelf();
}

}  // namespace qemo::mahjong
