#include "board/table_update.h"

#include <string>
#include <string_view>
#include <vector>

#include "board/board_events.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/seat_moves.h"
#include "board/step_queue.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "store/store.h"

#define PATCH_CLASS TableUpdate

namespace qemo {

namespace {

// A member merged into a seat becomes one path step: a name with a separator would reach
// a deeper path or an array element of the seat, so the server cannot steer it there.
bool IsPlainKey(std::string_view name) { return !name.empty() && name.find_first_of(".[]") == std::string_view::npos; }

JsonObjectPtr PlainMembers(const JsonObjectPtr& seat) {
  auto plain = MakeObject();
  for (const auto& [name, value] : *seat) {
    if (IsPlainKey(name)) {
      plain->Set(name, value);
    } else {
      engine::Log::Warning("Board seat member \"" + name + "\" is not a plain key and is left out\r\n");
    }
  }
  return plain;
}

}  // namespace

TableUpdate::TableUpdate(const StepQueue& queue, SeatMoves& moves, BoardEvents& events)
    : _queue(queue), _moves(moves), _events(events) {
  PATCHABLE_VOID(TableUpdate, &queue, &moves, &events);
}

void TableUpdate::Apply(const Step& step) {
  PATCHABLE_VOID(Apply, step);
  // The processors take members out of what they read and rotate the seats; they work
  // on a copy so that the stored message stays as received.
  JsonObjectPtr message = JsonUtil::Copy(step.Message);
  ProcessTimestamp(message);
  ProcessSeats(message);
  ProcessCommon(message);
  ProcessConfig(message);
  _moves.ProcessPlayers(message);
  ProcessControls(message);
  ProcessDeclarations(message);
  ProcessResults(message);
  ProcessVote(message);
  ProcessPreparation(message);
  _events.ProcessEvents();
  CommandController::Instance()->ProcessMessage(message, "cmds");
}

void TableUpdate::ProcessTimestamp(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessTimestamp, message);
  if (BoardRead::Has(message, "timestamp")) BoardTree::Set("timestamp", BoardRead::Double(message, "timestamp"));
}

// ---- Seats

void TableUpdate::ProcessSeats(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessSeats, message);
  JsonArrayPtr seats = BoardRead::Array(message, "seats");
  if (!seats) return;
  if (_queue.Initial()) {
    SeatsSetOrientation(seats);
    OrderByTargetPlayer(seats);
    InitPlayersSeat(seats);
  }
  for (const JsonValue& element : *seats) {
    JsonObjectPtr seat = element.Object();
    if (!seat) continue;
    const int32_t index = BoardTree::GetIndexWithSeat(seat);
    if (index == -1) continue;
    if (seat->Contains("uid")) {
      JsonUtil::Rename(seat, "avatar", "portrait");
      Store::Root()->Update(BoardTree::SeatPath(index), PlainMembers(seat));
    } else {
      // An empty seat drops everything it held: hand, melds, result and the rest.
      Store::Root()->Set(BoardTree::SeatPath(index), seat);
    }
  }
}

void TableUpdate::SeatsSetOrientation(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(SeatsSetOrientation, seats);
  int32_t position = 0;
  for (const JsonValue& element : *seats) {
    if (JsonObjectPtr seat = element.Object()) seat->Set("orientation", position);
    ++position;
  }
}

void TableUpdate::OrderByTargetPlayer(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(OrderByTargetPlayer, seats);
  auto uidOf = [](const JsonValue& seat) { return BoardRead::Int(seat.Object(), "uid"); };
  if (BoardTree::TargetUid() == 0) {
    for (const JsonValue& seat : *seats) {
      if (const int32_t uid = uidOf(seat); uid != 0) {
        BoardTree::SetTargetUid(uid);
        break;
      }
    }
  }
  const int32_t target = BoardTree::TargetUid();
  for (size_t moves = 0; moves < seats->size(); ++moves) {
    if (uidOf(seats->front()) == target) break;
    JsonValue first = seats->front();
    seats->erase(seats->begin());
    seats->push_back(std::move(first));
  }
}

void TableUpdate::InitPlayersSeat(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(InitPlayersSeat, seats);
  const int32_t n = static_cast<int32_t>(seats->size());
  for (int32_t i = 0; i < n; ++i) {
    Store::Root()->Set(BoardTree::SeatPath(i) + ".id", BoardRead::Int((*seats)[i].Object(), "id"));
  }
  // A previous table's surplus seats go: first announced as null, then removed.
  JsonArrayPtr players = BoardTree::Players();
  while (players && static_cast<int32_t>(players->size()) > n) {
    const int32_t last = static_cast<int32_t>(players->size()) - 1;
    Store::Root()->Set(BoardTree::SeatPath(last), JsonValue());
    JsonArrayPtr trimmed = std::make_shared<JsonArray>(*BoardTree::Players());
    trimmed->pop_back();
    BoardTree::Set("players", trimmed);
    players = BoardTree::Players();
  }
}

// ---- Round, room and configuration

void TableUpdate::ProcessCommon(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessCommon, message);
  JsonObjectPtr commons = BoardRead::Object(message, "commons");
  if (!commons) return;
  BoardTree::Set("round", BoardRead::Int(commons, "round"));
  BoardTree::Set("totalRound", BoardRead::Int(commons, "maxRound"));
  BoardTree::Set("createDate", BoardRead::TextValue(commons, "time"));
  BoardTree::Set("total", BoardRead::Int(commons, "maxCards"));
  BoardTree::Set("recordId", BoardRead::TextValue(commons, "recordId"));
  _moves.PlayersSetOwner(BoardTree::GetIndexWithUid(BoardRead::Int(commons, "ownerUid")));
  const int32_t banker = BoardTree::GetIndexWithUid(BoardRead::Int(commons, "dealerUid"));
  BoardTree::Set("bankerIndex", banker);
  _moves.PlayersSetBanker(banker, BoardRead::Array(commons, "dices"));
}

void TableUpdate::ProcessConfig(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessConfig, message);
  JsonObjectPtr config = BoardRead::Object(message, "config");
  if (!config) return;
  std::optional<std::string> type = BoardRead::DicText(config, "gameType");
  BoardTree::Set("type", type ? JsonValue(*type) : JsonValue());
  BoardTree::Set("config", config);
}

void TableUpdate::ProcessControls(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessControls, message);
  JsonObjectPtr controls = BoardRead::Object(message, "controls");
  if (!controls) return;
  BoardTree::Set("state", BoardRead::Int(controls, "playingState"));
  BoardTree::Set("turn", BoardRead::Int(controls, "turn"));
  BoardTree::SetCountdown(BoardRead::Int(controls, "playingTimeLeft"));
  BoardTree::Set("tails", BoardRead::Int(controls, "tails"));
  if (controls->Contains("cardsLeft")) BoardTree::Set("remain", BoardRead::Int(controls, "cardsLeft"));
  _moves.PlayersSetCanDiscardAndPlaying(BoardRead::Int(controls, "playingUid"));
}

// ---- Decisions, results, vote and preparation

void TableUpdate::ProcessDeclarations(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessDeclarations, message);
  const int32_t seats = BoardTree::SeatCount();
  std::vector<JsonArrayPtr> lists(static_cast<size_t>(seats));
  if (JsonArrayPtr decisions = BoardRead::Array(message, "decisions")) {
    for (const JsonValue& element : *decisions) {
      JsonObjectPtr decision = element.Object();
      if (!decision) continue;
      const int32_t uid = BoardRead::Int(decision, "uid");
      decision->Remove("uid");
      const int32_t seat = uid == 0 ? 0 : BoardTree::GetIndexWithUid(uid);
      if (seat < 0 || seat >= seats) continue;
      if (!lists[seat]) lists[seat] = MakeArray();
      lists[seat]->push_back(decision);
    }
  }
  BoardTree::PlayersSet("declarations", [&lists](int32_t i) {
    return static_cast<size_t>(i) < lists.size() && lists[i] ? JsonValue(lists[i]) : JsonValue();
  });
  if (!_queue.Initial() && !_events.Skipping() && BoardTree::MyDeclarations()) _events.OnDeciding();
}

void TableUpdate::ProcessResults(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessResults, message);
  JsonObjectPtr finished = BoardRead::Object(message, "finished");
  if (!finished) {
    BoardTree::Set("gameOver", false);
    BoardTree::PlayersSet("result", [](int32_t) { return JsonValue(); });
    return;
  }
  const int32_t type = BoardRead::Int(finished, "type");
  JsonArrayPtr winners = BoardRead::Array(finished, "winners");
  BoardTree::Set("gameOver", type == 1);
  auto changes = MakeArray();
  if (JsonArrayPtr results = BoardRead::Array(finished, "results")) {
    for (const JsonValue& element : *results) {
      JsonObjectPtr result = element.Object();
      if (!result) continue;
      const int32_t uid = BoardRead::Int(result, "uid");
      const int32_t seat = BoardTree::GetIndexWithUid(uid);
      if (seat == -1) {
        engine::Log::Warning("Board result of uid " + std::to_string(uid) + " sits at no seat\r\n");
        continue;
      }
      JsonArrayPtr scores = JsonUtil::Extract<JsonArrayPtr>(result, "scores");
      // A shorter list reads its missing elements as 0.
      const JsonValue score = BoardRead::At(scores, 0).IsNumber() ? BoardRead::At(scores, 0) : JsonValue(0);
      const JsonValue total = BoardRead::At(scores, 1).IsNumber() ? BoardRead::At(scores, 1) : JsonValue(0);
      result->Set("score", score);
      BoardTree::PlayerSet(seat, "score", total);
      bool isWinner = false;
      if (winners) {
        for (const JsonValue& winner : *winners) isWinner = isWinner || BoardRead::IntOf(winner) == uid;
      }
      result->Set("isWinner", isWinner);
      _moves.ProcessResultMelds(seat, result);
      BoardTree::PlayerSet(seat, "result", result);
      changes->push_back(MakeObject({{"index", seat}, {"score", score}, {"total", total}}));
    }
  }
  if (_queue.Initial() || _events.Skipping()) return;
  if (type == 2) {
    _events.OnScoreChanged(changes);
  } else {
    _events.OnFinished();
  }
}

void TableUpdate::ProcessVote(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessVote, message);
  JsonObjectPtr vote = BoardRead::Object(message, "vote");
  if (!vote) {
    // A decided vote goes with the next message; an open one stays.
    if (BoardTree::VotingState() != 0) BoardTree::Set("voting", JsonValue());
    return;
  }
  const std::optional<std::string> id = BoardRead::Text(vote, "id");
  JsonObjectPtr stored = BoardTree::Voting();
  const bool newVote = !stored || id != BoardRead::Text(stored, "id");
  if (newVote) BoardTree::PlayersSet("vote", [](int32_t) { return JsonValue(-1); });
  Store::Root()->Set(BoardKeys::VOTING_ID, id ? JsonValue(*id) : JsonValue());
  Store::Root()->Set(BoardKeys::VOTING_STATE, BoardRead::Int(vote, "state"));
  if (JsonArrayPtr info = BoardRead::Array(vote, "info")) Store::Root()->Set(BoardKeys::VOTING_INFO, info);
  if (JsonArrayPtr options = BoardRead::Array(vote, "options")) Store::Root()->Set(BoardKeys::VOTING_OPTIONS, options);
  if (JsonArrayPtr results = BoardRead::Array(vote, "results")) {
    for (const JsonValue& element : *results) {
      JsonObjectPtr entry = element.Object();
      const int32_t seat = BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"));
      if (seat == -1) continue;
      BoardTree::PlayerSet(seat, "vote", BoardRead::IntOf(BoardRead::At(BoardRead::Array(entry, "values"), 0)));
    }
  }
  if (_queue.Initial() || _events.Skipping()) return;
  if (newVote) {
    _events.OnVoting();
  } else if (BoardTree::VotingState() != 0) {
    _events.OnVoted();
  }
}

void TableUpdate::ProcessPreparation(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessPreparation, message);
  JsonObjectPtr preparing = BoardRead::Object(message, "preparingData");
  if (!preparing) return;
  JsonArrayPtr numbers = BoardRead::Array(preparing, "numbers");
  BoardTree::Set("numbers", numbers ? JsonValue(numbers) : JsonValue());
  JsonArrayPtr players = BoardRead::Array(preparing, "players");
  if (!players) return;
  for (const JsonValue& element : *players) {
    JsonObjectPtr entry = element.Object();
    const int32_t seat = BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"));
    if (seat == -1) continue;
    JsonArrayPtr values = BoardRead::Array(entry, "values");
    // Missing elements read as 0.
    const JsonValue scramble = BoardRead::At(values, 0).IsNumber() ? BoardRead::At(values, 0) : JsonValue(0);
    const JsonValue bet = BoardRead::At(values, 1).IsNumber() ? BoardRead::At(values, 1) : JsonValue(0);
    BoardTree::PlayerSet(seat, "scrambleBanker", scramble);
    BoardTree::PlayerSet(seat, "bet", bet);
  }
}

}  // namespace qemo
