/*
 * Directs the table: the wall in segments, the deal, draws, discards, claims, wins and the showing
 * of hands, each handed on to the seat's container. In live play ShowMahjongsWall raises the wall
 * and sets _completeShowMjWall, for which the deal in CatchMahjongs waits. UpdateTableView instead
 * rebuilds everything at once from a board snapshot. Taking from the wall shares two cursors:
 * _currentCatchIndex steps down through the segments from the break, _tailCatchIndex steps up, and
 * _catchMahjongSkip applies to the break segment until the head leaves it. ResetTable clears the
 * table between rounds.
 */
#include "mahjong/table/mahjong_table_view.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "mahjong/table/select_card.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "board/board_info.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/table_cards.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS MahjongTableView

namespace qemo::mahjong {

using engine::GameObject;
using engine::Vector3;
using MjState = MahjongView::MjState;

namespace {

// The field may itself be a dotted path, as in "status.takenOver".
std::string PlayerPath(int32_t seat, const char* field) {
  return BoardTree::SeatPath(seat) + "." + field;
}

}  // namespace

// The two methods are registered because the discard areas reach them by name, through messages
// sent upwards. The strings here must match MahjongOutArea's kSetBuoyPosition and kHideBuoy.
void MahjongTableView::Bind(engine::ClassBinder<MahjongTableView>& c) {
  c.Field("Center", &MahjongTableView::Center)
      .Field("Groove", &MahjongTableView::Groove)
      .Field("Buoy", &MahjongTableView::Buoy)
      .Field("MahjongGrids", &MahjongTableView::MahjongGrids)
      .Field("Players", &MahjongTableView::Players)
      .Method("SetBuoyPosition", &MahjongTableView::SetBuoyPosition)
      .Method("HideBuoy", &MahjongTableView::HideBuoy);
}

// Null for an index out of range, a list shorter than the table, or an empty handle. Callers treat
// null as a missing segment and pass over it.
MahjongGrid* MahjongTableView::Grid(int32_t i) const {
  PATCHABLE(Grid, i);
  return i >= 0 && i < kSeats && static_cast<size_t>(i) < MahjongGrids.size() ? MahjongGrids[static_cast<size_t>(i)].Get()
                                                                                 : nullptr;
}

MahjongHandContainer* MahjongTableView::Player(int32_t i) const {
  PATCHABLE(Player, i);
  return i >= 0 && i < kSeats && static_cast<size_t>(i) < Players.size() ? Players[static_cast<size_t>(i)].Get() : nullptr;
}

MahjongHandContainer* MahjongTableView::Me() const {
  PATCHABLE(Me);
  for (int32_t i = 0; i < kSeats; ++i) {
    if (MahjongHandContainer* p = Player(i); p && p->IsMe) return p;
  }
  return nullptr;
}

// Guards the methods that use Player(seatIndex) without a null check. It fails for an index out of
// range as well as for a seat with no container.
bool MahjongTableView::CheckSeat(int32_t seatIndex) const {
  PATCHABLE(CheckSeat, seatIndex);
  if (seatIndex >= 0 && seatIndex < kSeats && Player(seatIndex)) return true;
  engine::Log::Error(kSeatError);
  return false;
}

// Wraps into 0 to 3, so that callers can simply step by one: 4 becomes 0 and -1 becomes 3.
// Negative values use the bit mask because % keeps the sign in C++, where -1 % 4 is -1.
void MahjongTableView::SetCurrentCatchIndex(int32_t value) {
  PATCHABLE_VOID(SetCurrentCatchIndex, value);
  _currentCatchIndex = value > 3 ? value % 4 : (value < 0 ? value & 3 : value);
}

void MahjongTableView::SetTailCatchIndex(int32_t value) {
  PATCHABLE_VOID(SetTailCatchIndex, value);
  _tailCatchIndex = value > 3 ? value % 4 : (value < 0 ? value & 3 : value);
}

int32_t MahjongTableView::MahjongTotalCount() {
  PATCHABLE(MahjongTotalCount);
  const JsonValue value = Store::Root()->GetObj(BoardKeys::TOTAL);
  // Before the board has a table there is no wall to size.
  if (value.IsNull()) return 0;
  const int32_t total = BoardRead::IntOf(value);
  if (total >= 1 && total <= MAX_TOTAL) return total;
  const int32_t fallback = LindarRule().InitDeck().Total();
  // This runs for each wall built or updated, so a bad total is reported once and again only when
  // the value changes.
  if (_warnedTotal != total) {
    _warnedTotal = total;
    engine::Log::Warning(std::string(BoardKeys::TOTAL) + " (the commons' \"maxCards\") " + std::to_string(total) +
                         " lies outside 1 to " + std::to_string(MAX_TOTAL) + "; the wall is sized for " +
                         std::to_string(fallback) + " tiles");
  }
  return fallback;
}

// Counts the seats whose uid is above 0, not the length of the array, since an empty seat can
// still have an entry.
int32_t MahjongTableView::PlayerCount() {
  PATCHABLE_STATIC(PlayerCount);
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  if (!players) return 0;
  int32_t n = 0;
  for (size_t i = 0; i < players->size(); ++i) {
    n += BoardRead::IntOf(Store::Root()->GetObj(PlayerPath(static_cast<int32_t>(i), "uid"))) > 0;
  }
  return n;
}

int32_t MahjongTableView::GridRemain() const {
  PATCHABLE(GridRemain);
  int32_t n = 0;
  for (int32_t i = 0; i < kSeats; ++i) n += Grid(i) ? Grid(i)->StandingCount() : 0;
  return n;
}

int32_t MahjongTableView::AddSeat(int32_t seatIndex) const {
  PATCHABLE(AddSeat, seatIndex);
  return seatIndex + 1 >= kSeats ? 0 : seatIndex + 1;
}

// Picks the segment where the wall is broken. For seat 1, a 7 gives 1 + 2 = 3, a 6 gives 1 + 1 =
// 2, and an 8 gives 1 + 3 = 4, which wraps to 0. A sum outside 2 to 12 gives -1, which the catch
// index setters turn into 3.
int32_t MahjongTableView::ComputerStartMahjong(int32_t dice, int32_t seatIndex) {
  PATCHABLE_STATIC(ComputerStartMahjong, dice, seatIndex);
  int32_t result;
  if (dice < 2 || dice > 12) result = -1;
  else if (dice % 2 != 0) result = seatIndex + 2;
  else if (dice % 4 == 2) result = seatIndex + 1;
  else result = seatIndex + 3;
  return result % kSeats;
}

void MahjongTableView::SetMahjongsWallState(bool value) {
  PATCHABLE_VOID(SetMahjongsWallState, value);
  for (int32_t i = 0; i < kSeats; ++i) {
    if (MahjongGrid* g = Grid(i)) g->SetMahjongsActive(value);
  }
}

// A total of 136 gives four segments of 34. A total of 108 has the odd quarter 27 and gives 28,
// 26, 28 and 26, which still adds up to 108.
void MahjongTableView::InitMahjongGrids() {
  PATCHABLE_VOID(InitMahjongGrids);
  const int32_t q = MahjongTotalCount() / 4;
  for (int32_t i = 0; i < kSeats; ++i) {
    MahjongGrid* grid = Grid(i);
    if (!grid) continue;
    // Every segment of an even length: an odd quarter gives segments 0 and 2 one more.
    const int32_t length = q % 2 == 0 ? q : (i % 2 == 0 ? q + 1 : q - 1);
    grid->InitGrid(length);
  }
}

// Brings the wall to a given moment of the round: finds the break, shows the tiles, then takes
// away what has left from the tail and from the head. The segments must be freshly built by
// InitMahjongGrids, since tiles taken earlier would otherwise be counted twice.
void MahjongTableView::UpdateMahjongWall(int32_t dice, int32_t seatIndex, int32_t left, int32_t tails) {
  PATCHABLE_VOID(UpdateMahjongWall, dice, seatIndex, left, tails);
  const int32_t start = ComputerStartMahjong(dice, seatIndex);
  SetCurrentCatchIndex(start);
  SetTailCatchIndex(start);
  // A skip beyond every segment takes what a larger one would: the walks stay short and the
  // sums within 32 bits, whatever the dice.
  const int32_t bounded = std::clamp(dice, -MAX_TOTAL, MAX_TOTAL);
  // Two tiles are skipped for each point of the dice, so a 7 skips 14. In a segment of 28 the tail
  // index then becomes 28 + 1 - 14 = 15.
  _catchMahjongSkip = 2 * bounded;
  if (MahjongGrid* breakGrid = Grid(_currentCatchIndex)) {
    breakGrid->TailIndex = breakGrid->MahjongsCount + 1 - 2 * bounded;
  }
  SetMahjongsWallState(true);
  if (tails > 0) {
    int32_t remaining = tails;
    for (int32_t visit = 0; visit < kSeats; ++visit) {
      // The call returns how many tiles it could not take, and the next segment up supplies those.
      if (MahjongGrid* grid = Grid(_tailCatchIndex)) remaining = grid->CatchMahjongFromTail(remaining);
      if (remaining <= 0 || GridRemain() == 0) break;
      SetTailCatchIndex(_tailCatchIndex + 1);
    }
  }
  // What the head has given out is the total less the tiles left and those taken from the tail:
  // 136 - 80 - 2 = 54. The sum is done in 64 bits so that extreme board values cannot overflow
  // before the clamp.
  int32_t take = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{MahjongTotalCount()} - left - tails, INT32_MIN, INT32_MAX));
  if (take <= 0) return;
  // The break segment can come round a second time.
  for (int32_t visit = 0; visit < kSeats + 1; ++visit) {
    if (MahjongGrid* grid = Grid(_currentCatchIndex)) take = grid->CatchMahjong(take, _catchMahjongSkip);
    if (take <= 0) break;
    // The skip holds for the break segment alone. On the fifth visit, back at the break, it is 0,
    // so the tiles passed over at first can be taken too.
    _catchMahjongSkip = 0;
    SetCurrentCatchIndex(_currentCatchIndex - 1);
  }
}

void MahjongTableView::ShowMahjongsWall(int32_t dice, int32_t seatIndex, int32_t left) {
  PATCHABLE_VOID(ShowMahjongsWall, dice, seatIndex, left);
  StartRoutine(ToShowMahjongsWall(dice, seatIndex, left));
}

// Lowers the groove, rebuilds the wall while it is down, and raises it again. The first move takes
// 0.3 s and the routine waits 1 s, so the wall is normally in place before the rise begins.
engine::Routine MahjongTableView::ToShowMahjongsWall(int32_t dice, int32_t seatIndex, int32_t left) {
  PATCHABLE_ROUTINE(ToShowMahjongsWall, dice, seatIndex, left);
  IsPlaying = true;
  // A call made while the wall is already being shown ends here, leaving the running animation and
  // its flags alone.
  if (_showingWall) co_return;
  SetMahjongsWallState(false);
  _completeShowMjWall = false;
  _showingWall = true;
  engine::AudioMixer::Play("CardAppear");
  // The tween callbacks can run after the table is gone, so they hold a handle and check it rather
  // than capture this.
  engine::Handle<MahjongTableView> self = this;
  if (GameObject* groove = Groove.Get()) {
    engine::Tweens::Kill(groove);
    engine::Tweens::LocalMoveY(groove, -0.059f, 0.3f)->OnComplete([self, dice, seatIndex, left] {
      if (!self) return;
      self->UpdateMahjongWall(dice, seatIndex, left, 0);
      for (int32_t i = 0; i < kSeats; ++i) {
        if (MahjongGrid* g = self->Grid(i)) g->ShowMahjongAnimation();
      }
    });
  } else {
    UpdateMahjongWall(dice, seatIndex, left, 0);
  }
  co_await engine::WaitSeconds(1);
  engine::AudioMixer::Play("CardRise");
  // Releases the deal, which waits on _completeShowMjWall, and allows the wall to be shown again.
  // Without a groove it is called directly, as no tween would ever do it.
  auto finished = [self] {
    if (!self) return;
    self->_completeShowMjWall = true;
    self->_showingWall = false;
  };
  if (GameObject* groove = Groove.Get()) {
    engine::Tweens::LocalMoveY(groove, 0, 0.3f)->SetEase(engine::Ease::InQuint).OnComplete(finished);
  } else {
    finished();
  }
}

// With two players the area is 3 lines of 16, centred by setting x to 0. Otherwise it is 3 lines
// of 8 at the seat's stored position. This has to come before discards are placed, because
// SetLimit does not move existing tiles.
void MahjongTableView::SetOutArea(int32_t i) {
  PATCHABLE_VOID(SetOutArea, i);
  MahjongHandContainer* seat = Player(i);
  MahjongOutArea* area = seat ? seat->GetOutArea() : nullptr;
  if (!area) return;
  GameObject* object = area->gameObject();
  if (PlayerCount() == 2) {
    area->SetLimit(3, 16);
    Vector3 place = _outAreaPositions[static_cast<size_t>(i)];
    place.x = 0;
    object->SetLocalPosition(place);
  } else {
    area->SetLimit(3, 8);
    object->SetLocalPosition(_outAreaPositions[static_cast<size_t>(i)]);
  }
}

// The size of datas, the viewer's own tiles, is also the number dealt to each other player.
void MahjongTableView::SendMahjongs(int32_t seatIndex, const std::vector<Card>& datas) {
  PATCHABLE_VOID(SendMahjongs, seatIndex, datas);
  for (int32_t i = 0; i < kSeats; ++i) SetOutArea(i);
  if (seatIndex < 0 || seatIndex >= kSeats) {
    engine::Log::Error(kSeatError);
    return;
  }
  StartRoutine(CatchMahjongs(static_cast<int32_t>(datas.size()), seatIndex, datas));
}

void MahjongTableView::DealTo(int32_t seat, int32_t n, const std::vector<Card>& datas) {
  PATCHABLE_VOID(DealTo, seat, n, datas);
  MahjongHandContainer* hand = Player(seat);
  if (!hand || n <= 0) return;
  // Cuts the next chunk out of the full hand by skipping as many cards as the seat already holds:
  // with 4 in hand and n = 4 it returns entries 4 to 7. It returns fewer when the source runs out.
  // The hand must therefore be empty when the deal begins.
  const auto next = [&](const std::vector<Card>& source) {
    std::vector<Card> part;
    const auto skip = static_cast<size_t>(hand->HandMahjognCount());
    for (size_t k = skip; k < source.size() && part.size() < static_cast<size_t>(n); ++k) part.push_back(source[k]);
    return part;
  };
  if (hand->IsMe) {
    hand->SendMahjong(n, MjState::Stand, next(datas));
  } else if (BoardInfo::IsReplay()) {
    const std::string path = PlayerPath(seat, "cards");
    const std::vector<Card> cards = TableCards::FromIds(Store::Root()->GetArray(path), path);
    hand->SendMahjong(n, MjState::Front, next(cards));
  } else {
    // Other seats' tiles are unknown outside replays, so a bare count is passed and they are made
    // face down.
    hand->SendMahjong(n, MjState::Stand, std::nullopt);
  }
}

// Deals in chunks around the table, taking each chunk from the wall as it goes to a hand. The
// arguments are by value because the routine outlives its caller.
engine::Routine MahjongTableView::CatchMahjongs(int32_t take, int32_t seatIndex, std::vector<Card> datas) {
  PATCHABLE_ROUTINE(CatchMahjongs, take, seatIndex, datas);
  if (_isSending) co_return;
  _isSending = true;
  auto wallShown = [this] { return _completeShowMjWall; };
  // The wall must be standing before tiles are taken from it. After a snapshot the flag is already
  // set and the deal starts without delay.
  co_await engine::WaitUntil(wallShown);
  if (MahjongHandContainer* me = Me()) me->CheckInput(false);
  const int32_t pCount = PlayerCount();
  // t counts the tiles still owed to all players, take those still owed to each one, c the current
  // chunk and count the turn. With a CatchCount of 4, a hand of 13 goes out as 4, 4, 4 and 1.
  // Without players t is 0, so the loop and its division by pCount are not entered.
  int32_t t = pCount * take;
  int32_t c = std::min(CatchCount, take);
  int32_t count = 1;
  int32_t seat = seatIndex;
  while (t > 0 && GridRemain() > 0) {
    // Passes over empty seats. The bound on the steps ends the search even when no seat has a uid.
    for (int32_t passed = 0; passed < kSeats && BoardRead::IntOf(Store::Root()->GetObj(PlayerPath(seat, "uid"))) == 0;
         ++passed) {
      seat = AddSeat(seat);
    }
    MahjongGrid* grid = Grid(_currentCatchIndex);
    const int32_t remain = grid ? grid->CatchMahjong(c, _catchMahjongSkip) : c;
    const int32_t n = c - remain;
    DealTo(seat, n, datas);
    t -= n;
    // Lowered on the last player's turn of a round, so that everyone in the same round gets a
    // chunk of the same size.
    if (count % pCount == 0) take -= n;
    if (remain > 0) {
      // The head segment ran out: the same seat takes the rest of its chunk further on.
      _catchMahjongSkip = 0;
      SetCurrentCatchIndex(_currentCatchIndex - 1);
      c = remain;
      // Neither seat nor count moves on, as the turn is not finished. If a chunk of 4 finds 1 tile
      // here, the same seat gets the other 3 from the next segment.
      continue;
    }
    c = std::min(CatchCount, take);
    if (count % pCount != 0) {
      co_await engine::WaitSeconds(CatchDuration);
    } else {
      engine::AudioMixer::Play("MjSendCard");
      co_await engine::WaitSeconds(0.1);
    }
    seat = AddSeat(seat);
    ++count;
  }
  _isSending = false;
  // Me is looked up again after each wait instead of keeping a pointer across it. The hand is
  // sorted once the deal is complete, and input returns a second later.
  if (MahjongHandContainer* me = Me()) me->SordMahjongsViewOnSend(true);
  co_await engine::WaitSeconds(1);
  if (MahjongHandContainer* me = Me()) me->CheckInput(true);
  if (BoardInfo::IsReplay()) SetMahjongsWallState(false);
  IsPlaying = false;
}

void MahjongTableView::AddMahjongs(int32_t seatIndex, const Card& card, bool isTail) {
  PATCHABLE_VOID(AddMahjongs, seatIndex, card, isTail);
  StartRoutine(BeginAddMahjongs(seatIndex, card, isTail));
}

// Puts the drawn tile into the hand, then removes one from the wall to match.
engine::Routine MahjongTableView::BeginAddMahjongs(int32_t seatIndex, Card card, bool isTail) {
  PATCHABLE_ROUTINE(BeginAddMahjongs, seatIndex, card, isTail);
  if (!CheckSeat(seatIndex)) co_return;
  MahjongHandContainer* hand = Player(seatIndex);
  const MjState state = BoardInfo::IsReplay() && !hand->IsMe ? MjState::Front : MjState::Stand;
  hand->AddAMahjong(card, state, true);
  for (int32_t visit = 0; visit < kSeats; ++visit) {
    MahjongGrid* grid = isTail ? Grid(_tailCatchIndex) : Grid(_currentCatchIndex);
    // A missing segment counts as one tile still to take, so the walk moves on just as it does
    // from an empty one. Head draws step down and tail draws step up, each at most once round the
    // table.
    const int32_t left = !grid ? 1 : (isTail ? grid->CatchMahjongFromTail(1) : grid->CatchMahjong(1, _catchMahjongSkip));
    if (left <= 0) break;
    if (isTail) {
      SetTailCatchIndex(_tailCatchIndex + 1);
    } else {
      _catchMahjongSkip = 0;
      SetCurrentCatchIndex(_currentCatchIndex - 1);
    }
  }
}

void MahjongTableView::OutMahjongs(int32_t seatIndex, const Card& card) {
  PATCHABLE_VOID(OutMahjongs, seatIndex, card);
  if (!CheckSeat(seatIndex)) return;
  MahjongHandContainer* hand = Player(seatIndex);
  // The random index matters when the hand has no tile with the card's id, as with face-down
  // tiles: the discard then leaves from an arbitrary place in the row.
  hand->OutMahjong(card, engine::Random::Range(0, hand->HandMahjognCount()));
}

void MahjongTableView::AddMahjongAction(int32_t id, int32_t seatIndex, ActionType type, const std::vector<Card>& cards,
                                        const Card& card, int32_t originIndex) {
  PATCHABLE_VOID(AddMahjongAction, id, seatIndex, type, cards, card, originIndex);
  if (!CheckSeat(seatIndex)) return;
  engine::AudioMixer::Play("CardAction");
  Player(seatIndex)->AddMahjongAction(id, type, cards, seatIndex, originIndex, BoardInfo::IsReplay());
  // The claimed tile leaves the discards of the seat it came from, matched by exact id. Nothing is
  // removed when originIndex names no seat or no discard has that id.
  MahjongHandContainer* origin = Player(originIndex);
  if (origin && origin->GetOutArea()) origin->GetOutArea()->RemoveCard(card);
}

// A win on one's own draw has equal indexes: no discard is lit up, and the win area plays its
// effect instead. Otherwise the discarder's area shows the lightning and then removes the tile.
void MahjongTableView::OnAddHuCard(int32_t seatIndex, const Card& card, int32_t originIndex) {
  PATCHABLE_VOID(OnAddHuCard, seatIndex, card, originIndex);
  if (!CheckSeat(seatIndex)) return;
  if (seatIndex != originIndex) {
    MahjongHandContainer* origin = Player(originIndex);
    if (origin && origin->GetOutArea()) origin->GetOutArea()->ShowEffect(card);
  }
  Player(seatIndex)->AddHuMahjong(card, seatIndex == originIndex);
}

void MahjongTableView::ShowHandMahjongs(const std::vector<std::vector<Card>>& datas) {
  PATCHABLE_VOID(ShowHandMahjongs, datas);
  // Hands are laid open once per round. Even a call with empty data uses this up, until ResetTable
  // clears the flag.
  if (_isShowed) return;
  _isShowed = true;
  if (datas.empty()) {
    for (int32_t i = 0; i < kSeats; ++i) {
      engine::Log::Error("ShowHandMahjongs: no tile list for seat " + std::to_string(i));
    }
    return;
  }
  for (size_t i = 0; i < datas.size() && i < kSeats; ++i) {
    if (MahjongHandContainer* hand = Player(static_cast<int32_t>(i))) hand->ShowHandMahjongs(datas[i], true);
  }
}

void MahjongTableView::UpdateTableView(const JsonObjectPtr& board) {
  PATCHABLE_VOID(UpdateTableView, board);
  // A snapshot has no rising wall, so a deal that follows must not wait for one.
  _completeShowMjWall = true;
  InitMahjongGrids();
  if (!board) return;
  const JsonArrayPtr players = JsonUtil::GetArray(board, "players");
  const int32_t banker = BoardRead::Int(board, "bankerIndex");
  // The dice are read from the banker's own entry. Without a valid banker or dice, the wall stays
  // as InitMahjongGrids left it.
  if (players && banker >= 0 && banker < static_cast<int32_t>(players->size())) {
    const JsonObjectPtr bankerPlayer = (*players)[static_cast<size_t>(banker)].Object();
    const JsonArrayPtr dices = bankerPlayer ? JsonUtil::GetArray(bankerPlayer, "dices") : nullptr;
    if (dices) {
      int64_t sum = 0;
      for (const JsonValue& d : *dices) sum += BoardRead::IntOf(d);
      UpdateMahjongWall(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)), banker,
                        BoardRead::Int(board, "remain"), BoardRead::Int(board, "tails"));
    }
  }
  if (!players) return;
  const bool isReplay = BoardInfo::IsReplay();
  for (int32_t i = 0; i < kSeats && i < static_cast<int32_t>(players->size()); ++i) {
    // Limits and position come first, because UpdateHandContainer rebuilds the seat and tiles get
    // their cells when they are placed.
    SetOutArea(i);
    const JsonObjectPtr player = (*players)[static_cast<size_t>(i)].Object();
    MahjongHandContainer* hand = Player(i);
    if (!hand) continue;
    hand->UpdateHandContainer(player, i, isReplay);
    // The marker goes to the seat whose entry has "lastDiscards", over the last tile of its
    // rebuilt area.
    if (player && player->Find("lastDiscards") && hand->GetOutArea()) hand->GetOutArea()->SetBuoy();
  }
}

void MahjongTableView::InitSeatIndex(int32_t mySeatIndex, int32_t myDirection) {
  PATCHABLE_VOID(InitSeatIndex, mySeatIndex, myDirection);
  // A quarter turn per direction step: 1 gives 90 degrees and 3 gives 270.
  if (GameObject* center = Center.Get()) center->SetLocalEulerAngles({0, 90.0f * static_cast<float>(myDirection), 0});
}

bool MahjongTableView::IsTakeOver() {
  PATCHABLE_STATIC(IsTakeOver);
  return BoardRead::IntOf(Store::Root()->GetObj(PlayerPath(0, "status.takenOver"))) == 1;
}

void MahjongTableView::SetBuoyPosition(Vector3 position) {
  PATCHABLE_VOID(SetBuoyPosition, position);
  GameObject* buoy = Buoy.Get();
  if (!buoy) return;
  buoy->SetActive(true);
  // An earlier tween left running would pull the marker away from its new place, 2.5 above the
  // tile.
  engine::Tweens::Kill(buoy);
  engine::Tweens::Move(buoy, position + Vector3{0, 2.5f, 0}, 0);
}

void MahjongTableView::HideBuoy() {
  PATCHABLE_VOID(HideBuoy);
  if (GameObject* buoy = Buoy.Get()) buoy->SetActive(false);
}

void MahjongTableView::ResetTable() {
  PATCHABLE_VOID(ResetTable);
  _isShowed = false;
  // The selected id outlives the table; a tile of the same id next round must be told.
  SelectCard::SetSelectCode(std::nullopt);
  if (GameObject* buoy = Buoy.Get()) {
    // The tween is stopped before the marker is put back, so that it cannot move it afterwards.
    engine::Tweens::Kill(buoy);
    buoy->SetLocalPosition({0, 2.5f, 0});
    buoy->SetActive(false);
  }
  SetMahjongsWallState(false);
  for (int32_t i = 0; i < kSeats; ++i) {
    if (MahjongHandContainer* p = Player(i)) p->ClearHandContainer();
    if (MahjongGrid* g = Grid(i)) g->ResetGrid();
  }
}

void MahjongTableView::Start() {
  PATCHABLE_VOID(Start);
  if (GameObject* buoy = Buoy.Get()) buoy->SetActive(false);
  // The wall is built but kept hidden; UpdateMahjongWall switches it on.
  InitMahjongGrids();
  SetMahjongsWallState(false);
}

}  // namespace qemo::mahjong
