/*
 * Gives typed access to the "board" subtree of the root store, keeping no copy of its own: a
 * getter goes to the store on each call, so it sees the latest write. The setters pass through
 * Set, which compares with the stored value before it writes. Seat searches scan the players array
 * and return an index, which SeatPath turns into the path that PlayerSet and PlayersSet write.
 * Such an index is a position in the present array, so look it up again after the seats are
 * reordered or trimmed.
 */
#include "board/board_tree.h"

#include <utility>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS BoardTree

namespace qemo {

namespace {

Store* Root() { return Store::Root(); }

}  // namespace

// ---- The step engine's fields

int32_t BoardTree::StepIndex() {
  PATCHABLE_STATIC(StepIndex);
  return Root()->GetInt(BoardKeys::STEP_INDEX);
}

void BoardTree::SetStepIndex(int32_t value) {
  PATCHABLE_STATIC_VOID(SetStepIndex, value);
  Set("stepIndex", value);
}

int32_t BoardTree::StepCount() {
  PATCHABLE_STATIC(StepCount);
  return Root()->GetInt(BoardKeys::STEP_COUNT);
}

void BoardTree::SetStepCount(int32_t value) {
  PATCHABLE_STATIC_VOID(SetStepCount, value);
  Set("stepCount", value);
}

int32_t BoardTree::PushCount() {
  PATCHABLE_STATIC(PushCount);
  return Root()->GetInt(BoardKeys::PUSH_COUNT);
}

void BoardTree::SetPushCount(int32_t value) {
  PATCHABLE_STATIC_VOID(SetPushCount, value);
  Set("pushCount", value);
}

bool BoardTree::IsReplay() {
  PATCHABLE_STATIC(IsReplay);
  return Root()->GetBool(BoardKeys::IS_REPLAY);
}

void BoardTree::SetIsReplay(bool value) {
  PATCHABLE_STATIC_VOID(SetIsReplay, value);
  Set("isReplay", value);
}

int32_t BoardTree::TargetUid() {
  PATCHABLE_STATIC(TargetUid);
  return Root()->GetInt(BoardKeys::TARGET_UID);
}

void BoardTree::SetTargetUid(int32_t value) {
  PATCHABLE_STATIC_VOID(SetTargetUid, value);
  Set("targetUid", value);
}

std::string BoardTree::Id() {
  PATCHABLE_STATIC(Id);
  return Root()->GetString(BoardKeys::ID);
}

void BoardTree::SetId(const std::optional<std::string>& value) {
  PATCHABLE_STATIC_VOID(SetId, value);
  // No value is stored as JSON null, not as an empty string.
  Set("id", value ? JsonValue(*value) : JsonValue());
}

bool BoardTree::Active() {
  PATCHABLE_STATIC(Active);
  // Only -1 means that no step is applied. Index 0 already counts as active, so a reset has to
  // store -1 and not 0.
  return StepIndex() != -1;
}

// ---- The table

JsonObjectPtr BoardTree::Board() {
  PATCHABLE_STATIC(Board);
  return Root()->GetObject(BoardKeys::BOARD);
}

double BoardTree::Timestamp() {
  PATCHABLE_STATIC(Timestamp);
  return Root()->GetDouble(BoardKeys::TIMESTAMP);
}

int32_t BoardTree::Round() {
  PATCHABLE_STATIC(Round);
  return Root()->GetInt(BoardKeys::ROUND);
}

int32_t BoardTree::State() {
  PATCHABLE_STATIC(State);
  return Root()->GetInt(BoardKeys::STATE);
}

int32_t BoardTree::Turn() {
  PATCHABLE_STATIC(Turn);
  return Root()->GetInt(BoardKeys::TURN);
}

int32_t BoardTree::Remain() {
  PATCHABLE_STATIC(Remain);
  return Root()->GetInt(BoardKeys::REMAIN);
}

int32_t BoardTree::Tails() {
  PATCHABLE_STATIC(Tails);
  return Root()->GetInt(BoardKeys::TAILS);
}

double BoardTree::Countdown() {
  PATCHABLE_STATIC(Countdown);
  return Root()->GetDouble(BoardKeys::COUNTDOWN);
}

void BoardTree::SetCountdown(double value) {
  PATCHABLE_STATIC_VOID(SetCountdown, value);
  // The clamp comes before the comparison in Set, so a countdown passing from -0.1 to -0.2 stores
  // 0 once and the second write is left out.
  Set("countdown", value < 0 ? 0.0 : value);
}

JsonObjectPtr BoardTree::Voting() {
  PATCHABLE_STATIC(Voting);
  return Root()->GetObject(BoardKeys::VOTING);
}

std::string BoardTree::VotingId() {
  PATCHABLE_STATIC(VotingId);
  return Root()->GetString(BoardKeys::VOTING_ID);
}

int32_t BoardTree::VotingState() {
  PATCHABLE_STATIC(VotingState);
  return Root()->GetInt(BoardKeys::VOTING_STATE);
}

// ---- Seats

JsonArrayPtr BoardTree::Players() {
  PATCHABLE_STATIC(Players);
  return Root()->GetArray(StorePath::BOARD_PLAYERS);
}

int32_t BoardTree::SeatCount() {
  PATCHABLE_STATIC(SeatCount);
  JsonArrayPtr players = Players();
  // With no players array the table counts as having no seats.
  return players ? static_cast<int32_t>(players->size()) : 0;
}

JsonArrayPtr BoardTree::MyDeclarations() {
  PATCHABLE_STATIC(MyDeclarations);
  return Root()->GetArray(BoardKeys::MY_DECLARATIONS);
}

JsonArrayPtr BoardTree::MyCards() {
  PATCHABLE_STATIC(MyCards);
  return Root()->GetArray(BoardKeys::MY_CARDS);
}

JsonObjectPtr BoardTree::Banker() {
  PATCHABLE_STATIC(Banker);
  JsonArrayPtr players = Players();
  if (!players) return nullptr;
  for (const JsonValue& seat : *players) {
    JsonObjectPtr object = seat.Object();
    if (object && JsonUtil::ReadAs<bool>(object->Get("isBanker"))) return object;
  }
  return nullptr;
}

int32_t BoardTree::GetIndexWithSeat(const JsonObjectPtr& seat) {
  PATCHABLE_STATIC(GetIndexWithSeat, seat);
  JsonArrayPtr players = Players();
  if (!players) return -1;
  // Seats are matched by "id" and not by position, because the order in the tree may be a rotation
  // of the order in a message.
  const int32_t id = BoardRead::Int(seat, "id");
  for (size_t i = 0; i < players->size(); ++i) {
    if (BoardRead::Int((*players)[i].Object(), "id") == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t BoardTree::GetIndexWithUid(int32_t uid) {
  PATCHABLE_STATIC(GetIndexWithUid, uid);
  // A uid of 0 stands for an empty chair, so without this check the search could return an empty
  // seat as if a user sat there.
  if (uid == 0) return -1;
  JsonArrayPtr players = Players();
  if (!players) return -1;
  for (size_t i = 0; i < players->size(); ++i) {
    if (BoardRead::Int((*players)[i].Object(), "uid") == uid) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string BoardTree::SeatPath(int32_t index) {
  PATCHABLE_STATIC(SeatPath, index);
  return std::string(StorePath::BOARD_PLAYERS) + "[" + std::to_string(index) + "]";
}

// ---- Writes

void BoardTree::Set(const std::string& key, JsonValue value) {
  PATCHABLE_STATIC_VOID(Set, key, value);
  JsonObjectPtr board = Board();
  // With no board or no such key, the comparison is made against a null pointer. The value is
  // moved only after this test, as the test still needs it.
  if (BoardRead::Same(board ? board->Find(key) : nullptr, value)) return;
  Root()->Set(BoardKeys::BOARD + std::string(".") + key, std::move(value));
}

void BoardTree::PlayerSet(int32_t index, const std::string& key, JsonValue value) {
  PATCHABLE_STATIC_VOID(PlayerSet, index, key, value);
  // A seat index of -1 (a user at no seat) must not become a path.
  if (index < 0) return;
  JsonArrayPtr players = Players();
  // The negative index has to be refused before this cast, which would turn -1 into a huge number.
  // An index past the end is not refused: it is compared as a seat with nothing stored.
  JsonObjectPtr seat = players && static_cast<size_t>(index) < players->size() ? (*players)[index].Object() : nullptr;
  if (BoardRead::Same(seat ? seat->Find(key) : nullptr, value)) return;
  Root()->Set(SeatPath(index) + "." + key, std::move(value));
}

void BoardTree::PlayersSet(const std::string& key, const std::function<JsonValue(int32_t index)>& valueOf) {
  PATCHABLE_STATIC_VOID(PlayersSet, key, valueOf);
  JsonArrayPtr players = Players();
  if (!players) return;
  auto changes = MakeObject();
  for (size_t i = 0; i < players->size(); ++i) {
    // The callback runs for each seat index before anything is written, so whatever it reads from
    // the tree is the state before this call.
    JsonValue value = valueOf(static_cast<int32_t>(i));
    JsonObjectPtr seat = (*players)[i].Object();
    if (BoardRead::Same(seat ? seat->Find(key) : nullptr, value)) continue;
    // Each change is keyed by its full path. If only seats 0 and 2 differ for the key "vote", the
    // object holds "board.players[0].vote" and "board.players[2].vote", and seat 1 is not
    // announced.
    changes->Set(SeatPath(static_cast<int32_t>(i)) + "." + key, std::move(value));
  }
  // One write announces every changed seat; the store takes the paths in order.
  if (!changes->empty()) Root()->Set(changes);
}

}  // namespace qemo
