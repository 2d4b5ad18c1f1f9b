/*
 * Keeps one tile's card, pose and model in step. SetMahjongView replaces the model when the card
 * id differs, then hands the pose to SetMahjongState, which places the model at once; SwitchState
 * moves and turns it with tweens instead. Both take their targets from the pose fields, and the
 * recorded _state also decides the footprint that Width and Height report. Colour reaches the
 * model through a cached mesh filter, which has to be dropped whenever the model changes.
 */
#include "mahjong/table/mahjong_view.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "mahjong/table/mahjong_creater.h"

#define PATCH_CLASS MahjongView

namespace qemo::mahjong {

using engine::Vector3;
using MjState = MahjongView::MjState;

ENGINE_CLASS(MahjongView, engine::Component, "Qemo.MahjongView");

MahjongView::~MahjongView() = default;

// MahjongMesh is bound but _hasData is not, so a view whose model came in through the binding
// still has that model replaced by its first SetMahjongView.
void MahjongView::Bind(engine::ClassBinder<MahjongView>& c) {
  c.Field("StandPosition", &MahjongView::StandPosition)
      .Field("FrontPosition", &MahjongView::FrontPosition)
      .Field("BackPosition", &MahjongView::BackPosition)
      .Field("HorizontalFrontPosition", &MahjongView::HorizontalFrontPosition)
      .Field("HorizontalBackPosition", &MahjongView::HorizontalBackPosition)
      .Field("StandRotation", &MahjongView::StandRotation)
      .Field("FrontRotation", &MahjongView::FrontRotation)
      .Field("BackRotation", &MahjongView::BackRotation)
      .Field("HorizontalFrontRotation", &MahjongView::HorizontalFrontRotation)
      .Field("HorizontalBackRotationn", &MahjongView::HorizontalBackRotationn)
      .Field("MahjongMesh", &MahjongView::MahjongMesh)
      .Field("ResetColor", &MahjongView::ResetColor)
      .Field("TestYellow", &MahjongView::TestYellow);
}

Card MahjongView::Data() const {
  PATCHABLE(Data);
  return data;
}

void MahjongView::SetData(const Card& card) {
  PATCHABLE_VOID(SetData, card);
  data = card;
  _hasData = true;
  _code = card.Id();
}

int32_t MahjongView::Code() const {
  PATCHABLE(Code);
  return _code;
}

MjState MahjongView::CurrentViewState() const {
  PATCHABLE(CurrentViewState);
  return _state;
}

// Afterwards SwitchState to the recorded pose returns without touching the model, while
// SetMahjongState still applies it.
void MahjongView::SetCurrentViewState(MjState state) {
  PATCHABLE_VOID(SetCurrentViewState, state);
  _state = state;
}

float MahjongView::Width() const {
  PATCHABLE(Width);
  // A crosswise tile swaps its sides: 0.038 along the line and 0.028 across it, against 0.028 and
  // 0.038 in the other poses.
  const bool crosswise = _state == MjState::HorizontalFront || _state == MjState::HorizontalBack;
  return crosswise ? kTileHeight : kTileWidth;
}

float MahjongView::Height() const {
  PATCHABLE(Height);
  const bool crosswise = _state == MjState::HorizontalFront || _state == MjState::HorizontalBack;
  return crosswise ? kTileWidth : kTileHeight;
}

engine::GameObject* MahjongView::MeshTrans() const {
  PATCHABLE(MeshTrans);
  return MahjongMesh.Get();
}

void MahjongView::SetMahjongMesh(engine::GameObject* model) {
  PATCHABLE_VOID(SetMahjongMesh, model);
  MahjongMesh = model;
  // The cached filter belongs to the previous model; clearing it makes MeshFilterOf look again in
  // the new one.
  _meshFilter = nullptr;
}

Vector3 MahjongView::PositionOf(MjState state) const {
  PATCHABLE(PositionOf, state);
  switch (state) {
    case MjState::Stand: return StandPosition;
    case MjState::Front: return FrontPosition;
    case MjState::Back: return BackPosition;
    case MjState::HorizontalFront: return HorizontalFrontPosition;
    case MjState::HorizontalBack: return HorizontalBackPosition;
    case MjState::NotInit: break;
  }
  return {};
}

Vector3 MahjongView::RotationOf(MjState state) const {
  PATCHABLE(RotationOf, state);
  switch (state) {
    case MjState::Stand: return StandRotation;
    case MjState::Front: return FrontRotation;
    case MjState::Back: return BackRotation;
    case MjState::HorizontalFront: return HorizontalFrontRotation;
    case MjState::HorizontalBack: return HorizontalBackRotationn;
    case MjState::NotInit: break;
  }
  return {};
}

void MahjongView::SetMahjongState(MjState state) {
  PATCHABLE_VOID(SetMahjongState, state);
  // Recorded before the model check, so a view without a model still remembers its pose and the
  // one-argument SetMahjongView can apply it once a model exists.
  _state = state;
  engine::GameObject* model = MahjongMesh.Get();
  if (state == MjState::NotInit || !model) return;
  model->SetLocalPosition(PositionOf(state));
  model->SetLocalEulerAngles(RotationOf(state));
}

namespace {

// The turn about the model's own y axis from one upright or lying pose to another; none
// from a pose the table does not flip from.
bool TurnBetween(MjState from, MjState to, float& degrees) {
  // This also guards the table: NotInit would give row -1 and the crosswise poses rows 3 and 4.
  // The target needs no check here because SwitchState has already returned for those poses.
  if (from != MjState::Stand && from != MjState::Front && from != MjState::Back) return false;
  static constexpr float kTurns[3][3] = {
      // to Stand, Front, Back
      {0, 90, -90},     // from Stand
      {-90, 0, -180},   // from Front
      {90, 180, 0},     // from Back
  };
  // The enum starts its real poses at 1, hence the -1. Front (2) to Back (3) reads row 1, column
  // 2, which is -180.
  degrees = kTurns[static_cast<int>(from) - 1][static_cast<int>(to) - 1];
  return true;
}

}  // namespace

// A null result does not mean that nothing changed: the pose may have been set at once, or only
// the move tween started. Callers that wait on the turn must allow for null.
engine::TweenPtr MahjongView::SwitchState(MjState newState, float duration) {
  PATCHABLE(SwitchState, newState, duration);
  if (newState == _state) return nullptr;
  const MjState old = _state;
  _state = newState;
  engine::GameObject* model = MahjongMesh.Get();
  if (model) engine::Tweens::Kill(model);
  // These poses have no entry in the turn table, so they are set without animation.
  if (newState == MjState::HorizontalFront || newState == MjState::HorizontalBack || newState == MjState::NotInit) {
    SetMahjongState(newState);
    return nullptr;
  }
  if (!model) return nullptr;
  // The move ends before the turn: with a duration of 0.3 it takes 0.198.
  engine::Tweens::LocalMove(model, PositionOf(newState), 0.66f * duration);
  float degrees = 0;
  if (!TurnBetween(old, newState, degrees)) return nullptr;
  engine::TweenPtr turn = engine::Tweens::Rotate(model, {0, degrees, 0}, duration);
  // The table holds differences between poses, not final angles, so the turn has to be relative to
  // the present rotation.
  turn->SetRelative().SetEase(engine::Ease::InQuad);
  return turn;
}

void MahjongView::SetMahjongView(const Card& card) {
  PATCHABLE_VOID(SetMahjongView, card);
  SetMahjongView(card, _state);
}

void MahjongView::SetMahjongView(const Card& card, MjState state) {
  PATCHABLE_VOID(SetMahjongView/2, card, state);
  // Until the first SetData, data is a default Card whose id proves nothing, so _hasData forces a
  // model for the first tile.
  if (!_hasData || data.Id() != card.Id()) {
    SetData(card);
    // SetMahjongMesh only replaces the handle, so the old model must be destroyed first or it
    // would stay under the view.
    if (engine::GameObject* old = MahjongMesh.Get()) old->runtime().Destroy(old);
    SetMahjongMesh(MahjongCreater::CreateMahjongModel(card, gameObject()));
  }
  SetMahjongState(state);
}

void MahjongView::MarkMahjong(bool isMark) {
  PATCHABLE_VOID(MarkMahjong, isMark);
  SetColor(isMark ? engine::Color{1, 1, 0, 1} : engine::Color{1, 1, 1, 1});
}

engine::MeshFilter* MahjongView::MeshFilterOf() {
  PATCHABLE(MeshFilterOf);
  // Searched once per model; with no model or no filter the result is null, nothing is cached, and
  // the next call searches again.
  if (!_meshFilter) {
    engine::GameObject* model = MahjongMesh.Get();
    if (!model) return nullptr;
    auto filters = model->GetComponentsInChildren<engine::MeshFilter>(true);
    if (filters.empty()) return nullptr;
    _meshFilter = filters.front();
  }
  return _meshFilter.Get();
}

void MahjongView::SetColor(engine::Color color) {
  PATCHABLE_VOID(SetColor, color);
  // The filter's own copy, so that tinting one tile leaves the template's other copies alone.
  if (engine::MeshFilter* filter = MeshFilterOf()) filter->GetMesh().SetAllColors(color);
}

bool MahjongView::IsMarked() const {
  PATCHABLE(IsMarked);
  engine::GameObject* model = MahjongMesh.Get();
  if (!model) return false;
  auto filters = model->GetComponentsInChildren<engine::MeshFilter>(true);
  if (filters.empty() || !filters.front()->SharedMesh()) return false;
  // Looking at the first vertex is enough because SetColor writes them all, and the exact
  // comparison holds because MarkMahjong(true) writes this same constant.
  const auto& colors = filters.front()->SharedMesh()->colors;
  return !colors.empty() && colors.front() == engine::Color{1, 1, 0, 1};
}

void MahjongView::Focus() { PATCHABLE_VOID(Focus); }

void MahjongView::Update() {
  PATCHABLE_VOID(Update);
  if (ResetColor) {
    // Cleared before acting, so each switch works once per setting. With both set in one frame the
    // tile ends yellow, since TestYellow is handled second.
    ResetColor = false;
    MarkMahjong(false);
  }
  if (TestYellow) {
    TestYellow = false;
    MarkMahjong(true);
  }
}

}  // namespace qemo::mahjong
