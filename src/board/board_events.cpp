// The paced board events: each is raised with a done callback, and the board applies no
// further step until every event of the current step has finished. An event that finds
// no handler at all means no table listens: the board stops after the current step.
#include <memory>

#include "board/board_controller.h"
#include "board/board_read.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "services/message_box_controller.h"
#include "store/loom.h"

#define PATCH_CLASS BoardController

namespace qemo {

void BoardController::DoEvent(const std::string& key, Context context) {
  PATCHABLE_VOID(DoEvent, key, context);
  const int32_t identity = DataUtil::GenerateIdentity();
  auto finished = std::make_shared<bool>(false);
  const bool handled = Do(key, std::move(context), [this, identity, finished] {
    *finished = true;
    _stepProcessors.erase(identity);
    ProcessNextStep();
  });
  if (!handled) {
    _noProcessor = true;
  } else if (!*finished) {
    _stepProcessors.insert(identity);
  }
}

void BoardController::RaiseOutsideStep(const std::function<void()>& raise) {
  PATCHABLE_VOID(RaiseOutsideStep, raise);
  const bool applying = _applying;
  _applying = true;
  _resumeDeferred = false;
  try {
    raise();
  } catch (...) {
    _applying = applying;
    throw;
  }
  _applying = applying;
  if (_resumeDeferred && !_applying) ProcessNextStep();
}

void BoardController::ProcessEvents() {
  PATCHABLE_VOID(ProcessEvents);
  if (_skipping) return;
  if (Initial()) {
    DoInited();
  } else if (State() != _previousState) {
    OnStateChanged();
  }
  _previousState = State();
}

void BoardController::DoInited() {
  PATCHABLE_VOID(DoInited);
  if (State() == DEALING_STATE) {
    OnDealt();
  } else {
    OnInited();
    if (State() == PLAYING_STATE && MyDeclarations()) OnDeciding();
  }
  if (Voting() && VotingState() == 0) OnVoting();
}

void BoardController::OnInited() {
  PATCHABLE_VOID(OnInited);
  DoEvent(INITED, JsonUtil::Copy(Board()));
}

void BoardController::OnDealt() {
  PATCHABLE_VOID(OnDealt);
  JsonObjectPtr banker = Banker();
  if (!banker) return;
  DoEvent(DEALT, MakeObject({{"cards", JsonUtil::Copy(MyCards())},
                             {"remain", Remain()},
                             {"bankerIndex", GetIndexWithUid(JsonUtil::ReadAs<int32_t>(banker->Get("uid")))},
                             {"dices", JsonUtil::Copy(JsonUtil::GetArray(banker, "dices"))}}));
}

void BoardController::OnDrawn(int32_t index, const JsonArrayPtr& cards, bool docking) {
  PATCHABLE_VOID(OnDrawn, index, cards, docking);
  DoEvent(DRAWN, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}, {"docking", docking}}));
}

void BoardController::OnDiscarded(int32_t index, const JsonArrayPtr& cards) {
  PATCHABLE_VOID(OnDiscarded, index, cards);
  DoEvent(DISCARDED, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}}));
}

void BoardController::OnDeclared(int32_t index, const JsonObjectPtr& meld) {
  PATCHABLE_VOID(OnDeclared, index, meld);
  DoEvent(DECLARED, MakeObject({{"index", index}, {"meld", JsonUtil::Copy(meld)}}));
}

void BoardController::OnLost(int32_t index, int32_t winnerCount, const JsonArrayPtr& lostTypes) {
  PATCHABLE_VOID(OnLost, index, winnerCount, lostTypes);
  DoEvent(LOST, MakeObject({{"index", index}, {"winnerCount", winnerCount}, {"lostTypes", lostTypes}}));
}

void BoardController::OnDeciding() {
  PATCHABLE_VOID(OnDeciding);
  DoEvent(DECIDING, MakeObject({{"turn", Turn()}, {"declarations", JsonUtil::Copy(MyDeclarations())}}));
}

void BoardController::OnScoreChanged(const JsonArrayPtr& players) {
  PATCHABLE_VOID(OnScoreChanged, players);
  DoEvent(SCORE_CHANGED, JsonUtil::Copy(players));
}

void BoardController::OnFinished() {
  PATCHABLE_VOID(OnFinished);
  DoEvent(FINISHED, JsonUtil::Copy(Board()));
}

void BoardController::OnVoting() {
  PATCHABLE_VOID(OnVoting);
  DoEvent(VOTING, JsonUtil::Copy(Voting()));
}

void BoardController::OnVoted() {
  PATCHABLE_VOID(OnVoted);
  DoEvent(VOTED, JsonUtil::Copy(Voting()));
}

void BoardController::OnStateChanged() {
  PATCHABLE_VOID(OnStateChanged);
  DoEvent(STATE_CHANGED, JsonValue(State()));
}

// ---- The board's other hooks

namespace {

bool IsTableScene(const std::string& scene) {
  return scene == BoardController::GAME_TABLE_SCENE_NAME || scene == BoardController::SY_GAME_TABLE_SCENE_NAME;
}

}  // namespace

void BoardController::OnInitiating(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnInitiating, sender, args.Context);
  Initiated(BOARD_PATH, Board());
  _noProcessor = false;
  // The events' done callbacks resume the step loop, but only once every event of the
  // present state has been raised.
  RaiseOutsideStep([this] { DoInited(); });
}

void BoardController::OnNavigated(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnNavigated, sender, args.Context);
  const std::optional<std::string> previous = BoardRead::Text(args.Context.Object(), "previousScene");
  if (previous && IsTableScene(*previous)) _stepProcessors.clear();
}

engine::Routine BoardController::OnScenePostloading(OperationPtr operation) {
  PATCHABLE_ROUTINE(OnScenePostloading, operation);
  engine::Runtime* runtime = engine::Runtime::Current();
  const double start = runtime->UnscaledTime();
  bool timedOut = false;
  for (;;) {
    if (Active()) break;
    if (runtime->UnscaledTime() - start > LOADING_TIMEOUT) {
      timedOut = true;
      break;
    }
    co_await engine::NextFrame{};
  }
  if (timedOut) {
    auto answered = std::make_shared<bool>(false);
    MessageBoxController::Instance()->Show(MessageBox::Create(LOADING_TIMEOUT_TEXT, [answered] {
      Root()->Request(StorePath::USER_GO_BACK_LOBBY, nullptr, StorePath::USER_ENTERED_LOBBY,
                      [answered](Store*, ObserverCallbackEventArgs&) { *answered = true; });
    }));
    while (!*answered) co_await engine::NextFrame{};
  }
  if (operation) operation->SetState(timedOut ? OperationState::Errored : OperationState::Successful);
}

void BoardController::OnApplicationFocused(bool focus) {
  PATCHABLE_VOID(OnApplicationFocused, focus);
  if (!IsTableScene(Navigation::Instance()->CurrentSceneName()) || !Active() || IsReplay()) return;
  Root()->Do(FOCUS, MakeObject({{"on", focus}}));
}

void BoardController::OnCountdownUpdate(float elapsed) {
  PATCHABLE_VOID(OnCountdownUpdate, elapsed);
  SetCountdown(Countdown() - elapsed);
}

}  // namespace qemo
