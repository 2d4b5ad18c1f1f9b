// A seat's melds in a line: one MahjongActionContainer per chow, pung or kong, side by
// side in the order they were made (each the meld's length plus CellWidth after the last).
// A meld lays the giver's tile face down at the giver's place relative to the melding
// seat; an added kong puts a fourth tile on its pung, a robbed kong hides it again; the
// tiles of the selected face are tinted. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_action_container.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::mahjong {

class MahjongActionArea : public engine::Component {
 public:
  using ActionType = MahjongActionContainer::ActionType;

  static void Bind(engine::ClassBinder<MahjongActionArea>& c);

  void AddAction(int32_t id, ActionType type, const std::vector<Card>& cards, int32_t seatIndex, int32_t originIndex);
  // The melds of a snapshot's "melds", in order; wins (4xx) are skipped.
  void UpdateMahjongs(const JsonArrayPtr& melds, int32_t seatIndex);
  void Clear();
  // The giver's place relative to the melding seat, 0 to 3.
  static int32_t ComputerVic(int32_t index, int32_t originIndex);
  // The kind a server meld type code is rebuilt as; none for a win.
  static std::optional<ActionType> KindOfType(int32_t type);
  MahjongActionContainer* CreateContainer();
  std::vector<MahjongActionContainer*> Containers() const;

  float CellWidth = 0.01f;
  float Offset = 0;

 private:
  using ContainerRef = engine::Handle<MahjongActionContainer>;
  // The first pung (in meld order) holding a tile of the face code (tile id / 10) that
  // is still a pung, if any.
  MahjongActionContainer* PungOf(int32_t face);

  std::vector<ContainerRef> _mjActionContainers;
  // Indexes over _mjActionContainers, so that a line of many melds is laid out in time
  // linear in its length: the first container of each meld id, and per face code the
  // pungs holding it in meld order (those no longer pungs are dropped when met).
  std::unordered_map<int32_t, ContainerRef> _byId;
  std::unordered_map<int32_t, std::deque<ContainerRef>> _pungsByFace;
};

}  // namespace qemo::mahjong
