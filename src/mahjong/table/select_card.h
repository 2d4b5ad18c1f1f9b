// One tile of the local hand as the player picks it: a selection raises it (and a second
// one discards it), a drag past the out line shows a floating copy that follows the
// pointer, and a release there discards it. Discarding invokes "board.discard" only while
// the board lets the local player discard. The static SelectCode (the raised or dragged
// tile's id) and two events let the areas mark the tiles of that face. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "chat/static_event.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/select_object_listener.h"

namespace qemo::mahjong {

class SelectCard : public engine::Component {
 public:
  static constexpr const char* COLLISION_SOUND = "CardCollision";
  static constexpr float kRaisedHeight = 0.01f;
  static constexpr float kRaiseDuration = 0.1f;

  static void Bind(engine::ClassBinder<SelectCard>& c);

  bool IsSelect() const;
  // A change raises or lowers the tile.
  void SetIsSelect(bool isSelect);
  bool IsOverOutLine() const;
  void SetIsOverOutLine(bool isOver);

  // Messages.
  void OnSelected(bool isSelect);
  void OverOutLine(engine::Vector3 inputPosition);
  void OnDragOut(bool isOut);
  void SubmitCards();

  engine::GameObject* FloatingCopy() const { return _view.Get(); }

  float OffsetX = 0;
  float OffsetY = 0;
  float OffsetZ = 2.0f;
  int32_t ViewLayer = 0;

  // The id of the raised or dragged tile; raising OnSelectedCard whenever it changes.
  static std::optional<int32_t> SelectCode();
  static void SetSelectCode(std::optional<int32_t> code);
  static StaticEvent<std::optional<int32_t>>& OnSelectedCard();
  static StaticEvent<const Card&>& OnOutCard();

 protected:
  void Start() override;

 private:
  engine::Routine Raise(bool raised);
  void ReadCard();

  bool _isSelect = false;
  bool _isOverOutLine = false;
  Card _card;
  engine::Handle<engine::GameObject> _view;
  engine::Vector3 _inputPosition;
};

}  // namespace qemo::mahjong
