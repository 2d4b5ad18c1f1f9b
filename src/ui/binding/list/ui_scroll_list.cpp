/*
 * Recycles a limited set of child objects over a longer list. SortByChild collects the children;
 * WrapContentNow shifts a row that has left the covered stretch by the whole length of the set, so
 * that it reappears at the other end, and UpdateItem tells it which element it now stands for.
 * That index is derived from the row's position, growing with x in a horizontal list and with
 * falling y in a vertical one. _realItemCount bounds the wrapping at the far end.
 */
#include "ui/binding/list/ui_scroll_list.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "patch/msg_handler.h"

#define PATCH_CLASS UIScrollList

namespace qemo {

ENGINE_CLASS(UIScrollList, engine::WrapContent, "Qemo.UIScrollList");

UIScrollList::~UIScrollList() = default;

void UIScrollList::Bind(engine::ClassBinder<UIScrollList>& c) {
  c.Field("_realItemCount", &UIScrollList::_realItemCount);
}

int32_t UIScrollList::MinIndex() const {
  PATCHABLE(MinIndex);
  return horizontal_ ? _horizon_min : _virtical_min;
}

int32_t UIScrollList::MaxIndex() const {
  PATCHABLE(MaxIndex);
  return horizontal_ ? _horizon_max : _virtical_max;
}

// Moves the window of shown indices to start at v: with 5 rows, 3 gives 3 to 7. With no rows both
// ends become v.
void UIScrollList::SetMinIndex(int32_t v) {
  PATCHABLE_VOID(SetMinIndex, v);
  const int32_t n = static_cast<int32_t>(rows_.size());
  int32_t& min = horizontal_ ? _horizon_min : _virtical_min;
  int32_t& max = horizontal_ ? _horizon_max : _virtical_max;
  min = v;
  max = n > 0 ? v + n - 1 : v;
}

// The mirror of SetMinIndex, fixing the far end: with 5 rows, 7 gives 3 to 7.
void UIScrollList::SetMaxIndex(int32_t v) {
  PATCHABLE_VOID(SetMaxIndex, v);
  const int32_t n = static_cast<int32_t>(rows_.size());
  int32_t& min = horizontal_ ? _horizon_min : _virtical_min;
  int32_t& max = horizontal_ ? _horizon_max : _virtical_max;
  max = v;
  min = n > 0 ? v - n + 1 : v;
}

void UIScrollList::ShowIndex() {
  PATCHABLE_VOID(ShowIndex);
  const std::string direction = horizontal_ ? "Horizontal:" : "Vertical:";
  engine::Log::Info(direction + std::to_string(MinIndex()));
  engine::Log::Info(direction + std::to_string(MaxIndex()));
}

// Takes the children in the order the object lists them and then positions them. Without a scroll
// view it returns early and the rows collected before stay.
void UIScrollList::SortByChild() {
  PATCHABLE_VOID(SortByChild);
  if (!CacheScrollView()) return;
  rows_.clear();
  for (engine::GameObject* child : gameObject()->Children()) {
    if (child->IsDestroyed() || (HideInactive() && !child->ActiveSelf())) continue;
    rows_.emplace_back(child);
  }
  ResetChildPositions();
}

void UIScrollList::Clear() {
  PATCHABLE_VOID(Clear);
  rows_.clear();
  for (engine::GameObject* child : gameObject()->Children()) gameObject()->runtime().Destroy(child);
}

void UIScrollList::WrapContentNow() {
  PATCHABLE_VOID(WrapContentNow);
  // The ItemSize test also keeps the divisions here and in UpdateItem from dividing by zero.
  if (!panel_ || !scroll_ || rows_.empty() || ItemSize() <= 0) return;
  const float s = static_cast<float>(ItemSize());
  // With 5 rows of 100, e is 250 and span 500. In a vertical list centred on y -300, a row at y 0
  // has d 300, so it moves to y -500 and stands for index 5, provided _realItemCount is above 5.
  const float e = s * static_cast<float>(rows_.size()) * 0.5f;
  const float span = e * 2;
  const std::array<engine::Vector3, 4> corners = LocalCorners();
  const engine::Vector3 c0 = corners[0], c2 = corners[2];
  const float centreX = (c0.x + c2.x) / 2, centreY = (c0.y + c2.y) / 2;
  const bool limited = MinLimit() != MaxLimit();
  auto outside = [&](int a) { return limited && (a < MinLimit() || a > MaxLimit()); };
  bool allWithinRange = true;
  for (size_t i = 0; i < rows_.size(); ++i) {
    engine::GameObject* row = rows_[i].Get();
    if (!row) continue;
    const int k = static_cast<int>(i);
    engine::Vector3 p = row->LocalPosition();
    float d = horizontal_ ? p.x - centreX : p.y - centreY;
    if (horizontal_) {
      if (d < -e) {
        const float x = p.x + span;
        // Rounded, because a float position slightly below a multiple of s would be truncated to
        // the wrong index.
        const int a = static_cast<int>(std::nearbyint(x / s));
        if (outside(a) || a >= _realItemCount) {
          allWithinRange = false;
        } else {
          // The position is set before UpdateItem, which reads the index back from it.
          row->SetLocalPosition({x, p.y, p.z});
          SetMaxIndex(std::abs(a));
          UpdateItem(row, k);
        }
        d = x - centreX;
      } else if (d > e) {
        const float x = p.x - span;
        const int a = static_cast<int>(std::nearbyint(x / s));
        if (a < 0 || outside(a)) {
          allWithinRange = false;
        } else {
          row->SetLocalPosition({x, p.y, p.z});
          SetMinIndex(std::abs(a));
          UpdateItem(row, k);
        }
        d = x - centreX;
      } else if (firstTime_) {
        // A row that needn't move must still be filled on the first pass.
        UpdateItem(row, k);
      }
      if (CullContent()) {
        const float dd = d + panel_->ClipOffset().x - gameObject()->LocalPosition().x;
        row->SetActive(c0.x - s < dd && dd < c2.x + s);
      }
    } else {
      if (d < -e) {
        const float y = p.y + span;
        const int a = static_cast<int>(std::nearbyint(y / s));
        // Positions run downwards from 0, so a value above 0 lies before the first element. At the
        // other end, with 12 elements, -11 is the last one allowed and -12 is refused.
        if (a > 0 || outside(a)) {
          allWithinRange = false;
        } else {
          row->SetLocalPosition({p.x, y, p.z});
          SetMinIndex(std::abs(a));
          UpdateItem(row, k);
        }
        d = y - centreY;
      } else if (d > e) {
        const float y = p.y - span;
        const int a = static_cast<int>(std::nearbyint(y / s));
        if (a <= -_realItemCount || outside(a)) {
          allWithinRange = false;
        } else {
          row->SetLocalPosition({p.x, y, p.z});
          SetMaxIndex(std::abs(a));
          UpdateItem(row, k);
        }
        d = y - centreY;
      } else if (firstTime_) {
        UpdateItem(row, k);
      }
      if (CullContent()) {
        const float dd = d + panel_->ClipOffset().y - gameObject()->LocalPosition().y;
        row->SetActive(c0.y - s < dd && dd < c2.y + s);
      }
    }
  }
  // A refused move means a row reached an end or a limit, so the view is held within the panel;
  // otherwise it may scroll on. The bounds are invalidated because moved rows change the extent of
  // the content.
  scroll_->SetRestrictWithinPanel(!allWithinRange);
  scroll_->InvalidateBounds();
}

void UIScrollList::UpdateItem(engine::GameObject* row, int index) {
  PATCHABLE_VOID(UpdateItem, row, index);
  const engine::Vector3 p = row->LocalPosition();
  const float along = scroll_ && scroll_->GetMovement() == engine::Movement::Vertical ? p.y : p.x;
  const int realIndex = static_cast<int>(std::nearbyint(along / static_cast<float>(ItemSize())));
  // The callback gets the signed index and the message its absolute value: y -300 with items of
  // 100 gives -3 and 3.
  if (onInitializeItem) onInitializeItem(row, index, realIndex);
  MsgEvent::SendMessageToLogic(row, ON_UPDATE_ITEM, JsonValue(static_cast<int32_t>(std::abs(realIndex))), false);
}

}  // namespace qemo
