// The tiles a seat has won with, face up beside it in a small grid from the area's
// origin (columns towards -x, lines towards +z, a second floor 0.02 higher from the ninth
// tile), with an effect over a tile won by self-draw. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/animator.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::mahjong {

class MahjongHuArea : public engine::Component {
 public:
  static constexpr const char* kEffectState = "liuguang";

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongHuArea() override;
  static void Bind(engine::ClassBinder<MahjongHuArea>& c);

  // A won tile at its cell; self-drawn (isZimo): the effect over it for 1.1 s.
  void AddMahjong(const Card& card, bool isZimo);
  void UpdateMahjongs(const std::vector<Card>& cards);
  // Destroys every won tile and hides the effect.
  void Clear();
  engine::Routine ShowEffect(engine::Handle<MahjongView> huMj, engine::Vector3 position);
  engine::Vector3 CellOf(int32_t n) const;
  const std::vector<engine::Handle<MahjongView>>& HuList() const { return _huList; }

  engine::Vector3 CellSize{0.028f, 0.02f, 0.039f};
  int32_t LineLimit = 2;
  int32_t ColumnLimit = 4;
  engine::Handle<engine::GameObject> Effect;

 protected:
  void Start() override;

 private:
  std::vector<engine::Handle<MahjongView>> _huList;
  std::vector<engine::Handle<engine::Animator>> ani;
};

}  // namespace qemo::mahjong
