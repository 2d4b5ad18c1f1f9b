#include "board/board_controller.h"

#include "board/create_room_data.h"
#include "board/player_info_data.h"

#include "board/board_read.h"
#include "content/navigation.h"
#include "engine/runtime/class_registry.h"
#include "net/session/network_controller.h"
#include "store/loom.h"

#define PATCH_CLASS BoardController

namespace qemo {

ENGINE_CLASS(BoardController, Store, "Qemo.BoardController");
// Registered beside the board, which the client always links: windows make these stores
// by name only, so nothing else would pull them into the program.
ENGINE_CLASS(PlayerInfoData, Store, "Qemo.PlayerInfoData");
ENGINE_CLASS(CreateRoomData, Store, "Qemo.CreateRoomData");

namespace {

constexpr const char* BOARD = BoardController::BOARD_PATH;
constexpr const char* STEP_INDEX = "board.stepIndex";
constexpr const char* STEP_COUNT = "board.stepCount";
constexpr const char* PUSH_COUNT = "board.pushCount";
constexpr const char* IS_REPLAY = "board.isReplay";
constexpr const char* TARGET_UID = "board.targetUid";
constexpr const char* ID = "board.id";

}  // namespace

BoardController::BoardController() {
  PATCHABLE_VOID(BoardController);
  NetworkController* network = NetworkController::Instance();
  network->RegisterNetworkEvent(this, BOARD_UPDATED_NETWORK_EVENT_NAME,
                                [this](const JsonObjectPtr& message) { OnBoardUpdated(message); });
  network->RegisterNetworkEvent(this, BOARD_ACTED_NETWORK_EVENT_NAME,
                                [this](const JsonObjectPtr& message) { OnBoardActed(message); });
  InitSteps();
  InitApi();
  Initiating(this, BOARD, [this](Store* sender, ObserverCallbackEventArgs& args) { OnInitiating(sender, args); });
  Root()->Register(this, Navigation::NAVIGATED,
                   [this](Store* sender, ObserverCallbackEventArgs& args) { OnNavigated(sender, args); });
  Navigation::Instance()->Postloading(this, GAME_TABLE_SCENE_NAME, [this](Store*, ObserverCallbackEventArgs& args) {
    return OnScenePostloading(args.Context.Operation());
  });
  _focusSubscription = Loom::ApplicationFocused([this](bool focus) { OnApplicationFocused(focus); });
  _countdownEvent = Loom::InvokeRepeatedly([this](float elapsed) { OnCountdownUpdate(elapsed); }, COUNTDOWN_INTERVAL);
}

BoardController::~BoardController() {
  // The connection controller was made first, so it is still there when the board goes.
  NetworkController::Instance()->UnregisterNetworkEvent(this);
  // The timer's action holds this board; a runner already gone has dropped it.
  // Navigation was made during this board's construction, so it is still there.
  Navigation::Instance()->Unregister(this);
  if (Loom::InstanceIfAny()) {
    if (_timeSyncEvent != 0) Loom::CancelInvoke(_timeSyncEvent);
    Loom::CancelInvoke(_countdownEvent);
    Loom::RemoveHandler(_focusSubscription);
  }
}

void BoardController::InitSteps() {
  PATCHABLE_VOID(InitSteps);
  _noProcessor = false;
  _prediscard = nullptr;
  _previousState = -1;
  _steps.clear();
  SetStepIndex(-1);
  SetStepCount(0);
}

// ---- Engine properties

int32_t BoardController::StepIndex() const {
  PATCHABLE(StepIndex);
  return Root()->GetInt(STEP_INDEX);
}

void BoardController::SetStepIndex(int32_t value) {
  PATCHABLE_VOID(SetStepIndex, value);
  BoardSet("stepIndex", value);
}

int32_t BoardController::StepCount() const {
  PATCHABLE(StepCount);
  return Root()->GetInt(STEP_COUNT);
}

void BoardController::SetStepCount(int32_t value) {
  PATCHABLE_VOID(SetStepCount, value);
  BoardSet("stepCount", value);
}

int32_t BoardController::PushCount() const {
  PATCHABLE(PushCount);
  return Root()->GetInt(PUSH_COUNT);
}

void BoardController::SetPushCount(int32_t value) {
  PATCHABLE_VOID(SetPushCount, value);
  BoardSet("pushCount", value);
}

bool BoardController::IsReplay() const {
  PATCHABLE(IsReplay);
  return Root()->GetBool(IS_REPLAY);
}

void BoardController::SetIsReplay(bool value) {
  PATCHABLE_VOID(SetIsReplay, value);
  BoardSet("isReplay", value);
}

int32_t BoardController::TargetUid() const {
  PATCHABLE(TargetUid);
  return Root()->GetInt(TARGET_UID);
}

void BoardController::SetTargetUid(int32_t value) {
  PATCHABLE_VOID(SetTargetUid, value);
  BoardSet("targetUid", value);
}

std::string BoardController::Id() const {
  PATCHABLE(Id);
  return Root()->GetString(ID);
}

void BoardController::SetId(const std::optional<std::string>& value) {
  PATCHABLE_VOID(SetId, value);
  BoardSet("id", value ? JsonValue(*value) : JsonValue());
}

// ---- Board properties

JsonObjectPtr BoardController::Board() const {
  PATCHABLE(Board);
  return Root()->GetObject(BOARD);
}

double BoardController::Timestamp() const {
  PATCHABLE(Timestamp);
  return Root()->GetDouble("board.timestamp");
}

int32_t BoardController::Round() const {
  PATCHABLE(Round);
  return Root()->GetInt("board.round");
}

int32_t BoardController::State() const {
  PATCHABLE(State);
  return Root()->GetInt("board.state");
}

int32_t BoardController::Turn() const {
  PATCHABLE(Turn);
  return Root()->GetInt("board.turn");
}

int32_t BoardController::Remain() const {
  PATCHABLE(Remain);
  return Root()->GetInt("board.remain");
}

int32_t BoardController::Tails() const {
  PATCHABLE(Tails);
  return Root()->GetInt("board.tails");
}

double BoardController::Countdown() const {
  PATCHABLE(Countdown);
  return Root()->GetDouble("board.countdown");
}

void BoardController::SetCountdown(double value) {
  PATCHABLE_VOID(SetCountdown, value);
  BoardSet("countdown", value < 0 ? 0.0 : value);
}

JsonArrayPtr BoardController::Players() const {
  PATCHABLE(Players);
  return Root()->GetArray("board.players");
}

JsonObjectPtr BoardController::Voting() const {
  PATCHABLE(Voting);
  return Root()->GetObject("board.voting");
}

std::string BoardController::VotingId() const {
  PATCHABLE(VotingId);
  return Root()->GetString("board.voting.id");
}

int32_t BoardController::VotingState() const {
  PATCHABLE(VotingState);
  return Root()->GetInt("board.voting.state");
}

JsonArrayPtr BoardController::MyDeclarations() const {
  PATCHABLE(MyDeclarations);
  return Root()->GetArray("board.players[0].declarations");
}

JsonArrayPtr BoardController::MyCards() const {
  PATCHABLE(MyCards);
  return Root()->GetArray("board.players[0].cards");
}

JsonObjectPtr BoardController::Banker() const {
  PATCHABLE(Banker);
  JsonArrayPtr players = Players();
  if (!players) return nullptr;
  for (const JsonValue& seat : *players) {
    JsonObjectPtr object = seat.Object();
    if (object && JsonUtil::ReadAs<bool>(object->Get("isBanker"))) return object;
  }
  return nullptr;
}

// ---- Derived

bool BoardController::Active() const {
  PATCHABLE(Active);
  return StepIndex() != -1;
}

bool BoardController::StepProcessing() const {
  PATCHABLE(StepProcessing);
  return !_stepProcessors.empty();
}

bool BoardController::Initial() const {
  PATCHABLE(Initial);
  const int32_t index = StepIndex();
  if (IsReplay()) return index == 0;
  return index >= 0 && static_cast<size_t>(index) < _steps.size() && _steps[index]->Initial;
}

void BoardController::BoardSet(const std::string& key, JsonValue value) {
  PATCHABLE_VOID(BoardSet, key, value);
  JsonObjectPtr board = Board();
  if (BoardRead::Same(board ? board->Find(key) : nullptr, value)) return;
  Root()->Set(BOARD + std::string(".") + key, std::move(value));
}

int32_t BoardController::SeatCount() const {
  PATCHABLE(SeatCount);
  JsonArrayPtr players = Players();
  return players ? static_cast<int32_t>(players->size()) : 0;
}

}  // namespace qemo
