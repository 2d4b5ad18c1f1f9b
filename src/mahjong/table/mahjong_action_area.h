// A seat's melds in a line: one MahjongActionContainer per chow, pung or kong, side by
// side in the order they were made (each the meld's length plus CellWidth after the last).
// A meld lays the giver's tile face down at the giver's place relative to the melding
// seat; an added kong puts a fourth tile on its pung, a robbed kong hides it again; the
// tiles of the selected face are tinted. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::mahjong {

class MahjongActionContainer : public engine::Component {
 public:
  enum class ActionType : int32_t { Chi = 0, Peng = 1, Gang = 2, AnGang = 3, PengGang = 4, Hu = 5, QiangGang = 6 };

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongActionContainer() override;

  // Makes and lays out the tiles: three side by side, a fourth on the middle one; a
  // concealed kong face down (its fourth face up for the viewer or in a replay), every
  // other kind face up with the tile at 1-based position backIndex face down.
  void AddAction(int32_t id, ActionType type, const std::vector<Card>& cards, int32_t backIndex);
  // A pung becomes an added kong with the card on top; other kinds ignore it.
  void SetPengGang(const Card& card);
  // An added kong becomes robbed and its fourth tile hides; other kinds ignore it.
  void SetQiangGang();
  void MarkCard(std::optional<int32_t> code);
  void ResetCard(const Card& card);

  int32_t ID = 0;
  ActionType Type = ActionType::Chi;
  engine::Vector3 CellSize{0.028f, 0.02f, 0.039f};
  bool IsMe = false;
  std::vector<engine::Handle<MahjongView>> MjList;
  float Width = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _selectedSubscription = 0;
  int _outSubscription = 0;
};

class MahjongActionArea : public engine::Component {
 public:
  using ActionType = MahjongActionContainer::ActionType;

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongActionArea() override;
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
  std::vector<engine::Handle<MahjongActionContainer>> _mjActionContainers;
};

}  // namespace qemo::mahjong
