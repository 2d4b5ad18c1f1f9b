/*
 * Ties one arrow to a tile of the hand and follows the selection while enabled. The panel hands
 * over tile and waits through SetData; each selection then reaches OnSelectCard, which lifts or
 * lowers the arrow and asks the panel, found through the parent, to open or close the waits.
 * ShowCode, shared by the arrows, decides which of them may close it.
 */
#include "mahjong/hud/ui_prompt_hu.h"

#include <algorithm>
#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/table/select_card.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPromptHu

namespace qemo::mahjong {

ENGINE_CLASS(UIPromptHu, engine::Component, "Qemo.UIPromptHu");

UIPromptHu::~UIPromptHu() = default;

void UIPromptHu::Bind(engine::ClassBinder<UIPromptHu>& c) { c.Field("Arrow", &UIPromptHu::Arrow); }

std::optional<int32_t>& UIPromptHu::ShowCode() {
  static std::optional<int32_t> code;
  return code;
}

UIPromptPanel* UIPromptHu::Panel() const {
  PATCHABLE(Panel);
  engine::GameObject* parent = _parent.Get();
  return parent ? parent->GetComponent<UIPromptPanel>() : nullptr;
}

void UIPromptHu::SetData(engine::GameObject* parent, const Card& tile, PromptWaits waits) {
  PATCHABLE_VOID(SetData, parent, tile, waits);
  _parent = parent;
  _tile = tile;
  _waits = std::move(waits);
  SetIsSelect(false);
}

// The move is relative, so a repeated call must not move again: from y 136 selecting gives 166,
// selecting once more leaves 166, and deselecting returns to 136.
void UIPromptHu::SetIsSelect(bool selected) {
  PATCHABLE_VOID(SetIsSelect, selected);
  if (selected == _isSelect) return;
  _isSelect = selected;
  engine::Vector3 p = gameObject()->LocalPosition();
  p.y += selected ? LIFT : -LIFT;
  gameObject()->SetLocalPosition(p);
}

void UIPromptHu::ShowPrompt() {
  PATCHABLE_VOID(ShowPrompt);
  ShowCode() = _tile.Id();
  if (UIPromptPanel* panel = Panel()) panel->OnShowPrompt(_tile, _waits);
}

void UIPromptHu::HidePrompt() {
  PATCHABLE_VOID(HidePrompt);
  ShowCode().reset();
  if (UIPromptPanel* panel = Panel()) panel->OnHidePrompt(_tile);
}

void UIPromptHu::OnSelectCard(std::optional<int32_t> id) {
  PATCHABLE_VOID(OnSelectCard, id);
  if (id && *id == _tile.Id()) {
    ShowPrompt();
    SetIsSelect(true);
    return;
  }
  // When the selection moves from A to B, either arrow may hear first. If B does, ShowCode already
  // names B and A leaves the panel alone; if A does, it closes the panel and B opens it again.
  if (ShowCode() && *ShowCode() == _tile.Id()) HidePrompt();
  SetIsSelect(false);
}

void UIPromptHu::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  engine::Handle<UIPromptHu> self = this;
  _subscription = SelectCard::OnSelectedCard().Subscribe([self](std::optional<int32_t> id) {
    if (UIPromptHu* arrow = self.Get()) arrow->OnSelectCard(id);
  });
  if (engine::GameObject* arrow = Arrow.Get()) arrow->SetLocalPosition({});
  if (_tp.Done()) _tp = StartRoutine(Bob());
}

engine::Routine UIPromptHu::Bob() {
  PATCHABLE_ROUTINE(Bob);
  // The loop never ends by itself; OnDisable stops it. Each wait is as long as its tween, so a
  // full bob takes 0.6 s.
  for (bool up = true;; up = !up) {
    if (engine::GameObject* arrow = Arrow.Get()) {
      engine::Tweens::LocalMove(arrow, {0, up ? BOB_HEIGHT : 0, 0}, BOB_LEG)->SetEase(engine::Ease::InOutQuad);
    }
    co_await engine::WaitSeconds(BOB_LEG);
  }
}

void UIPromptHu::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  SelectCard::OnSelectedCard().Unsubscribe(_subscription);
  _isSelect = false;
  StopRoutine(_tp);
  // A tween runs apart from the routine, so stopping the routine alone would let the current leg
  // play on.
  if (engine::GameObject* arrow = Arrow.Get()) engine::Tweens::Kill(arrow);
}

}  // namespace qemo::mahjong
