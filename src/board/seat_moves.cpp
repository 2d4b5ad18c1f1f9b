/*
 * Turns the "players" list of a table message into changes of the seats in the board's store.
 * Bounds are checked and statuses written first; then an initial message replaces the seats' lists
 * whole, while a later one is applied as moves: the lost win, then for each seat its draw, discard
 * and melds. Stored lists are copied, changed and written back, whereas the message's own lists
 * and melds are edited in place. One discard shown ahead of the server waits in _prediscard until
 * a server discard is compared with it or it is forgotten.
 */
#include "board/seat_moves.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "board/board_events.h"
#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/step_queue.h"
#include "board/table_check.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store.h"

#define PATCH_CLASS SeatMoves

namespace qemo {

namespace {

// Both ends are inclusive: ProcessLose counts a meld as a win from 400 to 499.
constexpr int32_t WIN_TYPE_FIRST = 400;
constexpr int32_t WIN_TYPE_LAST = 499;
constexpr int32_t REVEALED_HAND_TYPE = 0;

// A seat's tile list as a fresh list, so that the stored one changes only by the write.
JsonArrayPtr CopyList(const JsonArrayPtr& list) { return list ? std::make_shared<JsonArray>(*list) : nullptr; }

bool Contains(const JsonArrayPtr& tiles, int32_t tile) {
  return tiles &&
         std::any_of(tiles->begin(), tiles->end(), [tile](const JsonValue& t) { return BoardRead::IntOf(t) == tile; });
}

// A tile id as BoardRead::IntOf reads it; a received whole number directly, since the
// moves compare every tile of a hand with a meld's.
int32_t TileId(const JsonValue& tile) {
  // The range is tested before the cast, so an id such as 2147483648 is not narrowed here but left
  // to IntOf.
  if (const int64_t* id = tile.If<int64_t>(); id && *id >= INT32_MIN && *id <= INT32_MAX) {
    return static_cast<int32_t>(*id);
  }
  return BoardRead::IntOf(tile);
}

// The ids of a tile list, looked up without a pass over the list: a list is taken out of
// another in one pass over each.
class TileSet {
 public:
  // A null list gives an empty set, for which Has is false whatever the tile.
  explicit TileSet(const JsonArrayPtr& tiles) {
    if (!tiles) return;
    _ids.reserve(tiles->size());
    for (const JsonValue& t : *tiles) _ids.push_back(TileId(t));
    // Has uses a binary search, which gives wrong answers on an unsorted vector. Repeated ids do
    // no harm.
    std::sort(_ids.begin(), _ids.end());
  }
  bool Has(int32_t tile) const { return std::binary_search(_ids.begin(), _ids.end(), tile); }

 private:
  std::vector<int32_t> _ids;
};

// The removal rules of a meld: the claimed tile once, and every known tile of the meld.
// Hidden tiles (id 0) never leave a list through a meld's tiles.
bool TakesFrom(const JsonArray& list, int32_t card, const TileSet& tiles) {
  // A dry run of RemoveMeldTiles for callers that copy a list only when it will change. The two
  // must keep the same conditions, or a list that should lose a tile is passed over.
  return std::any_of(list.begin(), list.end(), [&](const JsonValue& t) {
    const int32_t tile = TileId(t);
    return (card != 0 && tile == card) || (tile != 0 && tiles.Has(tile));
  });
}

// The claimed tile leaves once, the meld's known tiles in all their copies. With the list [5, 5,
// 7, 0], card 5 and tiles {7}, the first 5 goes, then the 7, which leaves [5, 0]. Were 5 among the
// tiles too, only [0] would be left.
bool RemoveMeldTiles(JsonArray& list, int32_t card, const TileSet& tiles) {
  bool removed = false;
  if (card != 0) {
    auto at =
        std::find_if(list.begin(), list.end(), [card](const JsonValue& t) { return BoardRead::IntOf(t) == card; });
    if (at != list.end()) {
      list.erase(at);
      removed = true;
    }
  }
  // Measured after the claimed tile is gone, so that removal is carried by `removed` and not by
  // the size.
  const size_t before = list.size();
  std::erase_if(list, [&tiles](const JsonValue& t) {
    const int32_t tile = TileId(t);
    return tile != 0 && tiles.Has(tile);
  });
  return removed || list.size() != before;
}

// Appends tiles to a seat's list, which keeps at most the table's bound; the tiles beyond
// it are dropped, reported under the message's member that brought them.
void AppendWithin(JsonArray& list, const JsonArray& tiles, TableCheck& check, const std::string& member,
                  std::string_view area) {
  // The sizes are unsigned: without the min, a list already past the bound would wrap to a huge
  // room instead of giving 0.
  const size_t room = TableCheck::MAX_TILES_PER_AREA - std::min(list.size(), TableCheck::MAX_TILES_PER_AREA);
  if (tiles.size() > room) {
    check.Report(member, "would pass " + std::to_string(TableCheck::MAX_TILES_PER_AREA) + " tiles in the seat's " +
                             std::string(area) + "; the surplus is dropped");
  }
  // The leading tiles are the ones kept. `list` and `tiles` must be different arrays, since a
  // vector cannot insert a range of itself; the callers pass a fresh copy as `list`.
  list.insert(list.end(), tiles.begin(), tiles.begin() + static_cast<std::ptrdiff_t>(std::min(room, tiles.size())));
}

// Sorting makes two lists comparable whatever their order while still counting copies: [3, 1, 3]
// equals [3, 3, 1] but not [1, 3].
std::vector<int32_t> SortedTiles(const JsonArrayPtr& tiles) {
  std::vector<int32_t> sorted;
  if (tiles) {
    for (const JsonValue& t : *tiles) sorted.push_back(BoardRead::IntOf(t));
  }
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

JsonValue ListOrNull(const JsonArrayPtr& list) { return list ? JsonValue(list) : JsonValue(); }

// A seat list of an initial message, which names the whole table: missing is empty. A
// replay file's encoding writes no empty list, so a replayed table would otherwise hold
// null where the live one holds []. The drawn tiles are the exception: only the drawing
// seat has them, and their absence says that no one else draws.
JsonValue ListOrEmpty(const JsonArrayPtr& list) { return list ? JsonValue(list) : JsonValue(MakeArray()); }

}  // namespace

// Only references are kept, so the board, queue, events and check must outlive this object.
SeatMoves::SeatMoves(Store& board, const StepQueue& queue, BoardEvents& events, TableCheck& check)
    : _board(board), _queue(queue), _events(events), _check(check) {
  PATCHABLE_VOID(SeatMoves, &board, &queue, &events, &check);
}

// ---- The players list

void SeatMoves::ProcessPlayers(const JsonObjectPtr& message) {
  // The queue's step index must already stand on this message, because Initial() reads the current
  // step to choose the path. A message without a players list changes nothing here.
  PATCHABLE_VOID(ProcessPlayers, message);
  JsonArrayPtr players = _check.Array(message, "players", "", TableCheck::MAX_SEATS);
  if (!players) return;
  CheckEntries(message, players);
  PlayersSetStatuses(players);
  if (_queue.Initial()) {
    ProcessPlayersInitial(message, players);
  } else {
    ProcessPlayersLater(players, message);
  }
}

// Runs over the whole list before the first write. Apart from the melds, the results of the checks
// are not used: the processing methods read the same members again from the entries.
void SeatMoves::CheckEntries(const JsonObjectPtr& message, const JsonArrayPtr& players) {
  PATCHABLE_VOID(CheckEntries, message, players);
  const bool initial = _queue.Initial();
  if (initial) {
    _check.Array(_check.Object(message, "commons", ""), "lastCards", "commons.", TableCheck::MAX_TILES_PER_AREA);
  }
  for (size_t i = 0; i < players->size(); ++i) {
    const std::string item = TableCheck::Item("players", i);
    JsonObjectPtr entry = (*players)[i].Object();
    if (!entry) {
      _check.Report(item, "is not an object");
      continue;
    }
    const std::string at = item + ".";
    _check.Int(entry, "uid", at);
    const char* const tiles[] = {"cards", "playedCards", "drawingCards"};
    const char* const moves[] = {"drawingCards", "lastCards"};
    // An initial message is read for whole lists, a later one for moves, so the keys differ. The
    // spans give the two arrays, of three and two names, one type for the conditional.
    for (const char* key : initial ? std::span<const char* const>(tiles) : std::span<const char* const>(moves)) {
      _check.Array(entry, key, at, TableCheck::MAX_TILES_PER_AREA);
    }
    _check.CheckMelds(_check.Array(entry, "fixedCardGroups", at, TableCheck::MAX_MELDS_PER_SEAT),
                      at + "fixedCardGroups");
  }
}

// Works in two passes, because a meld of one seat can take a tile from the discards of another.
// All melds have to be taken out of the played tiles before the first seat's discards are stored.
void SeatMoves::ProcessPlayersInitial(const JsonObjectPtr& message, const JsonArrayPtr& players) {
  PATCHABLE_VOID(ProcessPlayersInitial, message, players);
  for (const JsonValue& element : *players) {
    JsonObjectPtr entry = element.Object();
    const int32_t seat = BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"));
    JsonArrayPtr melds = BoardRead::Array(entry, "fixedCardGroups");
    if (seat == -1 || !melds) continue;
    for (const JsonValue& meld : *melds) {
      if (!meld.IsObject()) continue;
      MeldSetOriginIndex(seat, meld.Object());
      PlayersDiscardsRemoveMeld(players, meld.Object());
    }
  }
  JsonArrayPtr lastCards = BoardRead::Array(BoardRead::Object(message, "commons"), "lastCards");
  // Tests for presence, not content: an empty "drawingCards" also counts as drawing.
  const bool someoneDraws = std::any_of(players->begin(), players->end(), [](const JsonValue& e) {
    return BoardRead::Array(e.Object(), "drawingCards") != nullptr;
  });
  for (const JsonValue& element : *players) {
    JsonObjectPtr entry = element.Object();
    const int32_t seat = BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"));
    if (seat == -1) continue;
    JsonArrayPtr played = BoardRead::Array(entry, "playedCards");
    BoardTree::PlayerSet(seat, "cards", ListOrEmpty(BoardRead::Array(entry, "cards")));
    BoardTree::PlayerSet(seat, "melds", ListOrEmpty(BoardRead::Array(entry, "fixedCardGroups")));
    BoardTree::PlayerSet(seat, "drawns", ListOrNull(BoardRead::Array(entry, "drawingCards")));
    BoardTree::PlayerSet(seat, "discards", ListOrEmpty(played));
    // Only the first of the last tiles is looked up, and in the played list after the melds were
    // taken out, so a claimed discard no longer marks the seat that made it.
    const bool discardLast = lastCards && !lastCards->empty() && Contains(played, BoardRead::IntOf(lastCards->front()));
    BoardTree::PlayerSet(seat, "discardLast", discardLast);
    // With last tiles [12] and played tiles [4, 12], discardLast is true and lastDiscards is [12].
    // If some seat is drawing, discardLast stays true but lastDiscards becomes null.
    BoardTree::PlayerSet(seat, "lastDiscards", discardLast && !someoneDraws ? JsonValue(lastCards) : JsonValue());
  }
}

// Walks the table's seats rather than the message's entries, so that a seat the message leaves out
// is still visited. If a uid appears twice, its first entry is used.
void SeatMoves::ProcessPlayersLater(const JsonArrayPtr& players, const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessPlayersLater, players, message);
  // Must come before the seats are processed: it recognises a lost win by "senderUid", which
  // MeldSetOriginIndex removes from the meld.
  ProcessLose(players);
  for (int32_t i = 0, n = BoardTree::SeatCount(); i < n; ++i) {
    const int32_t uid = Store::Root()->GetInt(BoardTree::SeatPath(i) + ".uid");
    JsonObjectPtr entry;
    size_t k = 0;
    for (; k < players->size(); ++k) {
      JsonObjectPtr candidate = (*players)[k].Object();
      if (candidate && BoardRead::Int(candidate, "uid") == uid) {
        entry = candidate;
        break;
      }
    }
    if (!entry) {
      const std::string seat = BoardTree::SeatPath(i) + ".";
      // Only the marks of the previous move are cleared; the seat's hand, discards and melds stay
      // as they are.
      Store::Root()->Set(MakeObject(
          {{seat + "drawns", JsonValue()}, {seat + "discardLast", false}, {seat + "lastDiscards", JsonValue()}}));
      continue;
    }
    const std::string at = TableCheck::Item("players", k) + ".";
    // The draw comes first so that a tile drawn and discarded in one message is in the hand when
    // the discard removes it: hand [1, 2], draw [9], discard [9] ends as [1, 2].
    ProcessDrawn(i, entry, message, at);
    ProcessDiscard(i, entry, at);
    ProcessDeclare(i, entry, at);
  }
}

void SeatMoves::PlayersSetStatuses(const JsonArrayPtr& players) {
  PATCHABLE_VOID(PlayersSetStatuses, players);
  const bool initial = _queue.Initial();
  for (const JsonValue& element : *players) {
    JsonObjectPtr entry = element.Object();
    if (!entry) continue;
    const int32_t uid = BoardRead::Int(entry, "uid");
    const int32_t seat = BoardTree::GetIndexWithUid(uid);
    if (seat == -1) {
      // Its writes could name no seat; the entry is left out of this message.
      engine::Log::Warning("Board players: uid " + std::to_string(uid) + " sits at no seat\r\n");
      continue;
    }
    if (entry->Contains("ready")) BoardTree::PlayerSet(seat, "ready", BoardRead::Bool(entry, "ready"));
    if (entry->Contains("status")) BoardTree::PlayerSet(seat, "status", entry->Get("status"));
    // An initial message without "values" resets them to an empty list, while a later one without
    // them keeps what is stored.
    if (initial) {
      BoardTree::PlayerSet(seat, "values", ListOrEmpty(BoardRead::Array(entry, "values")));
    } else if (entry->Contains("values")) {
      BoardTree::PlayerSet(seat, "values", entry->Get("values"));
    }
  }
}

// An index of -1, the result for an unknown uid, equals no seat, so the flag is false for each of
// them.
void SeatMoves::PlayersSetOwner(int32_t ownerIndex) {
  PATCHABLE_VOID(PlayersSetOwner, ownerIndex);
  BoardTree::PlayersSet("isOwner", [ownerIndex](int32_t i) { return JsonValue(i == ownerIndex); });
}

void SeatMoves::PlayersSetBanker(int32_t bankerIndex, const JsonArrayPtr& dices) {
  PATCHABLE_VOID(PlayersSetBanker, bankerIndex, dices);
  BoardTree::PlayersSet("isBanker", [bankerIndex](int32_t i) { return JsonValue(i == bankerIndex); });
  // The dice are kept on the banker's seat alone; the others get null, which clears those of a
  // former banker.
  BoardTree::PlayersSet(
      "dices", [bankerIndex, &dices](int32_t i) { return i == bankerIndex ? ListOrNull(dices) : JsonValue(); });
}

// A playingUid of 0 means that no seat has the turn: canDiscard is then false throughout, and
// "playing" follows the seat that discarded last. It therefore reads discardLast as ProcessPlayers
// stored it, and has to run after it. Outside the playing state both flags are false.
void SeatMoves::PlayersSetCanDiscardAndPlaying(int32_t playingUid) {
  PATCHABLE_VOID(PlayersSetCanDiscardAndPlaying, playingUid);
  const int32_t playingSeat = BoardTree::GetIndexWithUid(playingUid);
  const bool playing = BoardTree::State() == BoardInfo::PLAYING_STATE;
  JsonArrayPtr players = BoardTree::Players();
  auto discardLast = [&players](int32_t i) { return BoardRead::Bool((*players)[i].Object(), "discardLast"); };
  BoardTree::PlayersSet("canDiscard",
                        [&](int32_t i) { return JsonValue(playing && playingUid != 0 && i == playingSeat); });
  BoardTree::PlayersSet("playing", [&](int32_t i) {
    if (!playing) return JsonValue(false);
    return JsonValue(playingUid != 0 ? i == playingSeat : discardLast(i));
  });
}

// ---- Moves of a later message

void SeatMoves::ProcessDrawn(int32_t index, const JsonObjectPtr& player, const JsonObjectPtr& message,
                             const std::string& at) {
  PATCHABLE_VOID(ProcessDrawn, index, player, message, at);
  JsonArrayPtr drawn = BoardRead::Array(player, "drawingCards");
  // Written before the null test, so an entry without a draw clears the seat's earlier one.
  BoardTree::PlayerSet(index, "drawns", ListOrNull(drawn));
  if (!drawn) return;
  const std::string seat = BoardTree::SeatPath(index);
  JsonArrayPtr cards = CopyList(Store::Root()->GetArray(seat + ".cards"));
  if (!cards) cards = MakeArray();
  AppendWithin(*cards, *drawn, _check, at + "drawingCards", "hand");
  BoardTree::PlayerSet(index, "cards", cards);
  JsonObjectPtr controls = BoardRead::Object(message, "controls");
  // Compares the message with the tails still stored, so the new count may be stored only after
  // this step. With 1 stored and 2 in the message, docking is true; with 2 and 2 it is false.
  const bool docking = controls && BoardRead::Int(controls, "tails") > BoardTree::Tails();
  if (!_events.Skipping()) _events.OnDrawn(index, drawn, docking);
}

// Moves the discarded tiles from the hand to the discards. The event test at the end asks
// Skipping() before HadPrediscard, because the latter uses up the pending echo and can request a
// sync; while steps are skipped, the echo is left alone.
void SeatMoves::ProcessDiscard(int32_t index, const JsonObjectPtr& player, const std::string& at) {
  PATCHABLE_VOID(ProcessDiscard, index, player, at);
  JsonArrayPtr last = BoardRead::Array(player, "lastCards");
  BoardTree::PlayerSet(index, "lastDiscards", ListOrNull(last));
  // Presence decides, so an empty "lastCards" still marks the seat as the last to discard.
  BoardTree::PlayerSet(index, "discardLast", last != nullptr);
  if (!last) return;
  const std::string seat = BoardTree::SeatPath(index);
  // A seat without a stored hand gets none here, but its discards still grow.
  if (JsonArrayPtr cards = CopyList(Store::Root()->GetArray(seat + ".cards"))) {
    const TileSet discarded(last);
    std::erase_if(*cards, [&discarded](const JsonValue& t) { return discarded.Has(TileId(t)); });
    BoardTree::PlayerSet(index, "cards", cards);
  }
  JsonArrayPtr discards = CopyList(Store::Root()->GetArray(seat + ".discards"));
  if (!discards) discards = MakeArray();
  AppendWithin(*discards, *last, _check, at + "lastCards", "discards");
  BoardTree::PlayerSet(index, "discards", discards);
  // A discard the table already showed through the local echo is not shown twice.
  if (!_events.Skipping() && !HadPrediscard(index, last)) _events.OnDiscarded(index, last);
}

void SeatMoves::ProcessDeclare(int32_t index, const JsonObjectPtr& player, const std::string& at) {
  PATCHABLE_VOID(ProcessDeclare, index, player, at);
  JsonArrayPtr melds = BoardRead::Array(player, "fixedCardGroups");
  if (!melds) return;
  for (size_t i = 0; i < melds->size(); ++i) {
    JsonObjectPtr meld = (*melds)[i].Object();
    if (!meld) continue;
    // The event follows only a meld that was really stored; one dropped for lack of room is not
    // announced.
    if (ProcessMeld(index, meld, TableCheck::Item(at + "fixedCardGroups", i)) && !_events.Skipping()) {
      _events.OnDeclared(index, meld);
    }
  }
}

// Finds the stored meld with the same id, or stops at the count when there is none. With stored
// ids [3, 8], a meld with id 8 replaces position 1, and one with id 9 is appended.
bool SeatMoves::ProcessMeld(int32_t index, const JsonObjectPtr& meld, const std::string& member) {
  PATCHABLE(ProcessMeld, index, meld, member);
  JsonArrayPtr stored = Store::Root()->GetArray(BoardTree::SeatPath(index) + ".melds");
  const int32_t id = BoardRead::Int(meld, "id");
  size_t same = 0;
  const size_t count = stored ? stored->size() : 0;
  while (same < count && BoardRead::Int((*stored)[same].Object(), "id") != id) ++same;
  // Only a new id is refused at the bound, since a replacement does not lengthen the list. The
  // refusal comes before any write, so a dropped meld takes no tiles from hands or discards.
  if (same == count && count >= TableCheck::MAX_MELDS_PER_SEAT) {
    _check.Report(member, "would pass " + std::to_string(TableCheck::MAX_MELDS_PER_SEAT) +
                              " melds at the seat; it is dropped");
    return false;
  }
  MeldSetOriginIndex(index, meld);
  PlayersRemoveMeld(meld);
  JsonArrayPtr melds = stored ? CopyList(stored) : MakeArray();
  // An added kong replaces the pung it grew from, in place.
  if (same < count) {
    (*melds)[same] = meld;
  } else {
    melds->push_back(meld);
  }
  BoardTree::PlayerSet(index, "melds", melds);
  return true;
}

// Call this once for each meld object. If the sender sits at seat 0 and the meld at seat 2, the
// first call stores origin 0 and removes "senderUid"; a second would find no sender and store 2.
// An unknown sender gives -1.
void SeatMoves::MeldSetOriginIndex(int32_t index, const JsonObjectPtr& meld) {
  PATCHABLE_VOID(MeldSetOriginIndex, index, meld);
  int32_t origin = index;
  if (meld->Contains("senderUid")) {
    origin = BoardTree::GetIndexWithUid(BoardRead::Int(meld, "senderUid"));
    meld->Remove("senderUid");
  }
  meld->Set("originIndex", origin);
}

// Goes through the hand and the discards of all seats, as the tiles may come from the declaring
// seat or from the one that discarded. The claimed tile is removed once from each list that holds
// it.
void SeatMoves::PlayersRemoveMeld(const JsonObjectPtr& meld) {
  PATCHABLE_VOID(PlayersRemoveMeld, meld);
  const int32_t card = BoardRead::Int(meld, "card");
  const TileSet tiles(BoardRead::Array(meld, "cards"));
  for (int32_t i = 0, n = BoardTree::SeatCount(); i < n; ++i) {
    for (const char* key : {"cards", "discards"}) {
      // Copied only when the meld takes something from it.
      JsonArrayPtr stored = Store::Root()->GetArray(BoardTree::SeatPath(i) + "." + key);
      if (!stored || !TakesFrom(*stored, card, tiles)) continue;
      JsonArrayPtr list = CopyList(stored);
      RemoveMeldTiles(*list, card, tiles);
      BoardTree::PlayerSet(i, key, list);
    }
  }
}

// The counterpart of PlayersRemoveMeld for an initial message: it edits the played lists before
// they are stored and leaves the hands as they came.
void SeatMoves::PlayersDiscardsRemoveMeld(const JsonArrayPtr& players, const JsonObjectPtr& meld) {
  PATCHABLE_STATIC_VOID(PlayersDiscardsRemoveMeld, players, meld);
  const int32_t card = BoardRead::Int(meld, "card");
  const TileSet tiles(BoardRead::Array(meld, "cards"));
  for (const JsonValue& element : *players) {
    // The entries are this message's own copy, so their lists are changed in place.
    if (JsonArrayPtr played = BoardRead::Array(element.Object(), "playedCards")) RemoveMeldTiles(*played, card, tiles);
  }
}

// Gathers the wins taken from another seat into a single event. Two winners with type 401 and
// types [401, 7], and type 402 and types [7], give winnerCount 2 and lostTypes [401, 7, 402].
void SeatMoves::ProcessLose(const JsonArrayPtr& players) {
  PATCHABLE_VOID(ProcessLose, players);
  auto lostTypes = MakeArray();
  // Filters repeats while the list keeps the order in which the types were first met.
  std::unordered_set<int32_t> added;
  auto addType = [&lostTypes, &added](int32_t type) {
    if (added.insert(type).second) lostTypes->push_back(type);
  };
  int32_t winnerCount = 0;
  int32_t loser = -1;
  for (const JsonValue& element : *players) {
    JsonArrayPtr melds = BoardRead::Array(element.Object(), "fixedCardGroups");
    if (!melds) continue;
    for (const JsonValue& item : *melds) {
      JsonObjectPtr meld = item.Object();
      const int32_t type = BoardRead::Int(meld, "type");
      // A win without "senderUid" names no losing seat and is not counted.
      if (!meld || type < WIN_TYPE_FIRST || type > WIN_TYPE_LAST || !meld->Contains("senderUid")) continue;
      // Each counted win overwrites the loser, so the last one read is reported.
      loser = BoardTree::GetIndexWithUid(BoardRead::Int(meld, "senderUid"));
      ++winnerCount;
      addType(type);
      if (JsonArrayPtr types = BoardRead::Array(meld, "types")) {
        for (const JsonValue& t : *types) addType(BoardRead::IntOf(t));
      }
    }
  }
  if (winnerCount > 0) _events.OnLost(loser, winnerCount, lostTypes);
}

// Groups are applied in order and raise no declare event from here. A revealed hand replaces the
// stored one, and a meld that follows it takes its tiles out of that new hand.
void SeatMoves::ProcessResultMelds(int32_t index, const JsonObjectPtr& result, std::string_view member) {
  PATCHABLE_VOID(ProcessResultMelds, index, result, member);
  JsonArrayPtr groups = JsonUtil::Extract<JsonArrayPtr>(result, "fixedCardGroups");
  if (!groups) return;
  for (size_t i = 0; i < groups->size(); ++i) {
    JsonObjectPtr group = (*groups)[i].Object();
    if (!group) continue;
    if (BoardRead::Int(group, "type") == REVEALED_HAND_TYPE) {
      BoardTree::PlayerSet(index, "cards", ListOrNull(BoardRead::Array(group, "cards")));
    } else {
      ProcessMeld(index, group, TableCheck::Item(member, i));
    }
  }
}

// ---- The local echo

void SeatMoves::Prediscard(const JsonArrayPtr& discards) {
  // Only one echo can be pending; another call before it is settled does nothing, not even the
  // event. The stored hand and discards are untouched, as ProcessDiscard moves the tiles when the
  // server's message comes.
  PATCHABLE_VOID(Prediscard, discards);
  if (_prediscard) return;
  // The table id and round are kept so that an echo from an earlier table or round cannot match.
  // Seat 0 is the viewing player's.
  _prediscard = MakeObject(
      {{"id", BoardTree::Id()}, {"round", BoardTree::Round()}, {"playerIndex", 0}, {"discards", ListOrNull(discards)}});
  _events.OnDiscarded(0, discards);
}

bool SeatMoves::HadPrediscard(int32_t playerIndex, const JsonArrayPtr& discards) {
  PATCHABLE(HadPrediscard, playerIndex, discards);
  if (!_prediscard) return false;
  // Cleared before the comparison, so the echo is spent whether it matches or not, and the next
  // discard is not held against it.
  JsonObjectPtr pending = std::exchange(_prediscard, nullptr);
  // A pre-discard without tiles compares as an empty list.
  const bool match = BoardRead::Text(pending, "id").value_or("") == BoardTree::Id() &&
                     BoardRead::Int(pending, "round") == BoardTree::Round() &&
                     BoardRead::Int(pending, "playerIndex") == playerIndex &&
                     SortedTiles(BoardRead::Array(pending, "discards")) == SortedTiles(discards);
  if (match) return true;
  // The table has shown a discard that the server did not confirm: with [5] pending and [7]
  // received, the board asks for its whole state again, and the caller still shows the 7.
  _board.Do(BoardKeys::SYNC, MakeObject({{"forced", true}}));
  return false;
}

// Drops the echo without comparing it, so no sync is requested.
void SeatMoves::ForgetPrediscard() {
  PATCHABLE_VOID(ForgetPrediscard);
  _prediscard = nullptr;
}

}  // namespace qemo
