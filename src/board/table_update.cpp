/*
 * Applies one table message to the board's store section by section, then raises what follows from
 * it. Apply works through a copy in a fixed order: the seats come before the sections that turn
 * uids into seat indices, and the events and commands come last. A missing section mostly leaves
 * its part of the store alone, but missing decisions, results or vote can also clear something.
 * For an initial step, or while events are being skipped, the state is still written but the
 * decision, result and vote events are not raised.
 */
#include "board/table_update.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "board/board_events.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/seat_moves.h"
#include "board/step_queue.h"
#include "board/table_check.h"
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

// Copies the seat's usable members into a new object and leaves the seat itself alone: "cards"
// passes, while "cards[0]", "a.b" and an empty name are logged and dropped.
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

TableUpdate::TableUpdate(const StepQueue& queue, SeatMoves& moves, BoardEvents& events, TableCheck& check)
    : _queue(queue), _moves(moves), _events(events), _check(check) {
  PATCHABLE_VOID(TableUpdate, &queue, &moves, &events, &check);
}

void TableUpdate::Apply(const Step& step) {
  PATCHABLE_VOID(Apply, step);
  // The processors take members out of what they read and rotate the seats; they work
  // on a copy so that the stored message stays as received.
  JsonObjectPtr message = JsonUtil::Copy(step.Message);
  _check.Begin();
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
  // Runs after the sections are written, so it finds the whole message applied. The commands then
  // get the same worked-on copy, in which a decision, for one, no longer has its "uid".
  _events.ProcessEvents();
  CommandController::Instance()->ProcessMessage(message, "cmds");
}

void TableUpdate::ProcessTimestamp(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessTimestamp, message);
  // Written only when sent: a missing member would read as 0 and overwrite the stored time.
  if (BoardRead::Has(message, "timestamp")) BoardTree::Set("timestamp", _check.Double(message, "timestamp", ""));
}

// ---- Seats

void TableUpdate::ProcessSeats(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessSeats, message);
  JsonArrayPtr seats = _check.Array(message, "seats", "", TableCheck::MAX_SEATS);
  if (!seats) return;
  // Named in the server's order, before an initial message's seats are rotated.
  for (size_t i = 0; i < seats->size(); ++i) {
    const std::string item = TableCheck::Item("seats", i);
    if (JsonObjectPtr seat = (*seats)[i].Object()) {
      _check.Int(seat, "id", item + ".");
      _check.Int(seat, "uid", item + ".");
    } else {
      _check.Report(item, "is not an object");
    }
  }
  if (_queue.Initial()) {
    // The order matters: orientation records the server's position, so it is set before the
    // rotation, and the ids are laid out after it. With uids 5, 7, 9 and target 7, the list
    // becomes 7, 9, 5 with orientations 1, 2, 0, and 7 takes seat 0.
    SeatsSetOrientation(seats);
    OrderByTargetPlayer(seats);
    InitPlayersSeat(seats);
  }
  for (size_t i = 0; i < seats->size(); ++i) {
    JsonObjectPtr seat = (*seats)[i].Object();
    if (!seat) continue;
    const int32_t index = BoardTree::GetIndexWithSeat(seat);
    // Only a later message can name a seat the table does not have: an initial one lays
    // its seats out first, so its positions are the server's here too.
    if (index == -1) {
      _check.Report(TableCheck::Item("seats", i) + ".id", "names no seat of the table; the seat is skipped");
      continue;
    }
    // The presence of "uid" decides, not its value. A seat with it is merged, so stored members
    // the message leaves out stay; one without it replaces the stored seat as a whole.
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
  // Elements that are no object are counted too, so the orientation stays the index in the list.
  int32_t position = 0;
  for (const JsonValue& element : *seats) {
    if (JsonObjectPtr seat = element.Object()) seat->Set("orientation", position);
    ++position;
  }
}

// Rotates the seats so that the target's comes first and the others follow in table order. Without
// a target yet, the first seat with a uid other than 0 provides it, and it is kept for later
// messages. When nobody is seated the target stays 0, which matches the first seat, so nothing
// moves.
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
  // A target who is not seated leaves the order as it was.
  auto first = std::find_if(seats->begin(), seats->end(), [&](const JsonValue& seat) { return uidOf(seat) == target; });
  if (first != seats->end()) std::rotate(seats->begin(), first, seats->end());
}

void TableUpdate::InitPlayersSeat(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(InitPlayersSeat, seats);
  const int32_t n = static_cast<int32_t>(seats->size());
  for (int32_t i = 0; i < n; ++i) {
    // Gives each position its id first, so that the seat lookup in ProcessSeats finds the seats of
    // this message.
    Store::Root()->Set(BoardTree::SeatPath(i) + ".id", BoardRead::Int((*seats)[i].Object(), "id"));
  }
  // A previous table's surplus seats go: first announced as null, the last first, then
  // removed in one write.
  JsonArrayPtr players = BoardTree::Players();
  if (!players || static_cast<int32_t>(players->size()) <= n) return;
  auto gone = MakeObject();
  // With 6 stored seats and n = 4, seats 5 and 4 are announced as null, then the first 4 are kept.
  for (int32_t last = static_cast<int32_t>(players->size()) - 1; last >= n; --last) {
    gone->Set(BoardTree::SeatPath(last), JsonValue());
  }
  Store::Root()->Set(gone);
  // Read again, so the shortened list is built from what the store holds after the write above.
  players = BoardTree::Players();
  BoardTree::Set("players", std::make_shared<JsonArray>(players->begin(), players->begin() + n));
}

// ---- Round, room and configuration

void TableUpdate::ProcessCommon(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessCommon, message);
  JsonObjectPtr commons = _check.Object(message, "commons", "");
  if (!commons) return;
  constexpr std::string_view at = "commons.";
  auto text = [&](std::string_view key) {
    std::optional<std::string> value = _check.Text(commons, key, at);
    return value ? JsonValue(std::move(*value)) : JsonValue();
  };
  // Once "commons" is there, its members are written even when missing: a number becomes 0, a text
  // null.
  BoardTree::Set("round", _check.Int(commons, "round", at));
  BoardTree::Set("totalRound", _check.Int(commons, "maxRound", at));
  BoardTree::Set("createDate", text("time"));
  BoardTree::Set("total", _check.Int(commons, "maxCards", at));
  BoardTree::Set("recordId", text("recordId"));
  _moves.PlayersSetOwner(BoardTree::GetIndexWithUid(_check.Int(commons, "ownerUid", at)));
  const int32_t banker = BoardTree::GetIndexWithUid(_check.Int(commons, "dealerUid", at));
  BoardTree::Set("bankerIndex", banker);
  _moves.PlayersSetBanker(banker, _check.Array(commons, "dices", at));
}

void TableUpdate::ProcessConfig(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessConfig, message);
  JsonObjectPtr config = _check.Object(message, "config", "");
  if (!config) return;
  std::optional<std::string> type = BoardRead::DicText(config, "gameType");
  BoardTree::Set("type", type ? JsonValue(*type) : JsonValue());
  BoardTree::Set("config", config);
}

void TableUpdate::ProcessControls(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessControls, message);
  JsonObjectPtr controls = _check.Object(message, "controls", "");
  if (!controls) return;
  constexpr std::string_view at = "controls.";
  BoardTree::Set("state", _check.Int(controls, "playingState", at));
  BoardTree::Set("turn", _check.Int(controls, "turn", at));
  BoardTree::SetCountdown(_check.Int(controls, "playingTimeLeft", at));
  BoardTree::Set("tails", _check.Int(controls, "tails", at));
  // The one member here that keeps its stored value when missing; the others are read as 0.
  if (controls->Contains("cardsLeft")) BoardTree::Set("remain", _check.Int(controls, "cardsLeft", at));
  _moves.PlayersSetCanDiscardAndPlaying(_check.Int(controls, "playingUid", at));
}

// ---- Decisions, results, vote and preparation

void TableUpdate::ProcessDeclarations(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessDeclarations, message);
  const int32_t seats = BoardTree::SeatCount();
  std::vector<JsonArrayPtr> lists(static_cast<size_t>(seats));
  if (JsonArrayPtr decisions = _check.Array(message, "decisions", "")) {
    // The list has no bound of its own: each fault is reported once, at its first decision.
    for (size_t i = 0; i < decisions->size(); ++i) {
      JsonObjectPtr decision = (*decisions)[i].Object();
      if (!decision) {
        _check.Report(TableCheck::Item("decisions", i), "is not an object; it is skipped", "decisions[]");
        continue;
      }
      // A uid of another kind reads as none: the decision is the viewing player's.
      const std::string fault = TableCheck::IntFault(decision->Find("uid"));
      if (!fault.empty()) {
        _check.Report(TableCheck::Item("decisions", i) + ".uid", fault + "; the decision goes to seat 0",
                      "decisions[].uid");
      }
      const int32_t uid = BoardRead::Int(decision, "uid");
      // The seat's list now says whose decision it is, so the stored entry goes without its uid.
      decision->Remove("uid");
      const int32_t seat = uid == 0 ? 0 : BoardTree::GetIndexWithUid(uid);
      if (seat < 0 || seat >= seats) {
        // Grouped under a name of its own, so a uid of the wrong kind reported earlier does not
        // hide this fault.
        _check.Report(TableCheck::Item("decisions", i) + ".uid",
                      std::to_string(uid) + " sits at no seat; the decision is skipped", "decisions[].seat");
        continue;
      }
      if (!lists[seat]) lists[seat] = MakeArray();
      lists[seat]->push_back(decision);
    }
  }
  // Covers every seat, with null for one without decisions, so a former message's choices are gone
  // even when this one has no "decisions".
  BoardTree::PlayersSet("declarations", [&lists](int32_t i) {
    return static_cast<size_t>(i) < lists.size() && lists[i] ? JsonValue(lists[i]) : JsonValue();
  });
  // Asked after the write, so it sees this message's decisions and not the former ones.
  if (!_queue.Initial() && !_events.Skipping() && BoardTree::MyDeclarations()) _events.OnDeciding();
}

// Stores the results of a finished round, or clears them when the message has no "finished". The
// type steers the rest: 1 marks the game as over, 2 raises the score change, and a type other than
// 2, 1 included, raises the finish.
void TableUpdate::ProcessResults(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessResults, message);
  JsonObjectPtr finished = _check.Object(message, "finished", "");
  if (!finished) {
    BoardTree::Set("gameOver", false);
    BoardTree::PlayersSet("result", [](int32_t) { return JsonValue(); });
    return;
  }
  constexpr std::string_view at = "finished.";
  const int32_t type = _check.Int(finished, "type", at);
  // The winners' uids, compared by value whatever their kind of number.
  std::unordered_set<int32_t> winners;
  if (JsonArrayPtr list = _check.Array(finished, "winners", at, TableCheck::MAX_RESULTS)) {
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string fault = TableCheck::IntFault(&(*list)[i]);
      if (!fault.empty()) _check.Report(TableCheck::Item("finished.winners", i), fault);
      winners.insert(BoardRead::IntOf((*list)[i]));
    }
  }
  BoardTree::Set("gameOver", type == 1);
  auto changes = MakeArray();
  if (JsonArrayPtr results = _check.Array(finished, "results", at, TableCheck::MAX_RESULTS)) {
    for (size_t i = 0; i < results->size(); ++i) {
      const std::string item = TableCheck::Item("finished.results", i);
      JsonObjectPtr result = (*results)[i].Object();
      if (!result) {
        _check.Report(item, "is not an object");
        continue;
      }
      const std::string member = item + ".";
      const int32_t uid = _check.Int(result, "uid", member);
      const int32_t seat = BoardTree::GetIndexWithUid(uid);
      if (seat == -1) {
        engine::Log::Warning("Board result of uid " + std::to_string(uid) + " sits at no seat\r\n");
        continue;
      }
      // Checked for the report alone. The extraction that follows removes the list from the
      // result, so the stored result carries "score" instead.
      _check.Array(result, "scores", member);
      JsonArrayPtr scores = JsonUtil::Extract<JsonArrayPtr>(result, "scores");
      if (scores && (scores->size() < 2 || !(*scores)[0].IsNumber() || !(*scores)[1].IsNumber())) {
        _check.Report(member + "scores", "does not hold two numbers; a missing one reads as 0");
      }
      // A shorter list reads its missing elements as 0.
      const JsonValue score = BoardRead::At(scores, 0).IsNumber() ? BoardRead::At(scores, 0) : JsonValue(0);
      const JsonValue total = BoardRead::At(scores, 1).IsNumber() ? BoardRead::At(scores, 1) : JsonValue(0);
      // The two numbers part ways: scores of [12, 240] put 12 into the result and 240 on the seat
      // itself.
      result->Set("score", score);
      BoardTree::PlayerSet(seat, "score", total);
      result->Set("isWinner", winners.contains(uid));
      const std::string groups = member + "fixedCardGroups";
      // Checks and cuts the melds before they are processed; the cut is made in the result's own
      // list, so the next call reads the shortened one.
      _check.CheckMelds(_check.Array(result, "fixedCardGroups", member, TableCheck::MAX_MELDS_PER_SEAT), groups);
      _moves.ProcessResultMelds(seat, result, groups);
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
  JsonObjectPtr vote = _check.Object(message, "vote", "");
  if (!vote) {
    // A decided vote goes with the next message; an open one stays.
    if (BoardTree::VotingState() != 0) BoardTree::Set("voting", JsonValue());
    return;
  }
  const std::optional<std::string> id = BoardRead::Text(vote, "id");
  JsonObjectPtr stored = BoardTree::Voting();
  // Compared before the id is written below; afterwards the stored id would already be the new
  // one. Two votes without an id count as the same.
  const bool newVote = !stored || id != BoardRead::Text(stored, "id");
  // The reset to -1 comes before this message's answers are filled in, so those to the former vote
  // do not carry over.
  if (newVote) BoardTree::PlayersSet("vote", [](int32_t) { return JsonValue(-1); });
  Store::Root()->Set(BoardKeys::VOTING_ID, id ? JsonValue(*id) : JsonValue());
  Store::Root()->Set(BoardKeys::VOTING_STATE, BoardRead::Int(vote, "state"));
  // Info and options stay as stored when not sent, while the id and the state are written each
  // time.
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
  // A new vote is announced whatever its state. A known one raises an event only once its state is
  // other than 0, so further answers to an open vote raise none.
  if (newVote) {
    _events.OnVoting();
  } else if (BoardTree::VotingState() != 0) {
    _events.OnVoted();
  }
}

void TableUpdate::ProcessPreparation(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessPreparation, message);
  JsonObjectPtr preparing = _check.Object(message, "preparingData", "");
  if (!preparing) return;
  JsonArrayPtr numbers = BoardRead::Array(preparing, "numbers");
  // Numbers are cleared to null when missing, whereas a seat not named below keeps its stored
  // values.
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
    // Values of [1, 3] give scrambleBanker 1 and bet 3; [1] gives 1 and 0.
    BoardTree::PlayerSet(seat, "scrambleBanker", scramble);
    BoardTree::PlayerSet(seat, "bet", bet);
  }
}

}  // namespace qemo
