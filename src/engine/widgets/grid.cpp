/*
 * Places children by a running index, which Reposition turns into a column and a row. Start and
 * Update both come here, and the conversions at the top let data give the arrangement by name or
 * number.
 */
#include "engine/widgets/grid.h"

#include <array>

#include "engine/runtime/game_object.h"

namespace qemo::engine {

namespace {

// In the order of the enum's values, since the index found is cast to Arrangement.
constexpr std::array<const char*, 2> kArrangementNames = {"Horizontal", "Vertical"};

}  // namespace

Arrangement JsonConvert<Arrangement>::From(const JsonValue& value) {
  return static_cast<Arrangement>(
      NamedIndexFromJson(value, kArrangementNames, "\"Horizontal\" or \"Vertical\"", "arrangement 0 or 1"));
}

JsonValue JsonConvert<Arrangement>::To(Arrangement arrangement) {
  return JsonValue(kArrangementNames[arrangement == Arrangement::Vertical ? 1 : 0]);
}

void Grid::Bind(ClassBinder<Grid>& c) {
  c.Field("cellWidth", &Grid::cellWidth_)
      .Field("cellHeight", &Grid::cellHeight_)
      .Field("maxPerLine", &Grid::maxPerLine_)
      .Field("arrangement", &Grid::arrangement_)
      .Field("hideInactive", &Grid::hideInactive_)
      .Method("Reposition", &Grid::Reposition);
}

void Grid::Reposition() {
  // Cleared first, so a request made with SetRepositionNow is used up by any layout, direct calls
  // included.
  repositionNow_ = false;
  GameObject* object = gameObject();
  if (!object) return;
  int index = 0;
  for (GameObject* child : object->Children()) {
    // A skipped child does not advance index, so the rest close up without a gap.
    if (child->IsDestroyed() || (hideInactive_ && !child->ActiveSelf())) continue;
    // With maxPerLine 3, index 4 gives along 1 and across 1; a horizontal grid of 200 by 200 cells
    // puts that child at (200, -200).
    const int along = maxPerLine_ > 0 ? index % maxPerLine_ : index;
    const int across = maxPerLine_ > 0 ? index / maxPerLine_ : 0;
    const int column = arrangement_ == Arrangement::Horizontal ? along : across;
    const int row = arrangement_ == Arrangement::Horizontal ? across : along;
    const Vector3 position = child->LocalPosition();
    // Rows grow downwards, hence the negative y; the child's own z is kept.
    child->SetLocalPosition({static_cast<float>(column) * cellWidth_, -static_cast<float>(row) * cellHeight_, position.z});
    ++index;
  }
}

}  // namespace qemo::engine
