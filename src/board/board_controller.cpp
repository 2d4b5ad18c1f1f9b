#include "board/board_controller.h"

#include <memory>
#include <optional>
#include <string>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/create_room_data.h"
#include "board/player_info_data.h"
#include "content/navigation.h"
#include "core/json_util.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "services/message_box_controller.h"
#include "store/loom.h"
#include "store/store_path.h"

#define PATCH_CLASS BoardController

namespace qemo {

namespace {

int32_t UserId() { return Store::Root()->GetInt(StorePath::USER_ID); }

bool IsTableScene(const std::string& scene) {
  return scene == BoardKeys::GAME_TABLE_SCENE_NAME || scene == BoardKeys::SY_GAME_TABLE_SCENE_NAME;
}

}  // namespace

BoardController::BoardController()
    : _queue(*this, [this] { InitSteps(); }),
      _events(*this, _queue, [this] { ProcessNextStep(); }),
      _moves(*this, _queue, _events, _check),
      _update(_queue, _moves, _events, _check),
      _chat(*this),
      _api(*this, _queue, _moves),
      _rooms(*this) {
  PATCHABLE_VOID(BoardController);
  NetworkController* network = NetworkController::Instance();
  network->RegisterNetworkEvent(this, BOARD_UPDATED_NETWORK_EVENT_NAME,
                                [this](const JsonObjectPtr& message) { OnBoardUpdated(message); });
  network->RegisterNetworkEvent(this, BOARD_ACTED_NETWORK_EVENT_NAME,
                                [this](const JsonObjectPtr& message) { OnBoardActed(message); });
  InitSteps();
  _rooms.InitApi();
  _api.InitApi();
  Root()->Register(
      this, BoardKeys::REPLAY_SKIP,
      [this](Store* sender, ObserverCallbackEventArgs& args) { OnReplaySkip(sender, args); }, 0);
  Initiating(this, BoardKeys::BOARD,
             [this](Store* sender, ObserverCallbackEventArgs& args) { OnInitiating(sender, args); });
  Root()->Register(this, Navigation::NAVIGATED,
                   [this](Store* sender, ObserverCallbackEventArgs& args) { OnNavigated(sender, args); });
  Navigation::Instance()->Postloading(
      this, BoardKeys::GAME_TABLE_SCENE_NAME,
      [this](Store*, ObserverCallbackEventArgs& args) { return OnScenePostloading(args.Context.Operation()); });
  _focusSubscription = Loom::ApplicationFocused([this](bool focus) { OnApplicationFocused(focus); });
  _countdownEvent = Loom::InvokeRepeatedly([this](float elapsed) { OnCountdownUpdate(elapsed); }, COUNTDOWN_INTERVAL);
}

BoardController::~BoardController() {
  // The connection controller was made first, so it is still there when the board goes.
  NetworkController::Instance()->UnregisterNetworkEvent(this);
  // Navigation was made during this board's construction, so it is still there.
  Navigation::Instance()->Unregister(this);
  // The timers' actions hold this board; a runner already gone has dropped them.
  if (Loom::InstanceIfAny()) {
    Loom::CancelInvoke(_countdownEvent);
    Loom::RemoveHandler(_focusSubscription);
  }
}

// ---- One push, from its arrival to the board

void BoardController::OnBoardUpdated(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnBoardUpdated, message);
  Loom::Instance()->StartRoutine(OnBoardUpdatedRoutine(message));
}

engine::Routine BoardController::OnBoardUpdatedRoutine(JsonObjectPtr message) {
  PATCHABLE_ROUTINE(OnBoardUpdatedRoutine, message);
  // A push that arrives during login is held until the player's id is known.
  while (UserId() == 0) co_await engine::NextFrame{};
  BoardTree::SetIsReplay(false);
  BoardTree::SetTargetUid(UserId());
  Receive(StepQueue::ParseStep(StepType::Updated, message));
}

void BoardController::OnBoardActed(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnBoardActed, message);
  Receive(StepQueue::ParseStep(StepType::Acted, message));
}

void BoardController::Receive(const StepPtr& step) {
  PATCHABLE_VOID(Receive, step);
  if (!_queue.AddStep(step)) return;
  ProcessNextStep();
  _queue.PreventPacketLoss();
}

void BoardController::ProcessNextStep() {
  PATCHABLE_VOID(ProcessNextStep);
  if (_applying) {
    _resumeDeferred = true;
    return;
  }
  _resumeDeferred = false;
  for (;;) {
    // The step is held by value: an event handler may reset the list while it is applied.
    StepPtr step = _queue.Next();
    if (!step || _events.Holding()) return;
    BoardTree::SetStepIndex(BoardTree::StepIndex() + 1);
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
      BoardTree::SetStepIndex(BoardTree::StepIndex() - 1);
      return;
    }
  }
}

bool BoardController::ProcessStep(const StepPtr& step) {
  PATCHABLE(ProcessStep, step);
  engine::Log::Info("Board" + std::string(BoardTree::IsReplay() ? " replay" : "") + " step processing: " +
                    std::to_string(BoardTree::StepIndex()) + "\r\n" + WriteJson(step->Message) + "\r\n");
  if (!_queue.Verify(*step)) return false;
  switch (step->Type) {
    case StepType::Updated:
      _update.Apply(*step);
      return true;
    case StepType::Acted:
      _chat.Apply(*step);
      return true;
  }
  return false;
}

void BoardController::InitSteps() {
  PATCHABLE_VOID(InitSteps);
  _events.Restart();
  _moves.ForgetPrediscard();
  _queue.Clear();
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

// ---- Replays

void BoardController::Replay(const JsonArrayPtr& messages, int32_t targetUid) {
  PATCHABLE_VOID(Replay, messages, targetUid);
  BoardTree::SetIsReplay(true);
  BoardTree::SetTargetUid(targetUid);
  InitSteps();
  size_t refused = 0;
  size_t surplus = 0;
  size_t taken = 0;
  for (size_t i = 0, n = messages ? messages->size() : 0; i < n; ++i) {
    const JsonValue& message = (*messages)[i];
    if (!message.IsObject()) {
      ++refused;
    } else if (taken == MAX_REPLAY_STEPS) {
      ++surplus;
    } else {
      _queue.AddStep(StepQueue::ParseStep(StepType::Updated, message.Object()));
      ++taken;
    }
  }
  // A replay is a list of table messages: anything else would only become empty steps.
  if (refused > 0) {
    engine::Log::Warning("Board replay: " + std::to_string(refused) + " elements are not objects and are left out\r\n");
  }
  if (surplus > 0) {
    engine::Log::Warning("Board replay: " + std::to_string(surplus) + " steps beyond " +
                         std::to_string(MAX_REPLAY_STEPS) + " are left out\r\n");
  }
  ProcessNextStep();
  Navigation* navigation = Navigation::Instance();
  navigation->Navigate(BoardKeys::GAME_TABLE_SCENE_NAME, true, navigation->CurrentSceneContext());
}

void BoardController::OnReplaySkip(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnReplaySkip, sender, args.Context);
  if (!BoardTree::IsReplay()) return;
  const std::vector<StepPtr>& steps = _queue.Steps();
  const int32_t step = BoardRead::Int(args.Context.Object(), "step");
  if (step < 0 || step >= static_cast<int32_t>(steps.size())) return;
  // The table is rebuilt from nothing: applied on top of the board as it stands, the
  // steps would add their draws and discards a second time. Only what the replay itself
  // set stays.
  const int32_t targetUid = BoardTree::TargetUid();
  Root()->Set(BoardKeys::BOARD, MakeObject({{"isReplay", true},
                                            {"targetUid", targetUid},
                                            {"stepCount", static_cast<int32_t>(steps.size())},
                                            {"stepIndex", -1}}));
  _moves.ForgetPrediscard();
  RaiseOutsideStep([this, &steps, step] {
    _events.SetSkipping(true);
    for (int32_t i = 0; i <= step; ++i) {
      // Step 0 is the initial step again, so the seats are laid out as in a straight run.
      BoardTree::SetStepIndex(i);
      ProcessStep(steps[static_cast<size_t>(i)]);
    }
    _events.SetSkipping(false);
    // The table is brought up to this state now; the next step announces only a change.
    _events.SeeState();
    _events.DoInited();
  });
}

// ---- The board's hooks

void BoardController::OnInitiating(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnInitiating, sender, args.Context);
  Initiated(BoardKeys::BOARD, BoardTree::Board());
  _events.Listened();
  // The events' done callbacks resume the step loop, but only once every event of the
  // present state has been raised.
  RaiseOutsideStep([this] { _events.DoInited(); });
}

void BoardController::OnNavigated(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnNavigated, sender, args.Context);
  const std::optional<std::string> previous = BoardRead::Text(args.Context.Object(), "previousScene");
  if (previous && IsTableScene(*previous)) _events.DropPending();
}

engine::Routine BoardController::OnScenePostloading(OperationPtr operation) {
  PATCHABLE_ROUTINE(OnScenePostloading, operation);
  engine::Runtime* runtime = engine::Runtime::Current();
  const double start = runtime->UnscaledTime();
  bool timedOut = false;
  for (;;) {
    if (BoardTree::Active()) break;
    if (runtime->UnscaledTime() - start > LOADING_TIMEOUT) {
      timedOut = true;
      break;
    }
    co_await engine::NextFrame{};
  }
  if (timedOut) {
    auto answered = std::make_shared<bool>(false);
    MessageBoxController::Instance()->Show(MessageBox::Create(LOADING_TIMEOUT_TEXT, [answered] {
      JsonObjectPtr request = JsonUtil::CreateIdentity();
      const int32_t identity = JsonUtil::GetIdentity(request);
      // A refused entry raises no USER_ENTERED_LOBBY; its answer ends the wait all the same,
      // so the navigation behind this scene is never held for good.
      Root()->Register(answered.get(), StorePath::USER_ENTER_LOBBY_ANSWERED,
                       [answered, identity](Store*, ObserverCallbackEventArgs& e) {
                         if (JsonUtil::GetIdentity(e.Context.Object()) == identity) *answered = true;
                       });
      Root()->Request(StorePath::USER_GO_BACK_LOBBY, request, StorePath::USER_ENTERED_LOBBY,
                      [answered](Store*, ObserverCallbackEventArgs&) { *answered = true; });
    }));
    while (!*answered) co_await engine::NextFrame{};
    Root()->Unregister(answered.get());
  }
  if (operation) operation->SetState(timedOut ? OperationState::Errored : OperationState::Successful);
}

void BoardController::OnApplicationFocused(bool focus) {
  PATCHABLE_VOID(OnApplicationFocused, focus);
  const bool tableShown = IsTableScene(Navigation::Instance()->CurrentSceneName());
  if (!tableShown || !BoardTree::Active() || BoardTree::IsReplay()) return;
  Root()->Do(BoardKeys::FOCUS, MakeObject({{"on", focus}}));
}

void BoardController::OnCountdownUpdate(float elapsed) {
  PATCHABLE_VOID(OnCountdownUpdate, elapsed);
  BoardTree::SetCountdown(BoardTree::Countdown() - elapsed);
}

}  // namespace qemo
