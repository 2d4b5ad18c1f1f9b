/*
 * Turns a click into one board call. ValueOf maps the button's type, and for the two answers also
 * the addressed seat's last call, to a call code, and OnClick sends it with that seat's uid. Both
 * uid and state are read at the click, so the component keeps nothing between clicks.
 */
#include "poker/shuiyu/ui_sy_dialogue_button.h"

#include "board/board_keys.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "poker/shuiyu/sy_game_info.h"
#include "store/store.h"

#define PATCH_CLASS UISyDialogueButton

namespace qemo::poker {

using S = SyDialogueState;
using T = UISyDialogueButton::SyDialogueButtonType;

void UISyDialogueButton::Bind(engine::ClassBinder<UISyDialogueButton>& c) {
  c.Field("ButtonType", &UISyDialogueButton::ButtonType)
      .Field("Index", &UISyDialogueButton::Index)
      .Method("OnClick", &UISyDialogueButton::OnClick);
}

std::optional<int32_t> UISyDialogueButton::ValueOf(SyDialogueButtonType type, SyDialogueState state) {
  PATCHABLE_STATIC(ValueOf, type, state);
  switch (type) {
    case T::ShowCard: return static_cast<int32_t>(S::ShowCard);
    case T::HideCard: return static_cast<int32_t>(S::HideCard);
    case T::AlwaysDontBelieve: return static_cast<int32_t>(S::AlwaysDontBelieve);
    case T::Positive:
    case T::Negative: {
      // One pair of buttons serves four questions. After HideCard, Positive gives Open and
      // Negative gives Surrender; after Kill they give BelieveKill and DontBelieveKill.
      const bool positive = type == T::Positive;
      switch (state) {
        case S::ShowCard: return static_cast<int32_t>(positive ? S::Kill : S::Pass);
        case S::HideCard: return static_cast<int32_t>(positive ? S::Open : S::Surrender);
        case S::Kill: return static_cast<int32_t>(positive ? S::BelieveKill : S::DontBelieveKill);
        case S::Pass: return static_cast<int32_t>(positive ? S::BelievePass : S::DontBelievePass);
        default: return std::nullopt;
      }
    }
  }
  // Reached only when type holds a number outside the enum, since each case above returns.
  return std::nullopt;
}

void UISyDialogueButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  Store* root = Store::Root();
  JsonObjectPtr context = MakeObject({{"uid", root->GetInt(BoardTree::SeatPath(Index) + ".uid")}});
  // Without a value the context carries the uid alone, and the command is still sent.
  if (std::optional<int32_t> value = ValueOf(ButtonType, SyGameInfo::CheckPlayerDialogueState(Index))) {
    context->Set("value", *value);
  }
  root->Do(BoardKeys::CALL, context);
}

}  // namespace qemo::poker
