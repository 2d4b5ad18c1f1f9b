// One seat's discards, face up in a grid of lines and columns: a first floor centred on
// the area's origin (columns towards -x, lines towards +z), then a second floor one tile
// thickness higher. It animates each new discard, keeps the table's last-discard marker
// over the newest one (the messages "SetBuoyPosition" and "HideBuoy", sent upwards to the
// table view), lights up a discard won on, gives up a claimed one and highlights the
// discards of the selected face. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::mahjong {

class MahjongOutArea : public engine::Component {
 public:
  static constexpr const char* kSetBuoyPosition = "SetBuoyPosition";
  static constexpr const char* kHideBuoy = "HideBuoy";

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongOutArea() override;
  static void Bind(engine::ClassBinder<MahjongOutArea>& c);

  void SetLimit(int32_t line, int32_t column);
  // A new discard: the sound "PlayCard_1"; an odd id on the first floor slides in
  // (0.1 s after 0.15 s) and the marker follows at its end, any other is placed at once.
  // Nothing when no view can be made.
  void AddMahjong(const Card& card);
  // A snapshot: every tile at its cell at once, without sound, animation or marker.
  void UpdateMahjongs(const std::vector<Card>& cards);
  void Clear();
  // The marker over the last discard, when there is one.
  void SetBuoy();
  // The first discard with exactly that id leaves (the marker hides); nothing when none.
  void RemoveCard(const Card& card);
  // The lightning over the discard won on, then its removal after 0.8 s.
  void ShowEffect(const Card& card);
  engine::Routine BeginShowEffect(Card card);
  // The next cell's grid offset, without the centring.
  engine::Vector3 OffsetNext() const;
  bool IsFirstFloor() const;
  // Marks the discards of that face (tile id / 10); none: unmarks every one.
  void MarkCard(std::optional<int32_t> code);
  void ResetCard(const Card& card);
  void OnDiscarded(const JsonValue& context);

  // The local cell of the n-th discard.
  engine::Vector3 CellOf(int32_t n) const;
  const std::vector<engine::Handle<MahjongView>>& OutList() const { return _outList; }

  engine::Vector3 CellSize{0.028f, 0.02f, 0.039f};
  int32_t LineLimit = 2;
  int32_t ColumnLimit = 4;
  int32_t Layer = 8;
  engine::Handle<engine::GameObject> Effect;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  MahjongView* MakeTile(const Card& card);
  void ComputeOffsets();

  float _offsetX = 0;
  float _offsetZ = 0;
  std::vector<engine::Handle<MahjongView>> _outList;
  engine::Vector3 _animationOffset{-0.02f, 0, 0.039f};
  int _selectedSubscription = 0;
  int _outSubscription = 0;
};

}  // namespace qemo::mahjong
