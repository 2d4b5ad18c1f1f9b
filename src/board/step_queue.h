// The steps of the board in the order of the viewing user's push counter: which message
// is queued, dropped or held back, the push-count check of the step being applied (a gap
// asks the server to resend), and the resynchronisation timer that asks for what follows
// the held chain when nothing came for a while. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/step.h"
#include "core/json.h"

namespace qemo {

class Store;

class StepQueue {
 public:
  static constexpr float PREVENT_PACKET_LOSS_TIME = 10.0f;

  // `board` raises the sync requests; `restart` forgets the step sequence and what the
  // board's parts hold of it, for an initial step.
  StepQueue(Store& board, std::function<void()> restart);
  ~StepQueue();
  StepQueue(const StepQueue&) = delete;
  StepQueue& operator=(const StepQueue&) = delete;

  // The step of a message: "id", "init" and the viewing user's push-count entry.
  static StepPtr ParseStep(StepType type, const JsonObjectPtr& message);
  // Queues the step in push-count order; false, after a warning, when it is dropped.
  bool AddStep(const StepPtr& step);
  // The next step to apply, null when none is queued.
  StepPtr Next() const;
  // The push-count check of a step being applied; a gap asks the server to resend.
  bool Verify(const Step& step);
  // The step being applied is the sequence's first.
  bool Initial() const;
  // Restarts the 10 s resynchronisation timer.
  void PreventPacketLoss();
  // Empties the queue: no step, none applied.
  void Clear();

  const std::vector<StepPtr>& Steps() const { return _steps; }

 private:
  // The timer's action: asks for what follows the held chain (only in the table scene).
  void OnPreventPacketLossElapsed();
  // The end of the unbroken chain of push counts held, applied or queued.
  int32_t HeldPushCount() const;
  void Sync(bool forced, int32_t pushCount);

  Store& _board;
  std::function<void()> _restart;
  std::vector<StepPtr> _steps;
  int32_t _timeSyncEvent = 0;
};

}  // namespace qemo
