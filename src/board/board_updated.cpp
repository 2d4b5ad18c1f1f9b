// One table update applied to the "board" subtree, part by part in a fixed order: the
// seats exist before any per-seat write, the moves see "board.tails" and "board.state"
// of the previous message (the controls come after them), and the declarations, results
// and vote see the seats as this message left them.
#include <string>
#include <string_view>

#include "board/board_controller.h"
#include "board/board_read.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"

#define PATCH_CLASS BoardController

namespace qemo {

namespace {

std::string SeatPath(int32_t index) { return "board.players[" + std::to_string(index) + "]"; }

// A member merged into a seat becomes one path step: a name with a separator would reach
// a deeper path or an array element of the seat, so the server cannot steer it there.
bool IsPlainKey(std::string_view name) {
  // "bet" passes, while "result.score", "cards[0]" and an empty name do not.
  return !name.empty() && name.find_first_of(".[]") == std::string_view::npos;
}

// The seat must not be null, which ProcessSeats ensures by skipping elements that are not objects.
// Only the seat's own member names are tested; a nested value is carried over as it is.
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

bool BoardController::ProcessBoardUpdated(const StepPtr& step) {
  PATCHABLE(ProcessBoardUpdated, step);
  // When the step is refused, none of the processors runs and the caller gets false.
  if (!Verify(*step)) return false;
  // The processors take members out of what they read and rotate the seats; they work
  // on a copy so that the stored message stays as received.
  JsonObjectPtr message = JsonUtil::Copy(step->Message);
  ProcessTimestamp(message);
  // Seats go first because the later parts name users by uid. The owner, the dealer, results and
  // votes are turned into seat indexes by searching the players that this call stores.
  ProcessSeats(message);
  ProcessCommon(message);
  ProcessConfig(message);
  ProcessPlayers(message);
  ProcessControls(message);
  ProcessDeclarations(message);
  ProcessResults(message);
  ProcessVote(message);
  ProcessPreparation(message);
  ProcessEvents();
  // Commands run last, so they find the tree with the whole update applied.
  CommandController::Instance()->ProcessMessage(message, "cmds");
  return true;
}

void BoardController::ProcessTimestamp(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessTimestamp, message);
  // A message without a timestamp leaves the stored one in place.
  if (BoardRead::Has(message, "timestamp")) BoardSet("timestamp", BoardRead::Double(message, "timestamp"));
}

// ---- Seats

void BoardController::ProcessSeats(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessSeats, message);
  JsonArrayPtr seats = BoardRead::Array(message, "seats");
  if (!seats) return;
  if (Initial()) {
    // Orientation is written before the rotation so that it keeps the position in the server's
    // order. With uids 11, 22, 33, 44 and target 33, the seats end up as 33, 44, 11, 22 with
    // orientations 2, 3, 0, 1. InitPlayersSeat then stores the ids in that order, and the search
    // by id below depends on them.
    SeatsSetOrientation(seats);
    OrderByTargetPlayer(seats);
    InitPlayersSeat(seats);
  }
  for (const JsonValue& element : *seats) {
    JsonObjectPtr seat = element.Object();
    if (!seat) continue;
    const int32_t index = GetIndexWithSeat(seat);
    // After the initial message the order of the list no longer matters, as each seat finds its
    // index by id. An id that is not at the table is skipped.
    if (index == -1) continue;
    // The presence of "uid" tells a taken seat from an empty one. A taken seat is merged, so
    // members the message doesn't mention keep their stored values; an empty one is replaced
    // whole.
    if (seat->Contains("uid")) {
      // The rename comes before the merge, so the tree receives the picture under "portrait".
      JsonUtil::Rename(seat, "avatar", "portrait");
      Root()->Update(SeatPath(index), PlainMembers(seat));
    } else {
      // An empty seat drops everything it held: hand, melds, result and the rest.
      Root()->Set(SeatPath(index), seat);
    }
  }
}

void BoardController::SeatsSetOrientation(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(SeatsSetOrientation, seats);
  int32_t position = 0;
  for (const JsonValue& element : *seats) {
    if (JsonObjectPtr seat = element.Object()) seat->Set("orientation", position);
    // The position also advances past an element that is not an object, so orientation always
    // equals the index in the array.
    ++position;
  }
}

// Rotates the array in place until the target user's seat is at index 0. The cyclic order of the
// seats is kept.
void BoardController::OrderByTargetPlayer(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(OrderByTargetPlayer, seats);
  auto uidOf = [](const JsonValue& seat) { return BoardRead::Int(seat.Object(), "uid"); };
  // With no target chosen yet, the first seated user becomes the target. The uid is stored, so
  // later readers of the target agree with this rotation.
  if (TargetUid() == 0) {
    for (const JsonValue& seat : *seats) {
      if (const int32_t uid = uidOf(seat); uid != 0) {
        SetTargetUid(uid);
        break;
      }
    }
  }
  const int32_t target = TargetUid();
  // The bound matters when the target sits at no seat: four moves over four seats restore the
  // original order and the loop ends. It also keeps front() from being called on an empty array.
  for (size_t moves = 0; moves < seats->size(); ++moves) {
    if (uidOf(seats->front()) == target) break;
    JsonValue first = seats->front();
    seats->erase(seats->begin());
    seats->push_back(std::move(first));
  }
}

void BoardController::InitPlayersSeat(const JsonArrayPtr& seats) {
  PATCHABLE_VOID(InitPlayersSeat, seats);
  const int32_t n = static_cast<int32_t>(seats->size());
  // Only the ids are written here, by position in the rotated list. The other members follow in
  // ProcessSeats, which finds each seat through its id.
  for (int32_t i = 0; i < n; ++i) Root()->Set(SeatPath(i) + ".id", BoardRead::Int((*seats)[i].Object(), "id"));
  // A previous table's surplus seats go: first announced as null, then removed.
  JsonArrayPtr players = Players();
  // With four stored seats and n = 3, index 3 is set to null and the array is cut to three. Seats
  // go from the end, so the indexes of the remaining ones do not shift.
  while (players && static_cast<int32_t>(players->size()) > n) {
    const int32_t last = static_cast<int32_t>(players->size()) - 1;
    Root()->Set(SeatPath(last), JsonValue());
    // The array is reached through a shared pointer, so the last element is removed from a copy
    // and the stored array changes only through the write. Players() is read again because the
    // null was written just before.
    JsonArrayPtr trimmed = std::make_shared<JsonArray>(*Players());
    trimmed->pop_back();
    BoardSet("players", trimmed);
    // The loop condition must see the shortened array, not the one read before the write.
    players = Players();
  }
}

// Finds the position by "id" in the stored players. The result is -1 when there is no array or no
// match, and callers must test for it before they build a path.
int32_t BoardController::GetIndexWithSeat(const JsonObjectPtr& seat) const {
  PATCHABLE(GetIndexWithSeat, seat);
  JsonArrayPtr players = Players();
  if (!players) return -1;
  const int32_t id = BoardRead::Int(seat, "id");
  for (size_t i = 0; i < players->size(); ++i) {
    if (BoardRead::Int((*players)[i].Object(), "id") == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t BoardController::GetIndexWithUid(int32_t uid) const {
  PATCHABLE(GetIndexWithUid, uid);
  // An empty seat carries no user, so uid 0 must not match one.
  if (uid == 0) return -1;
  JsonArrayPtr players = Players();
  if (!players) return -1;
  for (size_t i = 0; i < players->size(); ++i) {
    if (BoardRead::Int((*players)[i].Object(), "uid") == uid) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---- Round, room and configuration

void BoardController::ProcessCommon(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessCommon, message);
  JsonObjectPtr commons = BoardRead::Object(message, "commons");
  if (!commons) return;
  BoardSet("round", BoardRead::Int(commons, "round"));
  // Several members change their names on the way into the tree: "maxRound" becomes "totalRound",
  // "time" becomes "createDate" and "maxCards" becomes "total".
  BoardSet("totalRound", BoardRead::Int(commons, "maxRound"));
  BoardSet("createDate", BoardRead::TextValue(commons, "time"));
  BoardSet("total", BoardRead::Int(commons, "maxCards"));
  BoardSet("recordId", BoardRead::TextValue(commons, "recordId"));
  PlayersSetOwner(GetIndexWithUid(BoardRead::Int(commons, "ownerUid")));
  // The dealer arrives as a uid and is stored as a seat index. It is -1 when the uid is 0 or the
  // user sits at no seat.
  const int32_t banker = GetIndexWithUid(BoardRead::Int(commons, "dealerUid"));
  BoardSet("bankerIndex", banker);
  PlayersSetBanker(banker, BoardRead::Array(commons, "dices"));
}

void BoardController::ProcessConfig(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessConfig, message);
  JsonObjectPtr config = BoardRead::Object(message, "config");
  if (!config) return;
  std::optional<std::string> type = BoardRead::DicText(config, "gameType");
  // A config without a game type sets "type" to null, so the type of an earlier config does not
  // linger.
  BoardSet("type", type ? JsonValue(*type) : JsonValue());
  BoardSet("config", config);
}

void BoardController::ProcessControls(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessControls, message);
  JsonObjectPtr controls = BoardRead::Object(message, "controls");
  if (!controls) return;
  BoardSet("state", BoardRead::Int(controls, "playingState"));
  BoardSet("turn", BoardRead::Int(controls, "turn"));
  SetCountdown(BoardRead::Int(controls, "playingTimeLeft"));
  BoardSet("tails", BoardRead::Int(controls, "tails"));
  // The count of remaining cards is written only when the message carries it; otherwise the stored
  // one stands. The other controls are written whenever "controls" is present.
  if (controls->Contains("cardsLeft")) BoardSet("remain", BoardRead::Int(controls, "cardsLeft"));
  PlayersSetCanDiscardAndPlaying(BoardRead::Int(controls, "playingUid"));
}

// ---- Decisions, results, vote and preparation

void BoardController::ProcessDeclarations(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessDeclarations, message);
  const int32_t seats = SeatCount();
  // One slot per seat, null until a decision arrives for it. A slot that stays null clears that
  // seat's earlier declarations, also when the message has no "decisions" at all.
  std::vector<JsonArrayPtr> lists(static_cast<size_t>(seats));
  if (JsonArrayPtr decisions = BoardRead::Array(message, "decisions")) {
    for (const JsonValue& element : *decisions) {
      JsonObjectPtr decision = element.Object();
      if (!decision) continue;
      const int32_t uid = BoardRead::Int(decision, "uid");
      // The uid has served to find the seat and is not stored with the declaration. Removing it is
      // possible because the message is a working copy.
      decision->Remove("uid");
      // A decision with uid 0 goes to seat 0, where the rotation puts the target player. Any other
      // uid is searched for, and a user at no seat is dropped below.
      const int32_t seat = uid == 0 ? 0 : GetIndexWithUid(uid);
      if (seat < 0 || seat >= seats) continue;
      if (!lists[seat]) lists[seat] = MakeArray();
      lists[seat]->push_back(decision);
    }
  }
  PlayersSet("declarations", [&lists](int32_t i) {
    return static_cast<size_t>(i) < lists.size() && lists[i] ? JsonValue(lists[i]) : JsonValue();
  });
  // The handler runs after the declarations are stored, and only for a live update: an initial
  // message or a skipped step changes the tree without it.
  if (!Initial() && !_skipping && MyDeclarations()) OnDeciding();
}

void BoardController::ProcessResults(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessResults, message);
  JsonObjectPtr finished = BoardRead::Object(message, "finished");
  if (!finished) {
    // A message without "finished" clears the game-over flag and each seat's result, so the
    // outcome of a previous round does not stay on the table.
    BoardSet("gameOver", false);
    PlayersSet("result", [](int32_t) { return JsonValue(); });
    return;
  }
  const int32_t type = BoardRead::Int(finished, "type");
  JsonArrayPtr winners = BoardRead::Array(finished, "winners");
  // Type 1 ends the game. Type 2 reports changed scores at the end of this method, and any other
  // type, 1 included, goes to OnFinished.
  BoardSet("gameOver", type == 1);
  auto changes = MakeArray();
  if (JsonArrayPtr results = BoardRead::Array(finished, "results")) {
    for (const JsonValue& element : *results) {
      JsonObjectPtr result = element.Object();
      if (!result) continue;
      const int32_t uid = BoardRead::Int(result, "uid");
      const int32_t seat = GetIndexWithUid(uid);
      if (seat == -1) {
        engine::Log::Warning("Board result of uid " + std::to_string(uid) + " sits at no seat\r\n");
        continue;
      }
      // The pair is taken out of the result and split. With scores [5, 120], the result gets
      // "score" 5 and the seat gets "score" 120; with [5] alone, the seat's score becomes 0.
      JsonArrayPtr scores = JsonUtil::Extract<JsonArrayPtr>(result, "scores");
      // A shorter list reads its missing elements as 0.
      const JsonValue score = BoardRead::At(scores, 0).IsNumber() ? BoardRead::At(scores, 0) : JsonValue(0);
      const JsonValue total = BoardRead::At(scores, 1).IsNumber() ? BoardRead::At(scores, 1) : JsonValue(0);
      result->Set("score", score);
      PlayerSet(seat, "score", total);
      bool isWinner = false;
      if (winners) {
        // Winners are listed by uid. Without a winners list, each result is stored with "isWinner"
        // false.
        for (const JsonValue& winner : *winners) isWinner = isWinner || BoardRead::IntOf(winner) == uid;
      }
      result->Set("isWinner", isWinner);
      ProcessResultMelds(seat, result);
      PlayerSet(seat, "result", result);
      // Collected for OnScoreChanged, which gets the seat index, this result's score and the new
      // total. Results whose user sits at no seat are not in the list.
      changes->push_back(MakeObject({{"index", seat}, {"score", score}, {"total", total}}));
    }
  }
  // The tree is complete by now; only the handlers are left out for an initial message or a
  // skipped step.
  if (Initial() || _skipping) return;
  if (type == 2) {
    OnScoreChanged(changes);
  } else {
    OnFinished();
  }
}

void BoardController::ProcessVote(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessVote, message);
  JsonObjectPtr vote = BoardRead::Object(message, "vote");
  if (!vote) {
    // A decided vote goes with the next message; an open one stays.
    if (VotingState() != 0) BoardSet("voting", JsonValue());
    return;
  }
  const std::optional<std::string> id = BoardRead::Text(vote, "id");
  JsonObjectPtr stored = Voting();
  // This must be decided before the id is written below, or the stored id would already equal the
  // message's. Two missing ids compare as equal, so they count as the same vote.
  const bool newVote = !stored || id != BoardRead::Text(stored, "id");
  // -1 marks a seat that has not voted. The reset comes before the results are read, because
  // afterwards it would wipe the votes that came with this message.
  if (newVote) PlayersSet("vote", [](int32_t) { return JsonValue(-1); });
  Root()->Set("board.voting.id", id ? JsonValue(*id) : JsonValue());
  Root()->Set("board.voting.state", BoardRead::Int(vote, "state"));
  // The info and the options are written only when present, so a later message about the same vote
  // may leave them out.
  if (JsonArrayPtr info = BoardRead::Array(vote, "info")) Root()->Set("board.voting.info", info);
  if (JsonArrayPtr options = BoardRead::Array(vote, "options")) Root()->Set("board.voting.options", options);
  if (JsonArrayPtr results = BoardRead::Array(vote, "results")) {
    for (const JsonValue& element : *results) {
      JsonObjectPtr entry = element.Object();
      const int32_t seat = GetIndexWithUid(BoardRead::Int(entry, "uid"));
      if (seat == -1) continue;
      PlayerSet(seat, "vote", BoardRead::IntOf(BoardRead::At(BoardRead::Array(entry, "values"), 0)));
    }
  }
  if (Initial() || _skipping) return;
  // A new vote calls OnVoting, whatever its state. A known vote calls OnVoted once its state is
  // not 0, and a known vote that is still open calls neither.
  if (newVote) {
    OnVoting();
  } else if (VotingState() != 0) {
    OnVoted();
  }
}

void BoardController::ProcessPreparation(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessPreparation, message);
  JsonObjectPtr preparing = BoardRead::Object(message, "preparingData");
  if (!preparing) return;
  JsonArrayPtr numbers = BoardRead::Array(preparing, "numbers");
  // Preparation data without numbers clears the stored ones.
  BoardSet("numbers", numbers ? JsonValue(numbers) : JsonValue());
  JsonArrayPtr players = BoardRead::Array(preparing, "players");
  if (!players) return;
  for (const JsonValue& element : *players) {
    JsonObjectPtr entry = element.Object();
    const int32_t seat = GetIndexWithUid(BoardRead::Int(entry, "uid"));
    if (seat == -1) continue;
    JsonArrayPtr values = BoardRead::Array(entry, "values");
    // Missing elements read as 0.
    const JsonValue scramble = BoardRead::At(values, 0).IsNumber() ? BoardRead::At(values, 0) : JsonValue(0);
    const JsonValue bet = BoardRead::At(values, 1).IsNumber() ? BoardRead::At(values, 1) : JsonValue(0);
    // The values are read by position: [2, 10] stores "scrambleBanker" 2 and "bet" 10, and [2]
    // alone stores a bet of 0.
    PlayerSet(seat, "scrambleBanker", scramble);
    PlayerSet(seat, "bet", bet);
  }
}

}  // namespace qemo
