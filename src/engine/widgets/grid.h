// Lays out its children in cells: in child order from (0, 0), rightwards then down
// (Horizontal) or downwards then right (Vertical), maxPerLine to a line (0: one line).
// Inactive children are skipped when hideInactive is set. It lays out once before its
// first frame, on each Reposition and in the frame after SetRepositionNow.
#pragma once

#include <cstdint>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

enum class Arrangement : uint8_t { Horizontal, Vertical };

template <>
struct JsonConvert<Arrangement> {
  static Arrangement From(const JsonValue& value);
  static JsonValue To(Arrangement arrangement);
};

class Grid : public Component {
 public:
  static void Bind(ClassBinder<Grid>& c);

  float CellWidth() const { return cellWidth_; }
  void SetCellWidth(float width) { cellWidth_ = width; }
  float CellHeight() const { return cellHeight_; }
  void SetCellHeight(float height) { cellHeight_ = height; }
  int MaxPerLine() const { return maxPerLine_; }
  void SetMaxPerLine(int count) { maxPerLine_ = count; }
  Arrangement GetArrangement() const { return arrangement_; }
  void SetArrangement(Arrangement arrangement) { arrangement_ = arrangement; }
  bool HideInactive() const { return hideInactive_; }
  void SetHideInactive(bool hide) { hideInactive_ = hide; }

  void Reposition();
  // Lays out again in its next frame.
  void SetRepositionNow() { repositionNow_ = true; }
  bool RepositionNow() const { return repositionNow_; }

 protected:
  void Start() override { Reposition(); }
  void Update() override {
    if (repositionNow_) Reposition();
  }

 private:
  float cellWidth_ = 200;
  float cellHeight_ = 200;
  int maxPerLine_ = 0;
  Arrangement arrangement_ = Arrangement::Horizontal;
  bool hideInactive_ = true;
  bool repositionNow_ = false;
};

}  // namespace qemo::engine
