/*
 * Counts online seconds on a repeating tick and keeps the count and its restart time in the
 * preferences through the cache. The count runs whatever the server switch or the player's
 * identity says; those decide only whether the check warns or refuses. Passing the limit shows a
 * box and may pull the restart time forward, and the next save stores that. Pausing saves and
 * resuming loads, so both values must always be handled as a pair.
 */
#include "ui/windows/limit/overdose_preventor.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/platform/preferences.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "services/cache.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/loom.h"
#include "store/store_path.h"

#define PATCH_CLASS OverdosePreventor

namespace qemo {

ENGINE_CLASS(OverdosePreventor, Store, "Qemo.OverdosePreventor");

namespace {

DateTime Now() { return engine::Runtime::CurrentFor("the online-time limit").Now(); }

// Today's date plus one day, at 00:00 local time.
DateTime Tomorrow() {
  // The remainder is the time of day: taking it off 15:30 gives 00:00, and one day more gives the
  // coming midnight. At exactly 00:00 the result is a full day ahead.
  const DateTime now = Now();
  return DateTime{now.ticks - now.ticks % DateTime::kTicksPerDay + DateTime::kTicksPerDay, DateTimeKind::Local};
}

bool IsTrue(const JsonValue& value) {
  // Only a real boolean counts; a missing value, a number or a text reads as false.
  const bool* flag = value.If<bool>();
  return flag != nullptr && *flag;
}

void Show(const char* text) { MessageBoxController::Instance()->Show(MessageBox::Create(text, ButtonData::Action{})); }

}  // namespace

OverdosePreventor::OverdosePreventor() {
  PATCHABLE_VOID(OverdosePreventor);
  // Loaded before the timer is set up, so the first tick adds to the stored count and not to 0.
  Load();
  Loom::InvokeRepeatedly([this](float delta) { OnUpdate(delta); }, UPDATE_INTERVAL, 0);
  Loom::ApplicationPaused([this](bool pause) { OnApplicationPaused(pause); });
}

bool OverdosePreventor::Enable() const {
  PATCHABLE(Enable);
  return IsTrue(GetObj(ResourceKeys::FCM_ENABLED_PATH));
}

bool OverdosePreventor::Adult() const {
  PATCHABLE(Adult);
  if (ReadAdult) return ReadAdult();
  return IsTrue(Root()->GetObj(StorePath::USER_IDENTITY_SUBMITTED));
}

bool OverdosePreventor::Overdosed() const {
  PATCHABLE(Overdosed);
  // Strictly above, so exactly 10800 s is still allowed. The server switch is not consulted here;
  // CheckOverdosed tests it first.
  return !Adult() && _elapsedTime > TOTAL_TIME;
}

bool OverdosePreventor::CheckOverdosed(bool prompt) {
  PATCHABLE(CheckOverdosed, prompt);
  // Leaves before either prompt, so the once-only flags stay unused should the limit apply later.
  if (!Enable() || Adult()) return false;
  if (Overdosed()) {
    PromptOverdosed(prompt);
    return true;
  }
  // Reached only up to the limit: a count that is loaded already above 10800 s goes straight to
  // the limit box without this warning.
  if (_elapsedTime > WARING_TIME) PromptWaring();
  return false;
}

void OverdosePreventor::OnUpdate(float delta) {
  PATCHABLE_VOID(OnUpdate, delta);
  // The time is added before the check, so the tick that crosses the limit also reports it; the
  // save comes last, so a cooldown started by the check is stored with it.
  UpdateElapsedTime(delta);
  CheckOverdosed(false);
  // Saved on every tick so that a killed process keeps its count; not while paused, as
  // resuming goes back to what the pause saved.
  if (!engine::Runtime::CurrentFor("the online-time limit").IsPaused()) Save();
}

void OverdosePreventor::OnApplicationPaused(bool pause) {
  PATCHABLE_VOID(OnApplicationPaused, pause);
  if (pause) {
    Save();
  } else {
    Load();
  }
}

void OverdosePreventor::Load() {
  PATCHABLE_VOID(Load);
  const std::string stored = Cache::GetString(RESET_TIMESTAMP_KEY, "");
  std::optional<DateTime> resetDate;
  if (!stored.empty()) {
    resetDate = DataUtil::ParseDateTime(std::optional<std::string>(stored));
    if (!resetDate) {
      engine::Log::Warning(std::string("OverdosePreventor: the stored ") + RESET_TIMESTAMP_KEY + " \"" + stored +
                           "\" is no timestamp; the counter restarts at the coming midnight");
    }
  }
  const DateTime tomorrow = Tomorrow();
  // A date already past is kept: the next tick finds it reached and restarts the count, so
  // yesterday's time does not carry over.
  _resetDate = resetDate.value_or(tomorrow);
  // The restart never lies beyond the coming midnight. A date further out was stored
  // while the device clock ran ahead, and would keep the count (and the block) for days.
  if (_resetDate.ticks > tomorrow.ticks) {
    engine::Log::Warning(std::string("OverdosePreventor: the stored ") + RESET_TIMESTAMP_KEY +
                         " lies beyond the coming midnight; the counter restarts then");
    _resetDate = tomorrow;
  }
  _elapsedTime = Cache::GetFloat(ELAPSED_TIME_KEY, 0);
}

void OverdosePreventor::Save() {
  PATCHABLE_VOID(Save);
  // Stored rather than worked out again on loading, because a cooldown can put it earlier than
  // midnight.
  Cache::SetString(RESET_TIMESTAMP_KEY, DataUtil::ToTimestampString(_resetDate));
  Cache::SetFloat(ELAPSED_TIME_KEY, _elapsedTime);
  // Written at once: a process that is killed never reaches the shutdown save.
  engine::Preferences::Save();
}

void OverdosePreventor::UpdateElapsedTime(float delta) {
  PATCHABLE_VOID(UpdateElapsedTime, delta);
  // Once the restart time is reached, the tick's own delta is dropped and the count begins at 0.
  if (Now().ticks < _resetDate.ticks) {
    _elapsedTime += delta;
    return;
  }
  _elapsedTime = 0;
  _resetDate = Tomorrow();
}

void OverdosePreventor::PromptWaring() {
  PATCHABLE_VOID(PromptWaring);
  // A restart of the count does not clear the flag, so the warning is not repeated the next day in
  // the same process.
  if (_promptedWaring) return;
  _promptedWaring = true;
  Show(WARING_TEXT);
}

void OverdosePreventor::PromptOverdosed(bool prompt) {
  PATCHABLE_VOID(PromptOverdosed, prompt);
  if (!prompt && _promptedTimeOver) return;
  _promptedTimeOver = true;
  StartCooldown();
  Show(TIME_OVER_TEXT);
}

void OverdosePreventor::StartCooldown() {
  PATCHABLE_VOID(StartCooldown);
  DateTime latest = Now();
  latest.ticks += static_cast<int64_t>(COOLDOWN * DateTime::kTicksPerSecond);
  // The restart only ever moves earlier. Limit shown at 10:00: 15:00 replaces midnight. Shown
  // again at 11:00: 16:00 is later, so 15:00 stays. First shown at 22:00: 03:00 lies beyond
  // midnight, so midnight stays.
  if (_resetDate.ticks > latest.ticks) _resetDate = latest;
}

}  // namespace qemo
