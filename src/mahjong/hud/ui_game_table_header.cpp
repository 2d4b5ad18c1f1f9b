// The room header, the round label, the tiles left, the turn countdown with its warning
// and the take-over at 0, the waiting notice, the table buttons and the slide-out menu.
#include <cmath>
#include <string>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/box_collider.h"
#include "mahjong/hud/ui_game_player.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_player_info.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/table/mahjong_table_view.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIGameTable

namespace qemo::mahjong {

// Lays the button row out again for the buttons now visible. OnSetReadyButton, OnReadyUpdated and
// OnSetInviteButton call it right after switching a button, because SetActive alone does not move
// the others.
void UIGameTable::Relayout() {
  PATCHABLE_VOID(Relayout);
  if (engine::Grid* row = ButtonContainer.Get()) row->Reposition();
}

void UIGameTable::OnRoomIDUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnRoomIDUpdated, value);
  engine::Label* label = RoomID.Get();
  switch (BoardInfo::RoomType()) {
    case BoardType::Private: {
      const std::string* id = value.String();
      std::string text = ROOM_ID_PREFIX;
      // A string id is appended as it is, since WriteJson would put quotes round it. A numeric id
      // such as 123456 goes through WriteJson, and null leaves the bare prefix.
      if (id) text += *id;
      else if (!value.IsNull()) text += WriteJson(value);
      if (label) label->SetText(text);
      break;
    }
    case BoardType::Gold: SetGoldRoomInfo(); break;
    default:
      if (label) label->SetText("");
  }
}

void UIGameTable::SetGoldRoomInfo() {
  PATCHABLE_VOID(SetGoldRoomInfo);
  const JsonObjectPtr config = BoardInfo::Config();
  engine::Label* label = RoomID.Get();
  if (!config || !label) return;
  int32_t phjp = 0;
  // The flag may stand in the config itself or in its nested "enables" object, and the config's
  // own value wins. With neither, phjp stays 0 and the label shows PHJP_OFF. A baseScore of 5 with
  // phjp 1 gives GOLD_HEADER, "5", GOLD_TIMES, then PHJP_ON on the second line.
  if (JsonUtil::DicContainKey<int32_t>(config, "phjp")) {
    phjp = BoardRead::DicInt(config, "phjp");
  } else if (const JsonObjectPtr enables = JsonUtil::GetDicValue<JsonObjectPtr>(config, "enables")) {
    phjp = BoardRead::DicInt(enables, "phjp");
  }
  label->SetText(std::string(GOLD_HEADER) + std::to_string(BoardRead::DicInt(config, "baseScore")) +
                 GOLD_TIMES + (phjp != 0 ? PHJP_ON : PHJP_OFF));
}

void UIGameTable::SetRoundLabel() {
  PATCHABLE_VOID(SetRoundLabel);
  if (engine::Label* label = RoomRoundLabel.Get()) {
    label->SetText(std::to_string(BoardInfo::RoomRound()) + "/" + std::to_string(BoardInfo::RoomMaxRound()));
  }
}

void UIGameTable::OnCardsLeftUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnCardsLeftUpdated, value);
  engine::Label* label = MahjongCount.Get();
  // Null keeps the count already on the label instead of blanking it.
  if (!label || value.IsNull()) return;
  label->SetText(value.IsNumber() ? std::to_string(BoardRead::IntOf(value)) : WriteJson(value));
}

void UIGameTable::OnTimeUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnTimeUpdated, value);
  if (!value.IsNumber()) return;
  const double seconds = value.NumberAsDouble();
  engine::Label* label = TimeRemain.Get();
  // The countdown runs on the label only while the table plays, after the tiles are sent and
  // outside a replay; in any other case the label reads 0.
  if (BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE && HasSentCards && !BoardInfo::IsReplay()) {
    // Halves round away from zero, so 4.5 seconds shows 5 and 4.4 shows 4.
    if (label) label->SetText(std::to_string(static_cast<int64_t>(std::round(seconds))));
    // The flag limits the sound to once a turn: with updates of 6, 5 and 4 it plays at 5 only.
    // OnSetPlayingSignal clears the flag for the next turn.
    if (seconds <= WARNING_SECONDS && !_hasWarning) {
      _hasWarning = true;
      engine::AudioMixer::Play(WARNING_SOUND, 1);
    }
  } else if (label) {
    label->SetText("0");
  }
  // Seat 0 is the local player. Its panel tells whether it is this player's turn; without a panel
  // the store's MY_PLAYING answers instead.
  UIGamePlayer* me = Seat(0);
  UIPlayerInfo* info = me ? me->PlayerInfo.Get() : nullptr;
  const bool playing = info ? info->IsPlaying() : Store::Root()->GetBool(BoardKeys::MY_PLAYING);
  // Only while the table plays: a round's last message stops the countdown after it has set
  // the table waiting, with the last discarder still marked as playing.
  if (seconds <= 0 && playing && BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE &&
      BoardInfo::RoomType() != BoardType::Private) {
    // Nothing here remembers that the request went out, so another update at or below 0 sends it
    // again while the conditions hold. In private rooms the clock never causes a take-over.
    Store::Root()->Do(BoardKeys::TAKE_OVER, MakeObject({{"enable", true}}));
  }
}

void UIGameTable::OnTakeOverUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnTakeOverUpdated, value);
  if (engine::GameObject* panel = TakeOverPanel.Get()) {
    // Only the number 1 shows the panel; null, a bool or another number hides it.
    panel->SetActive(value.IsNumber() && BoardRead::IntOf(value) == 1);
  }
}

void UIGameTable::OnPlayingStateUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnPlayingStateUpdated, value);
  engine::GameObject* waiting = WaitingLabel.Get();
  if (!waiting || !value.IsNumber()) return;
  // The notice shows in the states before dealing and never in a private room. A value that is not
  // a number leaves it as it was.
  waiting->SetActive(BoardRead::IntOf(value) < BoardInfo::DEALING_STATE &&
                     BoardInfo::RoomType() != BoardType::Private);
}

void UIGameTable::OnSetReadyButton() {
  PATCHABLE_VOID(OnSetReadyButton);
  // State and readiness are read afresh on each call, so this can be called at any moment, as
  // EndOfHandDelay does after its wait.
  if (engine::GameObject* ready = ReadyButton.Get()) ready->SetActive(BoardInfo::PlayingState() == 10 && !IsReady());
  Relayout();
}

void UIGameTable::OnReadyUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnReadyUpdated, value);
  // From dealing onwards the ready icons of all seats are cleared, whatever value arrived.
  if (BoardInfo::PlayingState() >= BoardInfo::DEALING_STATE) {
    for (int32_t i = 0; i < kSeats; ++i) {
      UIGamePlayer* seat = Seat(i);
      UIPlayerInfo* info = seat ? seat->PlayerInfo.Get() : nullptr;
      if (engine::GameObject* icon = info ? info->ReadyIcon.Get() : nullptr) icon->SetActive(false);
    }
  }
  // Only true acts on the button. False does not bring it back; OnSetReadyButton does that.
  if (value.IsBool() && *value.If<bool>()) {
    if (engine::GameObject* ready = ReadyButton.Get()) ready->SetActive(false);
    Relayout();
  }
}

void UIGameTable::OnGameFinished() {
  PATCHABLE_VOID(OnGameFinished);
  if (UIMahjongActionBoard* board = ActionBoard.Get()) {
    board->ResetTip();
    board->HideButtons();
    if (UIPromptPanel* prompts = PromptPanel.Get()) prompts->Hide();
  }
  // Until OnSendCardsFinished sets this again, the countdown label reads 0 and OnSetPlayingSignal
  // keeps the turn indicator dark.
  HasSentCards = false;
  StartRoutine(EndOfHandDelay());
}

engine::Routine UIGameTable::EndOfHandDelay() {
  PATCHABLE_ROUTINE(EndOfHandDelay);
  // Read before the wait, so the branch taken 3.2 seconds later still follows the state at the end
  // of the hand, even if the store has changed meanwhile.
  const bool gameOver = Store::Root()->GetBool(BoardKeys::GAME_OVER);
  if (gameOver) {
    if (engine::GameObject* ready = ReadyButton.Get()) ready->SetActive(false);
    Relayout();
  }
  co_await engine::WaitSeconds(END_OF_HAND_DELAY);
  if (!gameOver) {
    // OnSetReadyButton checks the playing state again, so the button stays hidden if the table has
    // moved on during the delay.
    OnSetReadyButton();
  } else if (BoardInfo::RoomType() == BoardType::Private) {
    if (engine::GameObject* back = ReturnLobbyButton.Get()) back->SetActive(true);
  }
}

void UIGameTable::OnSetInviteButton() {
  PATCHABLE_VOID(OnSetInviteButton);
  if (engine::GameObject* invite = InviteButton.Get()) invite->SetActive(IsShowInvite());
  Relayout();
}

void UIGameTable::SetIsShow(bool shown) {
  PATCHABLE_VOID(SetIsShow, shown);
  // Recorded before the menu is looked up, so OnClickMenu keeps toggling correctly even when the
  // scene has no HideMenu.
  _isShow = shown;
  engine::GameObject* menu = HideMenu.Get();
  if (!menu) return;
  // The collider switches at once while the slide takes 0.3 seconds, from x 530 to 0 when opening
  // and back when closing.
  if (auto* collider = menu->GetComponent<engine::BoxCollider>()) collider->SetEnabled(shown);
  engine::Tweens::LocalMoveX(menu, shown ? MENU_SHOWN_X : MENU_HIDDEN_X, MENU_DURATION);
}

void UIGameTable::OnClickMenu() {
  PATCHABLE_VOID(OnClickMenu);
  SetIsShow(!_isShow);
}

void UIGameTable::OnClickTakeOver() {
  PATCHABLE_VOID(OnClickTakeOver);
  // Asks for the opposite of the current state. The panel is not touched here; OnTakeOverUpdated
  // sets it when the value changes.
  Store::Root()->Do(BoardKeys::TAKE_OVER, MakeObject({{"enable", !MahjongTableView::IsTakeOver()}}));
}

// The table refuses a replay's player actions; the server decides who may add robots.
void UIGameTable::OnClickTime() {
  PATCHABLE_VOID(OnClickTime);
  if (BoardInfo::IsReplay()) return;
  Store::Root()->Do(BoardKeys::ADD_ROBOT);
}

void UIGameTable::OnClickRemain() {
  PATCHABLE_VOID(OnClickRemain);
  if (BoardInfo::IsReplay()) return;
  Store::Root()->Do(BoardKeys::UPDATE_ROBOT);
}

void UIGameTable::OnClickReturnLobby() {
  PATCHABLE_VOID(OnClickReturnLobby);
  Do(StorePath::USER_GO_BACK_LOBBY);
}

void UIGameTable::OnClickStream() {
  PATCHABLE_VOID(OnClickStream);
  if (BoardInfo::RoomType() != BoardType::Private || BoardInfo::IsReplay()) return;
  // A new identity is made for each request and kept as well as sent, so a second click replaces
  // the one held from the first.
  _identity = DataUtil::GenerateIdentity();
  Store::Root()->Do(BoardKeys::GET_ROUNDS, MakeObject({{"identity", _identity}}));
}

}  // namespace qemo::mahjong
