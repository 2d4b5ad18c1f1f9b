// The step engine: reception of the two table pushes, the push-count protocol (which
// message is applied, dropped or held back), the application loop and the
// resynchronisation timer.
#include <string>

#include "board/board_controller.h"
#include "board/board_read.h"
#include "content/navigation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "store/loom.h"
#include "store/store_path.h"

#define PATCH_CLASS BoardController

namespace qemo {

namespace {

// Every warning of the protocol ends with a carriage return and a line feed.
std::string Warning(const std::string& text) { return text + "\r\n"; }

int32_t UserId() { return Store::Root()->GetInt(StorePath::USER_ID); }

}  // namespace

// ---- Reception

void BoardController::OnBoardUpdated(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnBoardUpdated, message);
  Loom::Instance()->StartRoutine(OnBoardUpdatedRoutine(message));
}

// The message is taken by value because the routine may be suspended for many frames, and a
// reference would not keep it alive until then.
engine::Routine BoardController::OnBoardUpdatedRoutine(JsonObjectPtr message) {
  PATCHABLE_ROUTINE(OnBoardUpdatedRoutine, message);
  // A push that arrives during login is held until the player's id is known.
  while (UserId() == 0) co_await engine::NextFrame{};
  // This comes before AddStep, which branches on the replay flag: left on, the push would be
  // appended without a check of its counts.
  SetIsReplay(false);
  SetTargetUid(UserId());
  StepPtr step = ParseStep(StepType::Updated, message);
  if (AddStep(step)) {
    ProcessNextStep();
    PreventPacketLoss();
  }
}

void BoardController::OnBoardActed(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnBoardActed, message);
  StepPtr step = ParseStep(StepType::Acted, message);
  if (AddStep(step)) {
    ProcessNextStep();
    PreventPacketLoss();
  }
}

// ---- Steps

StepPtr BoardController::ParseStep(StepType type, const JsonObjectPtr& message) {
  PATCHABLE_STATIC(ParseStep, type, message);
  auto step = std::make_shared<Step>();
  step->Type = type;
  step->Message = message ? message : MakeObject();
  step->Id = BoardRead::Text(step->Message, "id");
  step->Initial = BoardRead::Bool(step->Message, "init");
  JsonArrayPtr entries = BoardRead::Array(step->Message, "pushCounts");
  // Nobody logged in has no entry: an entry without "uid" must not pass for user 0.
  const int32_t user = UserId();
  if (!entries || user == 0) return step;
  // The player's first entry decides. For user 7, an entry with current 9 and last 8 gives
  // PushCount 9 and PreviousPushCount 8; without a match the step keeps the counts it was created
  // with.
  for (const JsonValue& element : *entries) {
    JsonObjectPtr entry = element.Object();
    if (!entry || BoardRead::Int(entry, "uid") != user) continue;
    step->PushCount = BoardRead::Int(entry, "current");
    step->PreviousPushCount = BoardRead::Int(entry, "last");
    break;
  }
  return step;
}

bool BoardController::AddStep(const StepPtr& step) {
  PATCHABLE(AddStep, step);
  // Recorded messages keep the order they are given in, and their counts are not tested.
  if (IsReplay()) {
    _steps.push_back(step);
    SetStepCount(static_cast<int32_t>(_steps.size()));
    return true;
  }
  if (step->PushCount == -1) {
    engine::Log::Warning(Warning("Board push count: message do not have push count"));
    return false;
  }
  if (step->Initial) {
    // An initial step replaces the list instead of joining it, so earlier steps are dropped,
    // applied or not.
    InitSteps();
    _steps.push_back(step);
    SetStepCount(1);
    return true;
  }
  if (_steps.empty()) {
    engine::Log::Warning(Warning("Board push count: message(" + std::to_string(step->PushCount) +
                                 ") has been receiving, but initial message hasn't received"));
    return false;
  }
  if (Active() && step->PushCount <= PushCount()) {
    engine::Log::Warning(Warning("Board push count: message(" + std::to_string(step->PushCount) + ") <= current(" +
                                 std::to_string(PushCount()) + ")"));
    return false;
  }
  // The list ascends by push count, so a late message takes its place before those that overtook
  // it. With 7 applied and 9 waiting, 8 goes between them, while a second 9 is refused.
  auto at = _steps.begin();
  for (; at != _steps.end(); ++at) {
    if ((*at)->PushCount == step->PushCount) {
      engine::Log::Warning(
          Warning("board push count: message(" + std::to_string(step->PushCount) + ") has been in the _steps."));
      return false;
    }
    if ((*at)->PushCount > step->PushCount) break;
  }
  _steps.insert(at, step);
  SetStepCount(static_cast<int32_t>(_steps.size()));
  return true;
}

void BoardController::ProcessNextStep() {
  PATCHABLE_VOID(ProcessNextStep);
  // A handler may finish while its step is still being applied and call back in here. The call is
  // only noted, since a step applied inside another would mix their changes; the running loop goes
  // on to the next step itself.
  if (_applying) {
    _resumeDeferred = true;
    return;
  }
  _resumeDeferred = false;
  for (;;) {
    // The index is read anew in each round, because a handler may have reset it together with the
    // list.
    const int32_t index = StepIndex();
    if (index + 1 >= static_cast<int32_t>(_steps.size()) || _noProcessor || StepProcessing()) return;
    SetStepIndex(index + 1);
    // The step is held by value: an event handler may reset the list while it is applied.
    StepPtr step = _steps[index + 1];
    _applying = true;
    bool applied = false;
    try {
      applied = ProcessStep(step);
    } catch (...) {
      _applying = false;
      throw;
    }
    _applying = false;
    if (!applied) {
      // A refused step is not passed over: the index goes back by one, so the next call tries this
      // position again, where the missing message may stand by then.
      SetStepIndex(StepIndex() - 1);
      return;
    }
  }
}

bool BoardController::ProcessStep(const StepPtr& step) {
  PATCHABLE(ProcessStep, step);
  engine::Log::Info("Board" + std::string(IsReplay() ? " replay" : "") + " step processing: " +
                    std::to_string(StepIndex()) + "\r\n" + WriteJson(step->Message) + "\r\n");
  switch (step->Type) {
    case StepType::Updated:
      return ProcessBoardUpdated(step);
    case StepType::Acted:
      return ProcessBoardActed(step);
  }
  return false;
}

// Lets a live step through only if it directly follows the applied one, and moves PushCount on
// only then. At 7, a step with previous 7 and count 8 passes; one with previous 8 and count 9 is
// refused and a sync from 7 is requested. An initial step starts the count anew, and a replay
// compares nothing.
bool BoardController::Verify(const Step& step) {
  PATCHABLE(Verify, step);
  if (IsReplay()) {
    if (Initial()) SetId(step.Id);
    return true;
  }
  if (step.Initial) {
    SetId(step.Id);
  } else if (step.PreviousPushCount != PushCount()) {
    const int32_t current = PushCount();
    engine::Log::Warning(Warning("Board push count: previous(" + std::to_string(step.PreviousPushCount) +
                                 ") of message != current(" + std::to_string(current) + ")"));
    Sync(false, current);
    return false;
  }
  SetPushCount(step.PushCount);
  return true;
}

// ---- Resynchronisation

void BoardController::PreventPacketLoss() {
  PATCHABLE_VOID(PreventPacketLoss);
  // Each accepted push starts the wait over, so the timer fires only after a full interval without
  // one.
  Loom::CancelInvoke(_timeSyncEvent);
  _timeSyncEvent = Loom::InvokeOnMainThread([this] { OnPreventPacketLossElapsed(); }, PREVENT_PACKET_LOSS_TIME);
}

void BoardController::OnPreventPacketLossElapsed() {
  PATCHABLE_VOID(OnPreventPacketLossElapsed);
  _timeSyncEvent = 0;
  // Returning here ends the chain of timers; the next accepted push starts it again.
  if (Navigation::Instance()->CurrentSceneName() != GAME_TABLE_SCENE_NAME || IsReplay()) return;
  const bool active = Active();
  // An inactive board has no count to continue from, so it asks with force and 0.
  Sync(!active, active ? HeldPushCount() : 0);
  PreventPacketLoss();
}

// Follows the waiting steps from the current one for as long as each names its predecessor's
// count. With 7 applied and steps 7 to 8, 8 to 9 and 10 to 11 waiting, the result is 9: the sync
// then starts at the gap and does not ask again for what is only held back by an unfinished event.
// Without a current step it is 0.
int32_t BoardController::HeldPushCount() const {
  PATCHABLE(HeldPushCount);
  const int32_t index = StepIndex();
  if (index < 0 || static_cast<size_t>(index) >= _steps.size()) return 0;
  int32_t pushCount = _steps[index]->PushCount;
  for (size_t i = static_cast<size_t>(index) + 1; i < _steps.size(); ++i) {
    if (_steps[i]->PreviousPushCount != pushCount) break;
    pushCount = _steps[i]->PushCount;
  }
  return pushCount;
}

void BoardController::Sync(bool forced, int32_t pushCount) {
  PATCHABLE_VOID(Sync, forced, pushCount);
  Do(SYNC, MakeObject({{"forced", forced}, {"pushCount", pushCount}}));
}

}  // namespace qemo
