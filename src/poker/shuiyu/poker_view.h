// One playing card of the poker tables: a 2D sprite widget (`View2D`) or a 3D model
// (`PokerMesh`, a child copied from the card factory's template, PokerCreater), shown face
// up or face down. Card ids: 0 is a card whose face the client has not been told; the 2D
// face sprite is "Card_" + id / 10, the back "Card_Back"; the 3D template is "Poker_" +
// id / 100 (Poker_0 below 100). A 3D card only records its state: its face is whatever its
// model shows. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"

namespace qemo::poker {

class PokerView : public engine::Component {
 public:
  enum class State : int32_t { Front = 0, Back = 1 };

  static constexpr const char* SPRITE_PREFIX = "Card_";
  static constexpr const char* BACK_SPRITE = "Card_Back";
  // Each half of a flip: the squeeze, then the stretch back.
  static constexpr float FLIP_HALF_SECONDS = 0.1f;

  static void Bind(engine::ClassBinder<PokerView>& c);

  // "Card_" + id / 10.
  static std::string FaceSprite(int32_t id);

  // The face at once with the current state.
  void SetPokerView(int32_t id);
  // The id and face at once: a 2D card shows the back or the face at the sprite's natural
  // size; a 3D card gets the new template's model only when the id changes (none when the
  // factory has no template). Then SetPokerState.
  void SetPokerView(int32_t id, State state);
  // Records the state; a 2D card shows the face or the back without resizing.
  void SetPokerState(State state);
  // Turns the card over: nothing for the state it has; else the state is recorded at once,
  // and a 2D sprite squeezes its x scale to 0 in 0.1 s, takes the face of the id it has
  // then (or the back), and stretches back to 1 in 0.1 s. Returns at once.
  void SwitchState(State state);
  // The 2D sprite's depth; nothing for a 3D card.
  void SetDepth(int32_t depth);

  // The model's object; null for a 2D card or a 3D card without a model.
  engine::GameObject* MeshTrans() const;

  bool Is3DView = false;
  engine::Handle<engine::GameObject> PokerMesh;
  engine::Handle<engine::Sprite> View2D;
  int32_t PokerID = 0;
  State CurrentViewState = State::Front;

 private:
  void ShowSprite(State state);
};

}  // namespace qemo::poker
