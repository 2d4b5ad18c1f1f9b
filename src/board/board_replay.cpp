// Replays: a recorded round's messages become the steps of the board, applied through the
// same engine and table scene as a live game, and a jump re-applies the steps up to the
// chosen one with their events held back.
#include <string>

#include "board/board_controller.h"
#include "board/board_read.h"
#include "content/navigation.h"

#define PATCH_CLASS BoardController

namespace qemo {

void BoardController::Replay(const JsonArrayPtr& messages, int32_t targetUid) {
  PATCHABLE_VOID(Replay, messages, targetUid);
  SetIsReplay(true);
  SetTargetUid(targetUid);
  InitSteps();
  if (messages) {
    for (const JsonValue& message : *messages) AddStep(ParseStep(StepType::Updated, message.Object()));
  }
  ProcessNextStep();
  Navigation* navigation = Navigation::Instance();
  navigation->Navigate(GAME_TABLE_SCENE_NAME, true, navigation->CurrentSceneContext());
}

void BoardController::OnReplaySkip(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnReplaySkip, sender, args.Context);
  if (!IsReplay()) return;
  const int32_t step = BoardRead::Int(args.Context.Object(), "step");
  if (step < 0 || step >= static_cast<int32_t>(_steps.size())) return;
  // The table is rebuilt from nothing: applied on top of the board as it stands, the
  // steps would add their draws and discards a second time. Only what the replay itself
  // set stays.
  const int32_t targetUid = TargetUid();
  Root()->Set(BOARD_PATH, MakeObject({{"isReplay", true},
                                      {"targetUid", targetUid},
                                      {"stepCount", static_cast<int32_t>(_steps.size())},
                                      {"stepIndex", -1}}));
  _prediscard = nullptr;
  RaiseOutsideStep([this, step] {
    _skipping = true;
    for (int32_t i = 0; i <= step; ++i) {
      // Step 0 is the initial step again, so the seats are laid out as in a straight run.
      SetStepIndex(i);
      ProcessStep(_steps[static_cast<size_t>(i)]);
    }
    _skipping = false;
    // The table is brought up to this state now; the next step announces only a change.
    _previousState = State();
    DoInited();
  });
}

}  // namespace qemo
