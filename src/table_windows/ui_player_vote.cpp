/*
 * Drives the two parts of a vote. A seat widget reads its avatar from the root store once and then
 * follows the seat's vote there, switching between a waiting text and a decision icon. The button
 * keeps one option, counts its seconds down in Update and sends the option's value to the store
 * when clicked. Init must run before a seat shows votes, and again after the widget was disabled,
 * because OnDisable drops the store registration.
 */
#include "table_windows/ui_player_vote.h"

#include <cmath>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerVote

namespace qemo {

void UIPlayerVote::Bind(engine::ClassBinder<UIPlayerVote>& c) {
  c.Field("Avatar", &UIPlayerVote::Avatar)
      .Field("DecisionIcon", &UIPlayerVote::DecisionIcon)
      .Field("StateLabel", &UIPlayerVote::StateLabel);
}

void UIPlayerVote::Init(const std::string& key) {
  PATCHABLE_VOID(Init, key);
  // Dropping the old registration first lets the widget change seats without still hearing the
  // former one. With key "board.players[2]" the avatar comes from "board.players[2].portrait" and
  // "board.players[2].vote" is watched.
  Store::Root()->Unregister(this);
  _key = key;
  ResetVote();
  SetAvatar(Store::Root()->GetString(key + ".portrait"));
  // The callback holds a bare this, so the registration must not outlive the widget; OnDisable
  // ends it.
  Store::Root()->Updated(this, key + ".vote", [this](Store*, ObserverCallbackEventArgs& e) { OnVote(e.Context.Json()); }, 0);
}

void UIPlayerVote::OnVote(const JsonValue& vote) {
  PATCHABLE_VOID(OnVote, vote);
  if (!vote.IsNumber()) return;
  switch (BoardRead::IntOf(vote)) {
    case 0: ResetVote(); break;
    case 1: SetDecision(true); break;
    case 2: SetDecision(false); break;
    default: break;
  }
}

void UIPlayerVote::ResetVote() {
  PATCHABLE_VOID(ResetVote);
  if (StateLabel) StateLabel->SetText(CHOOSING_TEXT);
  if (DecisionIcon) DecisionIcon->gameObject()->SetActive(false);
}

void UIPlayerVote::SetDecision(bool agreed) {
  PATCHABLE_VOID(SetDecision, agreed);
  if (DecisionIcon) {
    DecisionIcon->gameObject()->SetActive(true);
    DecisionIcon->SetSpriteName(agreed ? YES_SPRITE : NO_SPRITE);
    DecisionIcon->MakePixelPerfect();
  }
  if (StateLabel) StateLabel->SetText("");
}

void UIPlayerVote::SetAvatar(const std::string& url) {
  PATCHABLE_VOID(SetAvatar, url);
  if (Avatar) GameHelper::SetTexture(Avatar.Get(), url);
}

void UIPlayerVote::SetAvatar(const engine::TexturePtr& texture) {
  // The slot name has a suffix because the overload above already uses SetAvatar.
  PATCHABLE_VOID(SetAvatar/texture, texture);
  if (Avatar) Avatar->SetMainTexture(texture);
}

void UIPlayerVote::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

#undef PATCH_CLASS
#define PATCH_CLASS UIVoteButton

int64_t UIVoteButton::SecondsLeft(double total, const DateTime& start, const DateTime& now) {
  PATCHABLE_STATIC(SecondsLeft, total, start, now);
  const double elapsed = static_cast<double>(now.ticks - start.ticks) / static_cast<double>(DateTime::kTicksPerSecond);
  // With a total of 30 and 12.4 seconds gone, 17.6 becomes 17; with 32 seconds gone the result is
  // -2, which is raised to 0.
  const double left = std::trunc(total - elapsed);
  return left < 0 ? 0 : static_cast<int64_t>(left);
}

void UIVoteButton::Bind(engine::ClassBinder<UIVoteButton>& c) {
  c.Field("TimeRemain", &UIVoteButton::TimeRemain).Field("Text", &UIVoteButton::Text).Method("OnClick", &UIVoteButton::OnClick);
}

void UIVoteButton::SetData(const std::string& id, const JsonObjectPtr& data) {
  PATCHABLE_VOID(SetData, id, data);
  _id = id;
  option = data;
  if (Text) Text->SetText(JsonUtil::Get<std::string>(data, "text"));
  _totalSecends = JsonUtil::Get<double>(data, "auto");
  // Each call with a nonzero "auto" restarts the countdown from now. With 0 the label is cleared
  // here, since Update then leaves it alone and old digits would stay.
  if (_totalSecends != 0) {
    _startTime = gameObject()->runtime().Now();
  } else if (TimeRemain) {
    TimeRemain->SetText("");
  }
}

void UIVoteButton::Update() {
  PATCHABLE_VOID(Update);
  if (!TimeRemain || _totalSecends == 0) return;
  TimeRemain->SetText(std::to_string(SecondsLeft(_totalSecends, _startTime, gameObject()->runtime().Now())));
}

void UIVoteButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  Store::Root()->Do(BoardKeys::VOTE, MakeObject({{"id", _id}, {"value", BoardRead::Int(option, "value")}}));
}

}  // namespace qemo
