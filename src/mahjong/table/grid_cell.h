// The cell of the n-th tile in an area laid out as a grid from its origin: a line of
// columns towards -x, the next line towards +z, and once every line is full a floor one
// cell higher. No cell (the origin) while the area has no lines or no columns.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"

namespace qemo::mahjong {

inline engine::Vector3 GridCell(int32_t n, const engine::Vector3& cellSize, int32_t lineLimit, int32_t columnLimit) {
  if (columnLimit <= 0 || lineLimit <= 0) return {};
  const int32_t column = n % columnLimit;
  const int32_t line = (n / columnLimit) % lineLimit;
  const int32_t floor = n / (lineLimit * columnLimit);
  return {-cellSize.x * static_cast<float>(column), cellSize.y * static_cast<float>(floor),
          cellSize.z * static_cast<float>(line)};
}

}  // namespace qemo::mahjong
