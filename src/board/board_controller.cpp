#include "board/board_controller.h"

#include "board/record_stores.h"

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

constexpr const char* BOARD = "board";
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
  _connected = true;
  InitSteps();
}

BoardController::~BoardController() {
  // The connection controller was made first, so it is still there when the board goes.
  if (_connected) NetworkController::Instance()->UnregisterNetworkEvent(this);
  Loom::CancelInvoke(_timeSyncEvent);
  Root()->Unregister(this);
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
  return GetInt(STEP_INDEX);
}

void BoardController::SetStepIndex(int32_t value) {
  PATCHABLE_VOID(SetStepIndex, value);
  Set(STEP_INDEX, value);
}

int32_t BoardController::StepCount() const {
  PATCHABLE(StepCount);
  return GetInt(STEP_COUNT);
}

void BoardController::SetStepCount(int32_t value) {
  PATCHABLE_VOID(SetStepCount, value);
  Set(STEP_COUNT, value);
}

int32_t BoardController::PushCount() const {
  PATCHABLE(PushCount);
  return GetInt(PUSH_COUNT);
}

void BoardController::SetPushCount(int32_t value) {
  PATCHABLE_VOID(SetPushCount, value);
  Set(PUSH_COUNT, value);
}

bool BoardController::IsReplay() const {
  PATCHABLE(IsReplay);
  return GetBool(IS_REPLAY);
}

void BoardController::SetIsReplay(bool value) {
  PATCHABLE_VOID(SetIsReplay, value);
  Set(IS_REPLAY, value);
}

int32_t BoardController::TargetUid() const {
  PATCHABLE(TargetUid);
  return GetInt(TARGET_UID);
}

void BoardController::SetTargetUid(int32_t value) {
  PATCHABLE_VOID(SetTargetUid, value);
  Set(TARGET_UID, value);
}

std::string BoardController::Id() const {
  PATCHABLE(Id);
  return GetString(ID);
}

void BoardController::SetId(const std::optional<std::string>& value) {
  PATCHABLE_VOID(SetId, value);
  Set(ID, value ? JsonValue(*value) : JsonValue());
}

// ---- Board properties

JsonObjectPtr BoardController::Board() const {
  PATCHABLE(Board);
  return GetObject(BOARD);
}

double BoardController::Timestamp() const {
  PATCHABLE(Timestamp);
  return GetDouble("board.timestamp");
}

int32_t BoardController::Round() const {
  PATCHABLE(Round);
  return GetInt("board.round");
}

int32_t BoardController::State() const {
  PATCHABLE(State);
  return GetInt("board.state");
}

int32_t BoardController::Turn() const {
  PATCHABLE(Turn);
  return GetInt("board.turn");
}

int32_t BoardController::Remain() const {
  PATCHABLE(Remain);
  return GetInt("board.remain");
}

int32_t BoardController::Tails() const {
  PATCHABLE(Tails);
  return GetInt("board.tails");
}

double BoardController::Countdown() const {
  PATCHABLE(Countdown);
  return GetDouble("board.countdown");
}

void BoardController::SetCountdown(double value) {
  PATCHABLE_VOID(SetCountdown, value);
  Set("board.countdown", value < 0 ? 0.0 : value);
}

JsonArrayPtr BoardController::Players() const {
  PATCHABLE(Players);
  return GetArray("board.players");
}

JsonObjectPtr BoardController::Voting() const {
  PATCHABLE(Voting);
  return GetObject("board.voting");
}

std::string BoardController::VotingId() const {
  PATCHABLE(VotingId);
  return GetString("board.voting.id");
}

int32_t BoardController::VotingState() const {
  PATCHABLE(VotingState);
  return GetInt("board.voting.state");
}

JsonArrayPtr BoardController::MyDeclarations() const {
  PATCHABLE(MyDeclarations);
  return GetArray("board.players[0].declarations");
}

JsonArrayPtr BoardController::MyCards() const {
  PATCHABLE(MyCards);
  return GetArray("board.players[0].cards");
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

int32_t BoardController::SeatCount() const {
  PATCHABLE(SeatCount);
  JsonArrayPtr players = Players();
  return players ? static_cast<int32_t>(players->size()) : 0;
}

}  // namespace qemo
