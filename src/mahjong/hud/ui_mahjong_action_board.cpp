/*
 * Turns a decision from the table into the player's claim buttons and sends the answer back.
 * ShowButtons stores the turn, clears the slots and sorts the declarations into them by meld kind.
 * ShowChildren puts a row of child buttons, one per declaration, in place of the main row, and
 * HideChildren goes back. Answers leave through Declare, which adds the stored turn and lets one
 * claim through per decision, so ShowButtons has to run first.
 */
#include "mahjong/hud/ui_mahjong_action_board.h"

#include <string>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "mahjong/hud/ui_mahjong_desition_button.h"
#include "mahjong/hud/ui_mahjong_desition_child_button.h"
#include "mahjong/rules/meld_code.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIMahjongActionBoard

namespace qemo::mahjong {

void UIMahjongActionBoard::Bind(engine::ClassBinder<UIMahjongActionBoard>& c) {
  c.Field("Container", &UIMahjongActionBoard::Container)
      .Field("ChildrenContainer", &UIMahjongActionBoard::ChildrenContainer)
      .Field("Buttons", &UIMahjongActionBoard::Buttons)
      .Field("ButtonGuo", &UIMahjongActionBoard::ButtonGuo)
      .Field("Tip", &UIMahjongActionBoard::Tip)
      .Field("Template", &UIMahjongActionBoard::Template)
      .Method("ShowButtons", &UIMahjongActionBoard::ShowButtons)
      .Method("HideButtons", &UIMahjongActionBoard::HideButtons)
      .Method("ResetTip", &UIMahjongActionBoard::ResetTip)
      .Method("OnClickGuo", &UIMahjongActionBoard::OnClickGuo)
      .Method("HideChildren", &UIMahjongActionBoard::HideChildren);
}

void UIMahjongActionBoard::SetActive(engine::Component* component, bool active) {
  PATCHABLE_STATIC_VOID(SetActive, component, active);
  if (component && component->gameObject()) component->gameObject()->SetActive(active);
}

// Gives null for a slot beyond the scene's list or an empty handle, so callers test the result.
UIMahjongDesitionButton* UIMahjongActionBoard::Button(int32_t slot) const {
  PATCHABLE(Button, slot);
  return slot >= 0 && static_cast<size_t>(slot) < Buttons.size() ? Buttons[static_cast<size_t>(slot)].Get() : nullptr;
}

void UIMahjongActionBoard::Start() {
  PATCHABLE_VOID(Start);
  engine::Grid* row = Container.Get();
  // A row with one child or none starts hidden; ShowButtons activates it again.
  if (row && row->gameObject()->ChildCount() <= 1) row->gameObject()->SetActive(false);
}

bool UIMahjongActionBoard::IsTakeOver() {
  PATCHABLE_STATIC(IsTakeOver);
  return BoardRead::IntOf(Store::Root()->GetObj(BoardKeys::MY_TAKEN_OVER)) == 1;
}

bool UIMahjongActionBoard::TakesActions() {
  PATCHABLE_STATIC(TakesActions);
  // In a replay, or while the seat is taken over, the player's clicks must not reach the table.
  return !BoardInfo::IsReplay() && !IsTakeOver();
}

void UIMahjongActionBoard::ShowButtons(const JsonValue& context) {
  PATCHABLE_VOID(ShowButtons, context);
  ResetTip();
  const JsonObjectPtr decision = context.Object();
  const JsonArrayPtr declarations = decision ? JsonUtil::GetArray(decision, "declarations") : nullptr;
  _boardID = BoardRead::Int(decision, "turn");
  // A new decision opens the board for one claim again.
  _claimSent = false;
  if (engine::GameObject* guo = ButtonGuo.Get()) guo->SetActive(true);
  SetActive(Container.Get(), true);
  // Slots are emptied before filling, since several declarations can go to one button: two chows
  // both land in slot 3, and leftovers from the last turn would mix with them.
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (UIMahjongDesitionButton* button = Button(slot)) {
      SetActive(button, false);
      button->ClearData();
    }
  }
  std::string log = "BoardID:" + std::to_string(_boardID);
  for (const JsonObjectPtr& declaration : GameHelper::ToList(declarations)) {
    const int32_t type = BoardRead::Int(declaration, "type");
    int32_t slot = -1;
    const char* word = nullptr;
    const MeldCode::Kind kind = MeldCode::Decode(type);
    if (kind == MeldCode::Kind::Chow) slot = 3, word = " | 吃 | ";
    else if (kind == MeldCode::Kind::Pung) slot = 2, word = " | 碰 | ";
    else if (MeldCode::IsKong(kind)) slot = 1, word = " | 杠 | ";
    else if (kind == MeldCode::Kind::Win) slot = 0, word = " | 胡 | ";
    else continue;  // robbed kongs and other codes are not offered
    if (UIMahjongDesitionButton* button = Button(slot)) {
      SetActive(button, true);
      button->AddData(declaration);
    }
    log += "\nID:" + std::to_string(BoardRead::Int(declaration, "id")) + word + std::to_string(type);
  }
  engine::Log::Info(log);
  if (engine::Grid* row = Container.Get()) row->Reposition();
}

void UIMahjongActionBoard::DestroyChildren() {
  PATCHABLE_VOID(DestroyChildren);
  for (const auto& child : _children) {
    // The whole game object is destroyed, not just the button component. A handle whose object has
    // already gone gives null and is skipped.
    if (UIMahjongDesitionChildButton* button = child.Get()) gameObject()->runtime().Destroy(button->gameObject());
  }
  _children.clear();
}

void UIMahjongActionBoard::HideButtons() {
  PATCHABLE_VOID(HideButtons);
  SetActive(Container.Get(), false);
  SetActive(ChildrenContainer.Get(), false);
  DestroyChildren();
}

void UIMahjongActionBoard::HideChildren() {
  // Unlike HideButtons, this brings the main row back, so the player can choose another kind.
  PATCHABLE_VOID(HideChildren);
  SetActive(Container.Get(), true);
  SetActive(ChildrenContainer.Get(), false);
  DestroyChildren();
}

void UIMahjongActionBoard::ResetTip() {
  PATCHABLE_VOID(ResetTip);
  SetActive(Tip.Get(), false);
}

void UIMahjongActionBoard::ShowChildren(const std::vector<JsonObjectPtr>& declarations) {
  PATCHABLE_VOID(ShowChildren, declarations);
  SetActive(Container.Get(), false);
  engine::Grid* row = ChildrenContainer.Get();
  SetActive(row, true);
  for (const JsonObjectPtr& declaration : declarations) {
    UIMahjongDesitionChildButton* child = row ? GameHelper::CreateChild(row->gameObject(), Template.Get()) : nullptr;
    if (!child) continue;
    child->SetData(declaration, this);
    _children.emplace_back(child);
  }
  // Asked for once, after all children have been added, so the layout covers the full row.
  if (row) row->SetRepositionNow();
}

// Returns true only if the answer was sent. Id 0 is a pass and does not set the flag: after
// Declare(7) a call of Declare(8) is refused, but after Declare(0) a claim can still go out.
bool UIMahjongActionBoard::Declare(int32_t id) {
  PATCHABLE(Declare, id);
  if (!TakesActions() || _claimSent) return false;
  // Set before the store call, so a call back into Declare from there cannot send a second claim.
  if (id != 0) _claimSent = true;
  Store::Root()->Do(BoardKeys::DECLARE, MakeObject({{"id", id}, {"turn", _boardID}}));
  return true;
}

void UIMahjongActionBoard::OnClickGuo() {
  PATCHABLE_VOID(OnClickGuo);
  // The tip appears only when the pass was really sent, and stays until ResetTip runs at the next
  // decision or the end of the hand.
  if (Declare(0)) SetActive(Tip.Get(), true);
}

}  // namespace qemo::mahjong
