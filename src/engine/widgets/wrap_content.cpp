/*
 * Collects the child rows, sorts them and lays them out one item size apart along the scroll
 * view's direction. Start sorts first, then wraps once and listens for panel moves; each move
 * calls the virtual WrapContentNow. Rows are held by handle, so destroyed ones are skipped later.
 */
#include "engine/widgets/wrap_content.h"

#include <algorithm>
#include <cmath>

namespace qemo::engine {

void WrapContent::Bind(ClassBinder<WrapContent>& c) {
  c.Field("itemSize", &WrapContent::itemSize_)
      .Field("cullContent", &WrapContent::cullContent_)
      .Field("minIndex", &WrapContent::minIndex_)
      .Field("maxIndex", &WrapContent::maxIndex_)
      .Field("hideInactive", &WrapContent::hideInactive_);
}

void WrapContent::Start() {
  SortBasedOnScrollMovement();
  WrapContentNow();
  // Needs the sort above, which looks up panel_. The listener captures this, so OnDestroy has to
  // remove it.
  if (Panel* panel = panel_.Get()) panel->AddMoveListener(this, [this](Panel&) { WrapContentNow(); });
  firstTime_ = false;
}

void WrapContent::OnDestroy() {
  if (Panel* panel = panel_.Get()) panel->RemoveMoveListeners(this);
}

bool WrapContent::CacheScrollView() {
  GameObject* object = gameObject();
  panel_ = object ? object->GetComponentInParent<Panel>() : nullptr;
  scroll_ = panel_ ? panel_->gameObject()->GetComponent<ScrollView>() : nullptr;
  if (!scroll_) return false;
  if (scroll_->GetMovement() == Movement::Horizontal) horizontal_ = true;
  else if (scroll_->GetMovement() == Movement::Vertical) horizontal_ = false;
  else return false;
  return true;
}

void WrapContent::Sort(bool byName) {
  if (!CacheScrollView()) return;
  rows_.clear();
  for (GameObject* child : gameObject()->Children()) {
    if (child->IsDestroyed() || (hideInactive_ && !child->ActiveSelf())) continue;
    rows_.emplace_back(child);
  }
  // Stable, so rows with equal names or positions keep their child order.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Handle<GameObject>& a, const Handle<GameObject>& b) {
    if (byName) return a->Name() < b->Name();
    if (horizontal_) return a->LocalPosition().x < b->LocalPosition().x;
    // Y points up, so the larger y comes first.
    return a->LocalPosition().y > b->LocalPosition().y;
  });
  ResetChildPositions();
}

void WrapContent::SortBasedOnScrollMovement() { Sort(false); }

void WrapContent::SortAlphabetically() { Sort(true); }

void WrapContent::ResetChildPositions() {
  int k = 0;
  for (const Handle<GameObject>& row : rows_) {
    // A gone row does not use up a k, so the layout has no gap.
    if (!row) continue;
    const Vector3 p = row->LocalPosition();
    const float offset = static_cast<float>(k * itemSize_);
    // At item size 100 a vertical list puts its rows at y 0, -100, -200; the cross axis becomes 0
    // and z is kept.
    row->SetLocalPosition(horizontal_ ? Vector3{offset, 0, p.z} : Vector3{0, -offset, p.z});
    UpdateItem(row.Get(), k);
    ++k;
  }
}

void WrapContent::UpdateItem(GameObject* row, int index) {
  if (!onInitializeItem) return;
  const Vector3 p = row->LocalPosition();
  const float along = horizontal_ ? p.x : p.y;
  // The real index carries the sign of the position: y -200 at item size 100 gives -2. Rounding,
  // not truncating, absorbs small float errors.
  onInitializeItem(row, index, static_cast<int>(std::nearbyint(along / static_cast<float>(itemSize_))));
}

std::vector<GameObject*> WrapContent::Rows() const {
  std::vector<GameObject*> rows;
  for (const Handle<GameObject>& row : rows_) {
    if (row) rows.push_back(row.Get());
  }
  return rows;
}

std::array<Vector3, 4> WrapContent::LocalCorners() const {
  std::array<Vector3, 4> corners{};
  const Panel* panel = panel_.Get();
  const GameObject* object = gameObject();
  // Without a panel or object, four zero corners are returned.
  if (!panel || !object) return corners;
  const std::array<Vector3, 4> world = panel->WorldCorners();
  const Vector3 origin = object->WorldPosition();
  const Vector3 scale = object->WorldScale();
  for (size_t i = 0; i < 4; ++i) corners[i] = Vector3::Divide(world[i] - origin, scale);
  return corners;
}

}  // namespace qemo::engine
