// One segment of the wall, in front of one table seat: a fixed pool of face-down wall
// tiles (the children of `Container`, child k being tile place k) that it lays out, shows
// and hides; it never makes or destroys a tile. Place k lies in column k / 2 and layer
// k % 2 (even: lower). The wall's head takes places going down from the top end
// (MahjongsCount - 1), the tail going up; a hidden tile is a tile taken. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo::mahjong {

class MahjongGrid : public engine::Component {
 public:
  static constexpr int32_t limit = 2;

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongGrid() override;
  static void Bind(engine::ClassBinder<MahjongGrid>& c);

  // The length, a layout of the shown tiles, and every pool tile face down.
  void InitGrid(int32_t count);
  void SetMahjongWallCount(int32_t count);
  int32_t WidthCount() const;
  // Child k shown when k < MahjongsCount and isEnable.
  void SetMahjongsActive(bool isEnable);
  // The pool in child order; a child at 2 x WidthCount or beyond is hidden first.
  std::vector<engine::GameObject*> GetChildList(bool includeInactive);
  // Head take: hides the standing tiles below MahjongsCount - skip from the highest down,
  // one per tile to take; the tiles still to take.
  int32_t CatchMahjong(int32_t take, int32_t skip);
  // Tail take from TailIndex: upper tile, lower tile, then the next column's upper tile;
  // taken tiles are passed over. The tiles still to take; TailIndex keeps the next place.
  int32_t CatchMahjongFromTail(int32_t take);
  // The tail starts again at the upper tile of the first column.
  void ResetGrid();
  // The segment drops from 0.05 above into place in 0.5 s.
  void ShowMahjongAnimation();
  float OffsetX() const;
  engine::Vector3 GetOffset() const;
  void Reposition();
  // Standing tiles on places below MahjongsCount, and whether place k stands.
  int32_t StandingCount() const;
  bool IsStanding(int32_t place) const;

  engine::Handle<engine::GameObject> Container;
  engine::Vector3 CellSize{0.028f, 0.02f, 0};
  int32_t MahjongsCount = 0;
  bool Mirror = false;
  int32_t TailIndex = 1;

 private:
  engine::GameObject* Place(int32_t place) const;
};

}  // namespace qemo::mahjong
