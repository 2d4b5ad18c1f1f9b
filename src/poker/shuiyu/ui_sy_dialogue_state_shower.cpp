/*
 * Shows and speaks the latest call of one seat. Init turns the Effects list into a lookup by call;
 * each change of the seat's values then runs through OnValuesUpdated, which picks the last entry,
 * to SetState, which swaps the visible effect and chooses the voice. _currentSignal links one call
 * to the next: it is the object SetState must hide before it shows another. The JSON conversion at
 * the top serves the entries of Effects.
 */
#include "poker/shuiyu/ui_sy_dialogue_state_shower.h"

#include <string>
#include <utility>

#include "board/board_read.h"
#include "board/board_tree.h"
#include "chat/sound_player.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"

#define PATCH_CLASS UISyDialogueStateShower

namespace qemo::engine {

JsonConvert<poker::UISyDialogueStateShower::SyDialogueStateSignal>::Signal
JsonConvert<poker::UISyDialogueStateShower::SyDialogueStateSignal>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"Key\": call, \"target\": reference}");
  // A missing or null target passes and leaves the handle empty; anything else is refused here,
  // because this conversion can't resolve a reference.
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  Signal signal;
  // An entry without "Key" keeps the default, Start.
  if (const JsonValue* key = entry->Find("Key")) signal.Key = FromJson<poker::SyDialogueState>(*key);
  return signal;
}

JsonValue JsonConvert<poker::UISyDialogueStateShower::SyDialogueStateSignal>::To(const Signal& signal) {
  const GameObject* target = signal.target.Get();
  return JsonValue(MakeObject({{"Key", static_cast<int32_t>(signal.Key)},
                               {"target", target ? JsonValue(target->Describe()) : JsonValue()}}));
}

}  // namespace qemo::engine

namespace qemo::poker {

namespace {

using S = SyDialogueState;

const char* NameOf(S state) {
  switch (state) {
    case S::Start: return "Start";
    case S::ShowCard: return "ShowCard";
    case S::HideCard: return "HideCard";
    case S::Kill: return "Kill";
    case S::Pass: return "Pass";
    case S::AlwaysDontBelieve: return "AlwaysDontBelieve";
    case S::Open: return "Open";
    case S::Surrender: return "Surrender";
    case S::BelieveKill: return "BelieveKill";
    case S::DontBelieveKill: return "DontBelieveKill";
    case S::BelievePass: return "BelievePass";
    case S::DontBelievePass: return "DontBelievePass";
    case S::Shuiyu: return "Shuiyu";
  }
  // Reached only for a number outside the enum; the warning then ends without a name.
  return "";
}

// The calls that show an effect: 101 to 104 and 201 to 207.
bool HasEffect(S state) {
  const int32_t code = static_cast<int32_t>(state);
  return (code >= 101 && code <= 104) || (code >= 201 && code <= 207);
}

// Compares before converting, so any other stored number becomes Unknown instead of a Sex value
// that doesn't exist.
Sex SexOf(int32_t value) {
  if (value == static_cast<int32_t>(Sex::Male)) return Sex::Male;
  if (value == static_cast<int32_t>(Sex::Female)) return Sex::Female;
  return Sex::Unknown;
}

// These answers are recorded in the values of the seat that was answered, not in the banker's, so
// the seat's own sex would give the wrong voice.
bool IsBankersAnswer(S state) {
  return state == S::Kill || state == S::Pass || state == S::Open || state == S::Surrender;
}

}  // namespace

void UISyDialogueStateShower::Bind(engine::ClassBinder<UISyDialogueStateShower>& c) {
  c.Field("Index", &UISyDialogueStateShower::Index).Field("Effects", &UISyDialogueStateShower::Effects);
}

void UISyDialogueStateShower::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Init comes before the subscription so that the lookup is filled when the first update arrives.
  Init();
  Store::Root()->Updated(this, BoardTree::SeatPath(Index) + ".status.values",
                         [this](Store*, ObserverCallbackEventArgs& e) { OnValuesUpdated(e.Context.Json()); });
}

void UISyDialogueStateShower::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  _stateSignals.clear();
  Store::Root()->Unregister(this);
}

void UISyDialogueStateShower::Init() {
  PATCHABLE_VOID(Init);
  _stateSignals.clear();
  _currentSignal = {};
  for (const SyDialogueStateSignal& signal : Effects) {
    if (signal.target) signal.target->SetActive(false);
    // With two entries for the same call the later one wins, though both objects were hidden. An
    // entry without a target is stored as an empty handle, which SetState treats like a missing
    // entry.
    _stateSignals[signal.Key] = signal.target;
  }
}

void UISyDialogueStateShower::OnValuesUpdated(const JsonValue& values) {
  PATCHABLE_VOID(OnValuesUpdated, values);
  // Goes out before the values are looked at, so the buttons refresh even when the list is empty
  // or is no array.
  Store::Root()->Do(SyTableKeys::SY_DIALOGUE_BUTTON_UPDATE);
  const JsonArray* list = values.ArrayRaw();
  // Only the last entry counts: for [101, 201] the effect of 201 is shown and 101 is passed over.
  if (list && !list->empty()) SetState(DataUtil::ParseEnum<SyDialogueState>(BoardRead::IntOf(list->back())));
  else SetState(S::Start);
}

int32_t UISyDialogueStateShower::BankerSex() {
  PATCHABLE_STATIC(BankerSex);
  if (const JsonArrayPtr players = BoardTree::Players()) {
    for (const JsonValue& player : *players) {
      const JsonObjectPtr seat = player.Object();
      if (BoardRead::Bool(seat, "isBanker")) return BoardRead::Int(seat, "sex");
    }
  }
  engine::Log::Error(NO_BANKER);
  return static_cast<int32_t>(Sex::Unknown);
}

void UISyDialogueStateShower::SetState(SyDialogueState state) {
  PATCHABLE_VOID(SetState, state);
  // The old effect is hidden whatever comes next, so at most one of this seat's effects is
  // visible, also when the new call has none.
  if (_currentSignal) _currentSignal->SetActive(false);
  const int32_t ownSex = Store::Root()->GetInt(BoardTree::SeatPath(Index) + ".sex");
  if (HasEffect(state)) {
    auto found = _stateSignals.find(state);
    // A call without a usable effect object is neither shown nor spoken; only the warning tells of
    // it.
    if (found == _stateSignals.end() || !found->second) {
      engine::Log::Warning(std::string(NO_SIGNAL) + NameOf(state));
      return;
    }
    _currentSignal = found->second;
    _currentSignal->SetActive(true);
    const int32_t sex = IsBankersAnswer(state) ? BankerSex() : ownSex;
    SoundPlayer::SyCall(static_cast<int32_t>(state), SexOf(sex));
    return;
  }
  // Tested after HasEffect and apart from it, so no effect object is looked up and no warning is
  // logged.
  if (state == S::Shuiyu) {
    SoundPlayer::SyCall(static_cast<int32_t>(state), SexOf(ownSex));
    return;
  }
  // Start and other states without effect or voice end here, with nothing left to hide next time.
  _currentSignal = {};
}

}  // namespace qemo::poker
