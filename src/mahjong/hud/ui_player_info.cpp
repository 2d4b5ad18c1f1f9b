/*
 * Keeps one seat's panel in step with the store. OnEnable registers observers on the player's path
 * and its fields, each handler redraws its own part, and OnDisable removes the observers and stops
 * the routines. A score change runs through a routine that compares it with the last score and may
 * start a second one for the floating text. A uid of 0 is treated as an empty seat. Key has to be
 * set before the panel is enabled, because the observed paths are built from it then.
 */
#include "mahjong/hud/ui_player_info.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "board/board_info.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "mahjong/table/game_table_data.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerInfo

namespace qemo::mahjong {

namespace {

// Tenths with at most one decimal: 12 -> "1.2", 20 -> "2".
std::string Tenths(int32_t tenths) {
  // Expects zero or more, which holds for ScoreText: the remainder of a negative number would
  // bring a second minus sign into the text.
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

// The byte length of the UTF-8 character that starts at text[i].
size_t CharLength(const std::string& text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The lead byte tells the length: "万" starts with 0xE4 and takes 3 bytes. The result is at least
  // 1, so the loops below advance, and it is capped at the end of the text in case the last
  // character is cut short.
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - i);
}

// The text without its last `count` characters.
std::string DropLast(const std::string& text, size_t count) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) starts.push_back(i);
  // For "ab万" the starts are 0, 1 and 2, so dropping one character keeps the first 2 bytes.
  // Dropping as many characters as there are, or more, leaves an empty string.
  return count >= starts.size() ? std::string() : text.substr(0, starts[starts.size() - count]);
}

size_t CharCount(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++n;
  return n;
}

}  // namespace

void UIPlayerInfo::Bind(engine::ClassBinder<UIPlayerInfo>& c) {
  c.Field("Key", &UIPlayerInfo::Key)
      .Field("Index", &UIPlayerInfo::Index)
      .Field("Avatar", &UIPlayerInfo::Avatar)
      .Field("Name", &UIPlayerInfo::Name)
      .Field("ScoreLabel", &UIPlayerInfo::ScoreLabel)
      .Field("UserInfo", &UIPlayerInfo::UserInfo)
      .Field("ReadyIcon", &UIPlayerInfo::ReadyIcon)
      .Field("ZhuangIcon", &UIPlayerInfo::ZhuangIcon)
      .Field("Effect", &UIPlayerInfo::Effect)
      .Field("BG", &UIPlayerInfo::BG)
      .Field("ScoreWin", &UIPlayerInfo::ScoreWin)
      .Field("ScoreLose", &UIPlayerInfo::ScoreLose)
      .Field("IsFocus", &UIPlayerInfo::IsFocus)
      .Field("_duration", &UIPlayerInfo::_duration)
      .Method("UpdateScore", &UIPlayerInfo::UpdateScore)
      .Method("OnClickKick", &UIPlayerInfo::OnClickKick)
      .Method("HideDeltaScore", &UIPlayerInfo::HideDeltaScore)
      .Method("SetInfoActive", &UIPlayerInfo::SetInfoActive)
      .Method("SetEffect", &UIPlayerInfo::SetEffect);
}

int32_t UIPlayerInfo::UID() const {
  PATCHABLE(UID);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".uid"));
}

bool UIPlayerInfo::IsPlaying() const {
  PATCHABLE(IsPlaying);
  return Store::Root()->GetBool(Key + ".playing");
}

int32_t UIPlayerInfo::Orientation() const {
  PATCHABLE(Orientation);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".orientation"));
}

bool UIPlayerInfo::IsTakeOver() const {
  PATCHABLE(IsTakeOver);
  return BoardRead::IntOf(Store::Root()->GetObj(Key + ".status.takenOver")) == 1;
}

std::string UIPlayerInfo::ScoreText(int32_t score) {
  PATCHABLE_STATIC(ScoreText, score);
  // Digits below a tenth are cut, not rounded: 12,999 becomes 12 tenths and reads "1.2万", and
  // 100,000,000 still reads "10000万". Negative scores of any size pass both tests and are written
  // whole.
  if (score > 100000000) return Tenths(score / 10000000) + "亿";
  if (score > 10000) return Tenths(score / 1000) + "万";
  return std::to_string(score);
}

std::string UIPlayerInfo::DeltaText(int32_t delta) {
  PATCHABLE_STATIC(DeltaText, delta);
  return (delta > 0 ? "+" : "") + std::to_string(delta);
}

void UIPlayerInfo::SetScore(int32_t score) {
  PATCHABLE_VOID(SetScore, score);
  if (engine::Label* label = ScoreLabel.Get()) label->SetText(ScoreText(score));
}

void UIPlayerInfo::UpdateScore() {
  PATCHABLE_VOID(UpdateScore);
  const int32_t uid = UID();
  const int32_t score = BoardRead::IntOf(Store::Root()->GetObj(Key + ".score"));
  // The label is blanked only when uid and score are both 0; a seated player's 0 is still written.
  if (uid != 0 || score != 0) {
    SetScore(score);
  } else if (engine::Label* label = ScoreLabel.Get()) {
    label->SetText("");
  }
  if (engine::GameObject* effect = Effect.Get()) {
    effect->SetActive(BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE && IsPlaying());
  }
}

void UIPlayerInfo::SetEffect(const JsonValue& data) {
  PATCHABLE_VOID(SetEffect, data);
  if (engine::GameObject* effect = Effect.Get()) {
    // The highlight follows the board and the player's own flag, not the argument.
    effect->SetActive(BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE && IsPlaying());
  }
}

void UIPlayerInfo::SetInfoActive(bool active) {
  PATCHABLE_VOID(SetInfoActive, active);
  for (engine::Component* c : {static_cast<engine::Component*>(Avatar.Get()), static_cast<engine::Component*>(ScoreLabel.Get()),
                               static_cast<engine::Component*>(UserInfo.Get())}) {
    if (c) c->gameObject()->SetActive(active);
  }
  if (engine::GameObject* o = ZhuangIcon.Get()) o->SetActive(active);
  if (engine::GameObject* o = Effect.Get()) o->SetActive(active);
}

void UIPlayerInfo::OnClickKick() {
  PATCHABLE_VOID(OnClickKick);
  // An empty seat has nobody to kick. The window is given the seat's Index, not the uid.
  if (BoardRead::IntOf(Store::Root()->GetObj(Key + ".uid")) == 0) return;
  UIWindowController::CreateWindow(KICK_WINDOW, UIWindowState::Show, engine::Argument(Index));
}

void UIPlayerInfo::HideDeltaScore() {
  PATCHABLE_VOID(HideDeltaScore);
  if (engine::Label* win = ScoreWin.Get()) win->gameObject()->SetActive(false);
  if (engine::Label* lose = ScoreLose.Get()) lose->gameObject()->SetActive(false);
}

void UIPlayerInfo::Watch(const std::string& suffix, void (UIPlayerInfo::*handler)(const JsonValue&)) {
  PATCHABLE_VOID(Watch, suffix, handler);
  // Registered with this panel as the owner, so that one Unregister in OnDisable drops all of
  // them. The callback holds a plain this and must not outlive the panel.
  Store::Root()->Updated(this, Key + suffix, [this, handler](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".Updated"; }, [&] { (this->*handler)(e.Context.Json()); });
  });
}

void UIPlayerInfo::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The empty suffix observes the player as a whole, which serves to reset the panel of an empty
  // seat.
  Watch("", &UIPlayerInfo::OnPlayerUpdated);
  Watch(".portrait", &UIPlayerInfo::OnPortraitUpdated);
  Watch(".score", &UIPlayerInfo::OnScoreUpdated);
  Watch(".nickname", &UIPlayerInfo::OnNicknameUpdated);
  Watch(".isBanker", &UIPlayerInfo::OnBankerUpdated);
  Watch(".playing", &UIPlayerInfo::OnPlayingUpdated);
  Watch(".uid", &UIPlayerInfo::OnUidUpdated);
  Watch(".location", &UIPlayerInfo::OnLocationUpdated);
  Watch(".ready", &UIPlayerInfo::OnReadyUpdated);
}

void UIPlayerInfo::Start() {
  PATCHABLE_VOID(Start);
  HideDeltaScore();
}

void UIPlayerInfo::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Unregistering comes first, so that no update can start a routine after they were stopped.
  Store::Root()->Unregister(this);
  StopAllRoutines();
  if (engine::GameObject* ready = ReadyIcon.Get()) ready->SetActive(false);
}

void UIPlayerInfo::ClearAvatar() {
  PATCHABLE_VOID(ClearAvatar);
  if (engine::TextureWidget* avatar = Avatar.Get()) avatar->SetMainTexture(nullptr);
  if (engine::Sprite* bg = BG.Get()) bg->SetEnabled(false);
}

void UIPlayerInfo::OnPlayerUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnPlayerUpdated, value);
  const JsonObjectPtr player = value.Object();
  if (!player || BoardRead::Int(player, "uid") != 0) return;
  ClearAvatar();
  if (engine::GameObject* banker = ZhuangIcon.Get()) banker->SetActive(false);
  if (engine::Label* score = ScoreLabel.Get()) score->SetText("");
  if (engine::GameObject* effect = Effect.Get()) effect->SetActive(false);
}

void UIPlayerInfo::OnPortraitUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnPortraitUpdated, value);
  // Null leaves the current picture in place, while a seat without a uid loses it.
  if (value.IsNull()) return;
  if (UID() == 0) {
    ClearAvatar();
    return;
  }
  const std::string* url = value.String();
  GameHelper::SetTexture(Avatar.Get(), url ? *url : std::string());
  // ClearAvatar disabled the background, so it has to come back with the next player's picture.
  if (engine::Sprite* bg = BG.Get()) bg->SetEnabled(true);
}

void UIPlayerInfo::OnScoreUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnScoreUpdated, value);
  StartRoutine(ScoreRoutine(value));
}

// The value is taken by copy, since the routine may run on after the observer's argument is gone.
engine::Routine UIPlayerInfo::ScoreRoutine(JsonValue value) {
  PATCHABLE_ROUTINE(ScoreRoutine, value);
  if (value.IsNull()) {
    if (engine::Label* label = ScoreLabel.Get()) label->SetText("");
    co_return;
  }
  const int32_t score = BoardRead::IntOf(value);
  // The first score only sets the starting point, so opening the panel floats nothing.
  if (!_lastScore) {
    _lastScore = score;
    SetScore(score);
    co_return;
  }
  // Scores of any size: the change is kept within 32 bits.
  const int64_t change = static_cast<int64_t>(score) - *_lastScore;
  // From -2,000,000,000 to 2,000,000,000 the change is 4,000,000,000 and is held at 2,147,483,647.
  // The score label still gets the exact score.
  const auto delta = static_cast<int32_t>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
  // Stored before the wait, so that a score arriving meanwhile is compared with this one: 100,
  // 130, 120 gives +30 and then -10.
  _lastScore = score;
  const int32_t state = BoardInfo::PlayingState();
  // The new score waits along with the floating text. The playing state is read again afterwards,
  // because it may have changed in the three seconds.
  if (state == 60 || state == 10) co_await engine::WaitSeconds(3);
  const BoardType room = BoardInfo::RoomType();
  if (room == BoardType::Private ||
      (room == BoardType::Gold && BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE)) {
    ScoreEffct(delta);
  }
  SetScore(score);
}

void UIPlayerInfo::ScoreEffct(int32_t delta) {
  PATCHABLE_VOID(ScoreEffct, delta);
  // Both runs would use the same two labels, and the older one would fade out the text of the
  // newer.
  StopRoutine(_effect);
  _effect = StartRoutine(EffectRoutine(delta));
}

engine::Routine UIPlayerInfo::EffectRoutine(int32_t delta) {
  PATCHABLE_ROUTINE(EffectRoutine, delta);
  if (delta == 0) co_return;
  engine::Label* label = delta > 0 ? ScoreWin.Get() : ScoreLose.Get();
  // Both labels are reset, since a stopped run may have left either of them half-way. Stopping the
  // routine does not end its tweens, so they are killed before position and alpha are set. The
  // fade is started on the label and the move on its object, hence two targets.
  for (engine::Label* each : {ScoreWin.Get(), ScoreLose.Get()}) {
    if (!each) continue;
    engine::Tweens::Kill(each);
    engine::Tweens::Kill(each->gameObject());
    each->gameObject()->SetLocalPosition({-50, 0, 0});
    each->SetAlpha(0);
  }
  if (!label) co_return;
  label->gameObject()->SetActive(true);
  label->SetText(DeltaText(delta));
  // A handle, not the pointer, is kept across the waits: if the label is destroyed meanwhile, the
  // routine ends.
  engine::Handle<engine::Label> shown = label;
  co_await engine::WaitSeconds(1);
  if (!shown) co_return;
  // The text slides from x -50 to 0 while fading in, then on to 50 while fading out. The next wait
  // counts from the start of this slide, so with a _duration of 0.3 the text rests for about 1.7
  // seconds.
  GameHelper::DOAlpha(shown.Get(), 1, _duration);
  engine::Tweens::LocalMoveX(shown->gameObject(), 0, _duration);
  co_await engine::WaitSeconds(2);
  if (!shown) co_return;
  GameHelper::DOAlpha(shown.Get(), 0, _duration);
  engine::Tweens::LocalMoveX(shown->gameObject(), 50, _duration)->OnComplete([shown] {
    if (engine::Label* l = shown.Get()) l->gameObject()->SetActive(false);
  });
}

void UIPlayerInfo::OnNicknameUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnNicknameUpdated, value);
  if (value.IsNull()) {
    if (engine::Label* name = Name.Get()) name->SetText("");
    return;
  }
  const std::string* text = value.String();
  // A nickname that is not a string, such as a number, is shown as its JSON text.
  StartRoutine(NameRoutine(text ? *text : WriteJson(value)));
}

std::string UIPlayerInfo::FittingPart(const engine::Label& label, const std::string& text) {
  PATCHABLE_STATIC(FittingPart, &label, text);
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t next = i + CharLength(text, i);
    // The start of the text is measured as a whole each time. The end moves by full characters
    // only, so a multi-byte character is never split.
    if (engine::Label::TextWidth(text.substr(0, next), label.FontSize()) > static_cast<float>(label.Width())) break;
    end = i = next;
  }
  return text.substr(0, end);
}

std::string UIPlayerInfo::FitName(const engine::Label& label, const std::string& name) {
  PATCHABLE_STATIC(FitName, &label, name);
  const std::string fitting = FittingPart(label, name);
  if (fitting == name) return name;
  if (fitting.empty()) return "";
  // The "…" needs room of its own. If "abcd" is what fits of "abcdef", "abc…" is tried first and
  // "ab…" is used when that is too wide. If a single character fits and "…" does not, that
  // character stands alone.
  const std::string cut = DropLast(fitting, 1) + ELLIPSIS;
  if (FittingPart(label, cut) == cut) return cut;
  if (CharCount(fitting) > 1) return DropLast(fitting, 2) + ELLIPSIS;
  return fitting;
}

engine::Routine UIPlayerInfo::NameRoutine(std::string name) {
  PATCHABLE_ROUTINE(NameRoutine, name);
  // The name is fitted at the end of the frame, with the width and font size the label has then.
  // The label is looked up after the wait, so one that is gone is skipped.
  co_await engine::EndOfFrame{};
  if (engine::Label* label = Name.Get()) label->SetText(FitName(*label, name));
}

void UIPlayerInfo::OnBankerUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnBankerUpdated, value);
  // Null and values that are not booleans hide the mark, whereas a null playing flag leaves the
  // highlight as it was.
  if (engine::GameObject* banker = ZhuangIcon.Get()) banker->SetActive(value.IsBool() && *value.If<bool>());
}

void UIPlayerInfo::OnPlayingUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnPlayingUpdated, value);
  if (value.IsNull()) return;
  if (engine::GameObject* effect = Effect.Get()) effect->SetActive(value.IsBool() && *value.If<bool>());
}

void UIPlayerInfo::OnUidUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUidUpdated, value);
  const int32_t uid = UID();
  Store::Root()->Do(GameTableData::ON_SET_INVITE_BUTTON, MakeObject({{"uid", uid}}));
  // When another player takes the seat, the starting point moves to that player's score, so the
  // gap between two players is not floated as a gain or loss.
  if (uid != _lastUID) {
    _lastUID = uid;
    _lastScore = BoardRead::IntOf(Store::Root()->GetObj(Key + ".score"));
  }
}

void UIPlayerInfo::OnLocationUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnLocationUpdated, value);
  engine::Label* label = UserInfo.Get();
  if (!label) return;
  const JsonObjectPtr location = value.Object();
  if (UID() == 0 || value.IsNull()) {
    label->SetText("");
    return;
  }
  // A value that is not an object shows a bare dash.
  label->SetText(location ? JsonUtil::Get<std::string>(location, "city") + "-" +
                                JsonUtil::Get<std::string>(location, "district")
                          : "-");
}

void UIPlayerInfo::OnReadyUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnReadyUpdated, value);
  engine::GameObject* ready = ReadyIcon.Get();
  if (!ready) return;
  // The mark needs a true value and a state before dealing, read at the moment the value updates.
  ready->SetActive(!value.IsNull() && value.IsBool() && *value.If<bool>() &&
                   BoardInfo::PlayingState() < BoardInfo::DEALING_STATE);
}

}  // namespace qemo::mahjong
