/*
 * Lays out an object's children in cells of equal size, in child order. Reposition computes each
 * place from a running index and the bound settings, so it must be called again after children or
 * settings change. The JsonConvert functions let the arrangement be read from a name or a number.
 */
#include "engine/grid.h"

#include "engine/game_object.h"

namespace qemo::engine {

ENGINE_CLASS(Grid, Component, "Engine.Grid");

Grid::~Grid() = default;

Arrangement JsonConvert<Arrangement>::From(const JsonValue& value) {
  if (const std::string* name = value.String()) {
    if (*name == "Horizontal") return Arrangement::Horizontal;
    if (*name == "Vertical") return Arrangement::Vertical;
    ThrowJsonMismatch(value, "\"Horizontal\" or \"Vertical\"");
  }
  const int index = FromJson<int>(value);
  if (index != 0 && index != 1) ThrowJsonMismatch(value, "arrangement 0 or 1");
  return static_cast<Arrangement>(index);
}

// Writes the name and not the number; From reads it back to the same value.
JsonValue JsonConvert<Arrangement>::To(Arrangement arrangement) {
  return JsonValue(arrangement == Arrangement::Vertical ? "Vertical" : "Horizontal");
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
  GameObject* object = gameObject();
  if (!object) return;
  int index = 0;
  for (GameObject* child : object->Children()) {
    // A skipped child does not advance the index, so the next one takes its cell and no gap is
    // left.
    if (child->IsDestroyed() || (hideInactive_ && !child->ActiveSelf())) continue;
    // With maxPerLine_ 3, index 5 gives along 2 and across 1: column 2, row 1 when horizontal,
    // column 1, row 2 when vertical. A limit of 0 or less puts all in one line and avoids dividing
    // by zero.
    const int along = maxPerLine_ > 0 ? index % maxPerLine_ : index;
    const int across = maxPerLine_ > 0 ? index / maxPerLine_ : 0;
    const int column = arrangement_ == Arrangement::Horizontal ? along : across;
    const int row = arrangement_ == Arrangement::Horizontal ? across : along;
    const Vector3 position = child->LocalPosition();
    // Rows grow towards negative y: row 1 with a cell height of 50 lies at -50. The child keeps
    // its own z.
    child->SetLocalPosition({static_cast<float>(column) * cellWidth_, -static_cast<float>(row) * cellHeight_, position.z});
    ++index;
  }
}

}  // namespace qemo::engine
