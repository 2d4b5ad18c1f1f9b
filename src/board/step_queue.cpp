/*
 * Keeps the received table messages in order and decides which may be applied. ParseStep reads the
 * user's push counts from a message, AddStep sorts it into _steps, Next offers the step after the
 * current one, and Verify accepts it only if it continues the last applied count. The index, the
 * counts and the table id live in BoardTree. A gap found by Verify, or the repeating timer, makes
 * the board sync.
 */
#include "board/step_queue.h"

#include <memory>
#include <string>
#include <utility>

#include "store/store_path.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/loom.h"
#include "store/store.h"

#define PATCH_CLASS StepQueue

namespace qemo {

namespace {

// Every warning of the protocol ends with a carriage return and a line feed.
std::string Warning(const std::string& text) { return text + "\r\n"; }

int32_t UserId() { return Store::Root()->GetInt(StorePath::USER_ID); }

}  // namespace

StepQueue::StepQueue(Store& board, std::function<void()> restart) : _board(board), _restart(std::move(restart)) {
  PATCHABLE_VOID(StepQueue, &board, _restart);
}

StepQueue::~StepQueue() {
  // The timer's action holds this queue; a runner already gone has dropped it.
  if (_timeSyncEvent != 0 && Loom::InstanceIfAny()) Loom::CancelInvoke(_timeSyncEvent);
}

StepPtr StepQueue::ParseStep(StepType type, const JsonObjectPtr& message) {
  PATCHABLE_STATIC(ParseStep, type, message);
  auto step = std::make_shared<Step>();
  step->Type = type;
  step->Message = message ? message : MakeObject();
  step->Id = BoardRead::Text(step->Message, "id");
  step->Initial = BoardRead::Bool(step->Message, "init");
  JsonArrayPtr entries = BoardRead::Array(step->Message, "pushCounts");
  // Nobody logged in has no entry: an entry without "uid" must not pass for user 0.
  const int32_t user = UserId();
  // The step keeps its push count of -1, which AddStep refuses outside a replay.
  if (!entries || user == 0) return step;
  for (const JsonValue& element : *entries) {
    JsonObjectPtr entry = element.Object();
    if (!entry || BoardRead::Int(entry, "uid") != user) continue;
    step->PushCount = BoardRead::Int(entry, "current");
    step->PreviousPushCount = BoardRead::Int(entry, "last");
    break;
  }
  return step;
}

bool StepQueue::AddStep(const StepPtr& step) {
  PATCHABLE(AddStep, step);
  // Replayed steps are appended as they come, with no push count needed.
  if (BoardTree::IsReplay()) {
    _steps.push_back(step);
    BoardTree::SetStepCount(static_cast<int32_t>(_steps.size()));
    return true;
  }
  if (step->PushCount == -1) {
    engine::Log::Warning(Warning("Board push count: message do not have push count"));
    return false;
  }
  if (step->Initial) {
    // Runs before the push, since the step count of 1 set below holds only if the restart leaves
    // _steps empty.
    _restart();
    _steps.push_back(step);
    BoardTree::SetStepCount(1);
    return true;
  }
  if (_steps.empty()) {
    engine::Log::Warning(Warning("Board push count: message(" + std::to_string(step->PushCount) +
                                 ") has been receiving, but initial message hasn't received"));
    return false;
  }
  if (BoardTree::Active() && step->PushCount <= BoardTree::PushCount()) {
    engine::Log::Warning(Warning("Board push count: message(" + std::to_string(step->PushCount) + ") <= current(" +
                                 std::to_string(BoardTree::PushCount()) + ")"));
    return false;
  }
  // Keeps the counts ascending and unique: with 10, 12 and 15 held, 13 goes in before 15 and a
  // second 12 is refused.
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
  BoardTree::SetStepCount(static_cast<int32_t>(_steps.size()));
  return true;
}

StepPtr StepQueue::Next() const {
  PATCHABLE(Next);
  // After Clear the index is -1, so the first step offered is number 0.
  const int32_t next = BoardTree::StepIndex() + 1;
  return next < static_cast<int32_t>(_steps.size()) ? _steps[next] : nullptr;
}

// With a current count of 7, a step with previous 7 and count 9 passes and makes the current count
// 9. One with previous 8 shows a gap: a sync from 7 is requested and the count stays. An initial
// step needs no predecessor.
bool StepQueue::Verify(const Step& step) {
  PATCHABLE(Verify, step);
  if (BoardTree::IsReplay()) {
    if (Initial()) BoardTree::SetId(step.Id);
    return true;
  }
  if (step.Initial) {
    BoardTree::SetId(step.Id);
  } else if (step.PreviousPushCount != BoardTree::PushCount()) {
    const int32_t current = BoardTree::PushCount();
    engine::Log::Warning(Warning("Board push count: previous(" + std::to_string(step.PreviousPushCount) +
                                 ") of message != current(" + std::to_string(current) + ")"));
    Sync(false, current);
    return false;
  }
  BoardTree::SetPushCount(step.PushCount);
  return true;
}

bool StepQueue::Initial() const {
  PATCHABLE(Initial);
  const int32_t index = BoardTree::StepIndex();
  if (BoardTree::IsReplay()) return index == 0;
  return index >= 0 && static_cast<size_t>(index) < _steps.size() && _steps[index]->Initial;
}

void StepQueue::Clear() {
  PATCHABLE_VOID(Clear);
  _steps.clear();
  BoardTree::SetStepIndex(-1);
  BoardTree::SetStepCount(0);
}

// ---- Resynchronisation

void StepQueue::PreventPacketLoss() {
  PATCHABLE_VOID(PreventPacketLoss);
  // Cancelling first leaves one timer at a time, and each call starts the wait anew.
  Loom::CancelInvoke(_timeSyncEvent);
  _timeSyncEvent = Loom::InvokeOnMainThread([this] { OnPreventPacketLossElapsed(); }, PREVENT_PACKET_LOSS_TIME);
}

void StepQueue::OnPreventPacketLossElapsed() {
  PATCHABLE_VOID(OnPreventPacketLossElapsed);
  _timeSyncEvent = 0;
  // Returning here does not set the timer again, so the repetition ends until PreventPacketLoss is
  // next called.
  if (Navigation::Instance()->CurrentSceneName() != BoardKeys::GAME_TABLE_SCENE_NAME || BoardTree::IsReplay()) return;
  const bool active = BoardTree::Active();
  Sync(!active, active ? HeldPushCount() : 0);
  PreventPacketLoss();
}

// Follows the unbroken chain from the current step. If that has count 5 and the next have
// previous/current 5/6, 6/7 and 8/9, the result is 7, so the sync starts at the first gap.
int32_t StepQueue::HeldPushCount() const {
  PATCHABLE(HeldPushCount);
  const int32_t index = BoardTree::StepIndex();
  if (index < 0 || static_cast<size_t>(index) >= _steps.size()) return 0;
  int32_t pushCount = _steps[index]->PushCount;
  for (size_t i = static_cast<size_t>(index) + 1; i < _steps.size(); ++i) {
    if (_steps[i]->PreviousPushCount != pushCount) break;
    pushCount = _steps[i]->PushCount;
  }
  return pushCount;
}

void StepQueue::Sync(bool forced, int32_t pushCount) {
  PATCHABLE_VOID(Sync, forced, pushCount);
  _board.Do(BoardKeys::SYNC, MakeObject({{"forced", forced}, {"pushCount", pushCount}}));
}

}  // namespace qemo
