/*
 * Turns the messages sent to a hand tile into a raise, a floating copy or a discard. A selection
 * change starts the Raise routine, which publishes the tile's id as the select code; crossing the
 * out line creates the copy and publishes the id at once. A repeated selection and a release past
 * the line both end in SubmitCards. The select code and the two events are static, so all tiles
 * share them, while the flags and the copy belong to one tile.
 */
#include "mahjong/table/select_card.h"

#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/mahjong_view.h"
#include "store/store.h"

#define PATCH_CLASS SelectCard

namespace qemo::mahjong {

namespace {

std::optional<int32_t>& Code() {
  static std::optional<int32_t> code;
  return code;
}

}  // namespace

void SelectCard::Bind(engine::ClassBinder<SelectCard>& c) {
  c.Field("ViewLayer", &SelectCard::ViewLayer)
      .Field("OffsetX", &SelectCard::OffsetX)
      .Field("OffsetY", &SelectCard::OffsetY)
      .Field("OffsetZ", &SelectCard::OffsetZ)
      .Method("OnSelected", &SelectCard::OnSelected)
      .Method("OverOutLine", &SelectCard::OverOutLine)
      .Method("OnDragOut", &SelectCard::OnDragOut);
}

void SelectCard::Start() {
  PATCHABLE_VOID(Start);
  ReadCard();
}

void SelectCard::ReadCard() {
  PATCHABLE_VOID(ReadCard);
  if (auto* view = gameObject()->GetComponent<MahjongView>()) _card = view->Data();
}

bool SelectCard::IsSelect() const {
  PATCHABLE(IsSelect);
  return _isSelect;
}

void SelectCard::SetIsSelect(bool isSelect) {
  PATCHABLE_VOID(SetIsSelect, isSelect);
  // A repeated value stops here, so it neither replays the sound nor starts a second move.
  if (isSelect == _isSelect) return;
  _isSelect = isSelect;
  if (!IsDestroyed()) StartRoutine(Raise(isSelect));
}

engine::Routine SelectCard::Raise(bool raised) {
  PATCHABLE_ROUTINE(Raise, raised);
  // Hosted by the tile: it ends with it.
  while (engine::Tweens::IsTweening(gameObject())) co_await engine::NextFrame();
  // Reached only when no tween runs on the tile, so two height moves never compete.
  engine::AudioMixer::Play(COLLISION_SOUND);
  ReadCard();
  if (raised) {
    SetSelectCode(_card.Id());
    engine::Tweens::LocalMoveY(gameObject(), kRaisedHeight, kRaiseDuration);
  } else {
    // Clears only its own id. When the selection moves from tile A to tile B and B has already
    // published its id, lowering A must not wipe it.
    if (SelectCode() == _card.Id()) SetSelectCode(std::nullopt);
    engine::Tweens::LocalMoveY(gameObject(), 0, kRaiseDuration);
  }
}

bool SelectCard::IsOverOutLine() const {
  PATCHABLE(IsOverOutLine);
  return _isOverOutLine;
}

void SelectCard::SetIsOverOutLine(bool isOver) {
  PATCHABLE_VOID(SetIsOverOutLine, isOver);
  if (isOver == _isOverOutLine) return;
  _isOverOutLine = isOver;
  if (isOver) {
    if (_view) {
      gameObject()->runtime().Destroy(_view.Get());
      _view = nullptr;
      OnOutCard().Raise(_card);
    }
    ReadCard();
    // May give null; _view is then empty and OverOutLine skips the positioning.
    engine::GameObject* copy = MahjongCreater::CreateMahjongModel(_card, gameObject());
    if (copy) {
      copy->SetLocalEulerAngles({0, 0, 90});
      engine::SetLayerRecursively(copy, ViewLayer);
    }
    _view = copy;
    SetSelectCode(_card.Id());
    // SetSelectCode is silent when the tile was already raised and its id is current, so listeners
    // are told of the drag here in that case too.
    OnSelectedCard().Raise(SelectCode());
  } else {
    if (_view) gameObject()->runtime().Destroy(_view.Get());
    _view = nullptr;
    // Raised whenever the drag ends, also when the tile goes back to the hand, so it is no proof
    // of a discard.
    OnOutCard().Raise(_card);
  }
}

void SelectCard::OnSelected(bool isSelect) {
  PATCHABLE_VOID(OnSelected, isSelect);
  // The first true raises the tile, a second true submits it, and false on a lowered tile does
  // nothing.
  if (isSelect != IsSelect()) {
    SetIsSelect(isSelect);
  } else if (isSelect) {
    SubmitCards();
  }
}

void SelectCard::OverOutLine(engine::Vector3 inputPosition) {
  PATCHABLE_VOID(OverOutLine, inputPosition);
  if (IsDestroyed()) return;
  _inputPosition = inputPosition;
  SetIsOverOutLine(true);
  if (_view) {
    // Only x and y follow the pointer. Depth comes from the tile: at z -0.5 with the default
    // OffsetZ of 2, the copy floats at 1.5.
    _view->SetWorldPosition(
        {inputPosition.x + OffsetX, inputPosition.y + OffsetY, gameObject()->WorldPosition().z + OffsetZ});
  }
}

void SelectCard::OnDragOut(bool isOut) {
  PATCHABLE_VOID(OnDragOut, isOut);
  if (IsDestroyed()) return;
  // The copy goes before the discard is submitted. Without a drag the flag is already false and
  // this does nothing.
  SetIsOverOutLine(false);
  if (isOut) SubmitCards();
}

void SelectCard::SubmitCards() {
  PATCHABLE_VOID(SubmitCards);
  // While the board forbids a discard, neither the action nor OnOutCard goes out from here.
  if (IsDestroyed() || !Store::Root()->GetBool(BoardKeys::MY_CAN_DISCARD)) return;
  ReadCard();
  Store::Root()->Do(BoardKeys::DISCARD, MakeObject({{"cards", MakeArray({_card.Id()})}}));
  OnOutCard().Raise(_card);
}

std::optional<int32_t> SelectCard::SelectCode() {
  PATCHABLE_STATIC(SelectCode);
  return Code();
}

void SelectCard::SetSelectCode(std::optional<int32_t> code) {
  PATCHABLE_STATIC_VOID(SetSelectCode, code);
  if (code == Code()) return;
  // Stored before the event, so a listener that calls SelectCode reads the new value.
  Code() = code;
  OnSelectedCard().Raise(code);
}

StaticEvent<std::optional<int32_t>>& SelectCard::OnSelectedCard() {
  static StaticEvent<std::optional<int32_t>> event;
  return event;
}

StaticEvent<const Card&>& SelectCard::OnOutCard() {
  static StaticEvent<const Card&> event;
  return event;
}

}  // namespace qemo::mahjong
