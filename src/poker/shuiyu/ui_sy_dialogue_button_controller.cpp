/*
 * Decides which call buttons are visible. A change of the board state and the explicit update
 * event both lead to UpdateState, which hands over to one of three branches: nothing to call, the
 * viewing player as banker, or the viewing player as an ordinary player. The component remembers
 * no earlier branch, so each one must hide what it doesn't want as well as show what it does.
 */
#include "poker/shuiyu/ui_sy_dialogue_button_controller.h"

#include <cstddef>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "engine/widgets/label.h"
#include "poker/shuiyu/sy_game_info.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"

#define PATCH_CLASS UISyDialogueButtonController

namespace qemo::poker {

namespace {

// An unassigned button is an empty handle and is skipped, so callers needn't check.
void Show(const engine::Handle<engine::GameObject>& button, bool shown) {
  if (button) button->SetActive(shown);
}

// The label inside a pair button, hidden or not.
void Relabel(const engine::Handle<engine::GameObject>& button, const char* text) {
  if (!button) return;
  std::vector<engine::Label*> labels = button->GetComponentsInChildren<engine::Label>(true);
  // Only the first label found is rewritten; a button without one keeps its look.
  if (!labels.empty()) labels.front()->SetText(text);
}

}  // namespace

void UISyDialogueButtonController::Bind(engine::ClassBinder<UISyDialogueButtonController>& c) {
  c.Field("ShowCardsButton", &UISyDialogueButtonController::ShowCardsButton)
      .Field("HideCardsButton", &UISyDialogueButtonController::HideCardsButton)
      .Field("AlwaysDontBelieveButton", &UISyDialogueButtonController::AlwaysDontBelieveButton)
      .Field("Believe", &UISyDialogueButtonController::Believe)
      .Field("DontBelieve", &UISyDialogueButtonController::DontBelieve)
      .Field("KillButton", &UISyDialogueButtonController::KillButton)
      .Field("PassButton", &UISyDialogueButtonController::PassButton);
}

void UISyDialogueButtonController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Updated(this, BoardKeys::STATE, [this](Store*, ObserverCallbackEventArgs&) { OnPlayingStateUpdated(); });
  root->Register(this, UpdateButtonsState,
                 [this](Store*, ObserverCallbackEventArgs&) { OnUpdateButtonsState(); });
}

void UISyDialogueButtonController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Drops both registrations at once by their owner. Their callbacks capture this, so they must
  // not stay behind when the component goes inactive.
  Store::Root()->Unregister(this);
}

void UISyDialogueButtonController::OnPlayingStateUpdated() {
  PATCHABLE_VOID(OnPlayingStateUpdated);
  // In other modes a state change leaves the buttons as they are; the update event has no such
  // check.
  if (SyGameInfo::SyMode() == SyGameInfo::DAHUA_MODE) UpdateState();
}

void UISyDialogueButtonController::OnUpdateButtonsState() {
  PATCHABLE_VOID(OnUpdateButtonsState);
  UpdateState();
}

void UISyDialogueButtonController::UpdateState() {
  PATCHABLE_VOID(UpdateState);
  // The state is tested before the role, so a banker outside the calls state gets no buttons
  // either.
  if (BoardInfo::PlayingState() != CALLS_STATE) State_Default();
  else if (SyGameInfo::IsBanker()) State_Banker();
  else State_Normal();
}

void UISyDialogueButtonController::SetOwnButtons(bool calls, bool answers) {
  PATCHABLE_VOID(SetOwnButtons, calls, answers);
  Show(ShowCardsButton, calls);
  Show(HideCardsButton, calls);
  Show(AlwaysDontBelieveButton, calls);
  Show(Believe, answers);
  Show(DontBelieve, answers);
}

void UISyDialogueButtonController::State_Default() {
  PATCHABLE_VOID(State_Default);
  SetOwnButtons(false, false);
  for (const auto& b : KillButton) Show(b.target, false);
  for (const auto& b : PassButton) Show(b.target, false);
}

void UISyDialogueButtonController::State_Normal() {
  PATCHABLE_VOID(State_Normal);
  // A viewer who isn't in this game may hold a seat but has nothing to call, so the buttons are
  // cleared as outside the calls state.
  if (!SyGameInfo::CheckPlayerJoinGame(0)) {
    State_Default();
    return;
  }
  const SyDialogueState s = SyGameInfo::CheckPlayerDialogueState(0);
  // Seat 0 is the viewing player. Start shows the three opening calls and Kill shows the believe
  // pair; after ShowCard both arguments are false, so nothing shows until the banker has answered.
  SetOwnButtons(s == SyDialogueState::Start, s == SyDialogueState::Kill || s == SyDialogueState::Pass);
  for (const auto& b : KillButton) Show(b.target, false);
  for (const auto& b : PassButton) Show(b.target, false);
}

void UISyDialogueButtonController::State_Banker() {
  PATCHABLE_VOID(State_Banker);
  // The banker only answers others, so the five own buttons go even if an earlier round left them
  // shown.
  SetOwnButtons(false, false);
  for (size_t k = 0; k < KillButton.size(); ++k) {
    // Seat 0 is the viewer, so the pairs begin with the next seat: KillButton[0] belongs to seat
    // 1, KillButton[2] to seat 3.
    const int32_t seat = static_cast<int32_t>(k) + 1;
    const SyDialogueState s = SyGameInfo::CheckPlayerDialogueState(seat);
    const bool answer =
        SyGameInfo::CheckPlayerJoinGame(seat) && (s == SyDialogueState::ShowCard || s == SyDialogueState::HideCard);
    // PassButton may be shorter than KillButton. A missing partner becomes an empty handle, which
    // Show and Relabel skip, instead of a read past the end.
    const engine::Handle<engine::GameObject> pass = k < PassButton.size() ? PassButton[k].target : nullptr;
    Show(KillButton[k].target, answer);
    Show(pass, answer);
    // The same two buttons serve both questions, so their text follows the seat's call. For
    // another state the old text stays, unseen because answer is false and the pair is hidden.
    if (s == SyDialogueState::ShowCard) {
      Relabel(KillButton[k].target, KILL_LABEL);
      Relabel(pass, PASS_LABEL);
    } else if (s == SyDialogueState::HideCard) {
      Relabel(KillButton[k].target, OPEN_LABEL);
      Relabel(pass, SURRENDER_LABEL);
    }
  }
}

}  // namespace qemo::poker
