// One 3D tile: a scene object that carries one tile (`Card`) and one tile model, a child
// copied from the factory's template (MahjongCreater). Poses move and turn the model, never
// the view itself; containers place and destroy views. The view owns its model.
#pragma once

#include <cstdint>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh_filter.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/tween/tween.h"
#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class MahjongView : public engine::Component {
 public:
  enum class MjState : int32_t { NotInit = 0, Stand = 1, Front = 2, Back = 3, HorizontalFront = 4, HorizontalBack = 5 };

  // Footprint along the line of tiles and across it.
  static constexpr float kTileWidth = 0.028f;
  static constexpr float kTileHeight = 0.038f;

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongView() override;
  static void Bind(engine::ClassBinder<MahjongView>& c);

  Card Data() const;
  // Also sets Code to the tile's id.
  void SetData(const Card& card);
  int32_t Code() const;
  MjState CurrentViewState() const;
  // Records the pose only; the model stays where it is.
  void SetCurrentViewState(MjState state);
  float Width() const;
  float Height() const;
  // The model's object; null when the view has none.
  engine::GameObject* MeshTrans() const;
  void SetMahjongMesh(engine::GameObject* model);

  // The pose at once (NotInit moves nothing).
  void SetMahjongState(MjState state);
  // The animated change of pose: the rotation tween it started, or null (same pose, a
  // crosswise pose, or a move-only change).
  engine::TweenPtr SwitchState(MjState newState, float duration);
  // Another tile: a new model only when the id differs; the pose is applied in any case.
  void SetMahjongView(const Card& card);
  void SetMahjongView(const Card& card, MjState state);
  // Yellow, or back to white.
  void MarkMahjong(bool isMark);
  // Every vertex colour of the model's own mesh copy.
  void SetColor(engine::Color color);
  void Focus();
  // The model's vertex colour, white when it was never tinted (for dumps and tests).
  bool IsMarked() const;

  // Pose fields (defaults of every view the factory makes).
  engine::Vector3 StandPosition{0, 0.01f, 0};
  engine::Vector3 FrontPosition{0, 0, 0};
  engine::Vector3 BackPosition{0, 0, 0};
  engine::Vector3 HorizontalFrontPosition{0, 0, 0};
  engine::Vector3 HorizontalBackPosition{0, 0, 0};
  engine::Vector3 StandRotation{0, 0, 90};
  engine::Vector3 FrontRotation{-90, 90, 0};
  engine::Vector3 BackRotation{90, 90, 0};
  engine::Vector3 HorizontalFrontRotation{-90, 180, 0};
  engine::Vector3 HorizontalBackRotationn{90, 180, 0};
  // Developer switches, read each frame.
  bool ResetColor = false;
  bool TestYellow = false;

 protected:
  void Update() override;

 private:
  engine::Vector3 PositionOf(MjState state) const;
  engine::Vector3 RotationOf(MjState state) const;
  engine::MeshFilter* MeshFilterOf();

  engine::Handle<engine::GameObject> MahjongMesh;
  MjState _state = MjState::NotInit;
  int32_t _code = 0;
  Card data;
  bool _hasData = false;
  engine::Handle<engine::MeshFilter> _meshFilter;
};

}  // namespace qemo::mahjong
