/*
 * Keeps one seat's label and marks in step with the root store, with Key as the prefix of the
 * paths it reads. OnEnable registers a handler for each watched path and OnDisable drops them all
 * together. The handlers share one label, so each checks takeover, focus and turn before it
 * overwrites what another wrote. IsFocus carries the last focus result over to the countdown and
 * turn handlers.
 */
#include "mahjong/hud/ui_game_player.h"

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "mahjong/hud/ui_mahjong_declaration_effect.h"
#include "mahjong/hud/ui_player_info.h"
#include "store/store.h"

#define PATCH_CLASS UIGamePlayer

namespace qemo::mahjong {

void UIGamePlayer::Bind(engine::ClassBinder<UIGamePlayer>& c) {
  c.Field("Key", &UIGamePlayer::Key)
      .Field("PlayerInfo", &UIGamePlayer::PlayerInfo)
      .Field("Effect", &UIGamePlayer::Effect)
      .Field("Bubble", &UIGamePlayer::Bubble)
      .Field("PlayerStateLabel", &UIGamePlayer::PlayerStateLabel)
      .Field("Icon_FH", &UIGamePlayer::Icon_FH)
      .Field("Effect_FH", &UIGamePlayer::Effect_FH)
      .Field("IsFocus", &UIGamePlayer::IsFocus)
      .Method("Show", &UIGamePlayer::Show)
      .Method("Hide", &UIGamePlayer::Hide);
}

bool UIGamePlayer::IsPlaying() const {
  PATCHABLE(IsPlaying);
  return Store::Root()->GetBool(Key + ".playing");
}

int32_t UIGamePlayer::Orientation() const {
  PATCHABLE(Orientation);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".orientation"));
}

int32_t UIGamePlayer::UID() const {
  PATCHABLE(UID);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".uid"));
}

bool UIGamePlayer::IsTakeOver() const {
  PATCHABLE(IsTakeOver);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".status.takenOver")) == 1;
}

void UIGamePlayer::Show() {
  PATCHABLE_VOID(Show);
  if (UIPlayerInfo* info = PlayerInfo.Get()) info->gameObject()->SetActive(true);
  if (engine::GameObject* bubble = Bubble.Get()) bubble->SetActive(true);
}

void UIGamePlayer::Hide() {
  PATCHABLE_VOID(Hide);
  if (UIPlayerInfo* info = PlayerInfo.Get()) {
    info->gameObject()->SetActive(false);
    // The ready icon is switched off on its own, and Show does not switch it back on: a seat that
    // reappears does not bring an old ready mark with it.
    if (engine::GameObject* ready = info->ReadyIcon.Get()) ready->SetActive(false);
  }
  if (engine::GameObject* bubble = Bubble.Get()) bubble->SetActive(false);
}

void UIGamePlayer::Awake() {
  PATCHABLE_VOID(Awake);
  // The key is copied once, so it has to be set before Awake; a later change of Key does not reach
  // the info panel from here.
  if (UIPlayerInfo* info = PlayerInfo.Get()) info->Key = Key;
}

void UIGamePlayer::SetState(const std::string& text) {
  PATCHABLE_VOID(SetState, text);
  if (engine::Label* label = PlayerStateLabel.Get()) label->SetText(text);
}

void UIGamePlayer::Watch(const std::string& path, void (UIGamePlayer::*handler)(const JsonValue&)) {
  PATCHABLE_VOID(Watch, path, handler);
  // The callback holds a bare this, so it relies on OnDisable unregistering the component before
  // it goes away.
  Store::Root()->Updated(this, path, [this, handler](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".Updated"; }, [&] { (this->*handler)(e.Context.Json()); });
  });
}

void UIGamePlayer::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Cleared before the watches are set up, so that text written by a handler is not wiped again.
  SetState("");
  Watch(Key + ".status.winDisable", &UIGamePlayer::OnWinDisableUpdated);
  Watch(Key + ".status.takenOver", &UIGamePlayer::OnTakenOverUpdated);
  Watch(Key + ".focus", &UIGamePlayer::OnFocusUpdated);
  Watch(Key + ".playing", &UIGamePlayer::OnPlayingUpdated);
  Watch(BoardKeys::COUNTDOWN, &UIGamePlayer::OnCountdownUpdated);
}

void UIGamePlayer::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIGamePlayer::OnTakenOverUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnTakenOverUpdated, value);
  if (value.IsNull()) return;
  SetState(BoardRead::IntOf(value) == 1 ? TAKEN_OVER_TEXT : "");
}

bool UIGamePlayer::IsThinking(double countdown) const {
  PATCHABLE(IsThinking, countdown);
  // Out of time means that the countdown has run down to 0 or below while the board is in its
  // playing state and it is this player's turn.
  return countdown <= 0 && BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE && IsPlaying();
}

void UIGamePlayer::OnFocusUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnFocusUpdated, value);
  // In these cases the seat counts as focused and the label is left alone, so a taken-over seat
  // keeps its takeover text whatever its focus value says.
  if (value.IsNull() || BoardInfo::IsReplay() || UID() < 1 || IsTakeOver()) {
    IsFocus = true;
    return;
  }
  IsFocus = BoardRead::IntOf(value) == 1;
  if (!IsFocus) {
    SetState(AWAY_TEXT);
    return;
  }
  // Back in focus, the away text must go: a stored countdown of 0 on this player's turn gives the
  // thinking text, one of 5 clears the label.
  SetState(IsThinking(Store::Root()->GetDouble(BoardKeys::COUNTDOWN)) ? THINKING_TEXT : "");
}

void UIGamePlayer::OnCountdownUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnCountdownUpdated, value);
  if (value.IsNull() || !value.IsNumber()) return;
  // This only ever sets the text; clearing it is left to the turn, focus and takeover handlers. An
  // away seat keeps its away text.
  if (UID() > 0 && !IsTakeOver() && !BoardInfo::IsReplay() && IsFocus && IsThinking(value.NumberAsDouble())) {
    SetState(THINKING_TEXT);
  }
}

void UIGamePlayer::OnPlayingUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnPlayingUpdated, value);
  if (value.IsNull()) return;
  const bool playing = value.IsBool() && *value.If<bool>();
  // The end of a turn removes the thinking text, but must not wipe the takeover or away text. A
  // value that is not a bool counts as not playing.
  if (!IsTakeOver() && !playing && IsFocus) SetState("");
  // UIGameTable listens for this signal on the root store. A seat with uid 0 sends nothing.
  if (const int32_t uid = UID(); uid != 0) {
    Store::Root()->Do(SET_PLAYING_SIGNAL,
                      MakeObject({{"playing", playing}, {"orientation", Orientation()}, {"uid", uid}}));
  }
}

void UIGamePlayer::OnWinDisableUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnWinDisableUpdated, value);
  if (value.IsNull()) {
    if (engine::GameObject* icon = Icon_FH.Get()) icon->SetActive(false);
    if (engine::GameObject* effect = Effect_FH.Get()) effect->SetActive(false);
    return;
  }
  const JsonArray* kinds = value.ArrayRaw();
  StartRoutine(WinDisableRoutine(kinds && !kinds->empty()));
}

// The effect switches at once and the icon follows 0.8 seconds later, for marking and unmarking
// alike. The icon handle is read only after the wait, so an object lost meanwhile is not touched
// through an old pointer.
engine::Routine UIGamePlayer::WinDisableRoutine(bool marked) {
  PATCHABLE_ROUTINE(WinDisableRoutine, marked);
  if (engine::GameObject* effect = Effect_FH.Get()) effect->SetActive(marked);
  co_await engine::WaitSeconds(0.8);
  if (engine::GameObject* icon = Icon_FH.Get()) icon->SetActive(marked);
}

}  // namespace qemo::mahjong
