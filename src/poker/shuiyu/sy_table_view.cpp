/*
 * Places card objects on the table and keeps them in the seats' SyPlayer hands. SendPoker,
 * OpenCard and UpdateTableView skip seats that are not playing, then work on the hand of the seat.
 * A timed deal goes through SendPoker, which starts overlapping 2D routines or awaits 3D ones in
 * turn; a rebuild goes through UpdateTableView and puts cards straight on the seat's point.
 * Running 2D deals are kept in _deals so that disabling the component can stop them.
 */
#include "poker/shuiyu/sy_table_view.h"

#include <algorithm>

#include "board/board_info.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "poker/shuiyu/poker_creater.h"
#include "poker/shuiyu/sy_game_info.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS SyTableView

namespace qemo::poker {

namespace {

// Without a deck point the cards start from a default-constructed vector, and the deal still runs.
engine::Vector3 WorldOf(const engine::Handle<engine::GameObject>& point) {
  return point ? point->WorldPosition() : engine::Vector3{};
}

}  // namespace

void SyTableView::Bind(engine::ClassBinder<SyTableView>& c) {
  c.Field("CreatePoints", &SyTableView::CreatePoints)
      .Field("PokerTargetPoints", &SyTableView::PokerTargetPoints)
      .Field("Players", &SyTableView::Players)
      .Field("PokerTemplate2D", &SyTableView::PokerTemplate2D)
      .Field("Use3D", &SyTableView::Use3D);
}

// Both OpenCard overloads rely on a true result: they then dereference HandOf(seat) without a null
// check, and the first also indexes the players array.
bool SyTableView::IsPlaying(const JsonArrayPtr& players, int32_t seat) const {
  PATCHABLE(IsPlaying, players, seat);
  // A seat the layout has no hand or point for is not dealt to, whatever the board holds.
  if (!HandOf(seat) || !TargetOf(seat)) return false;
  // The sign is tested before the cast, which would turn -1 into a huge index. With 4 entries seat
  // 3 passes and seat 4 does not.
  if (!players || seat < 0 || static_cast<size_t>(seat) >= players->size()) return false;
  JsonObjectPtr entry = (*players)[static_cast<size_t>(seat)].Object();
  return BoardRead::Int(entry, "uid") > 0 && BoardRead::Int(BoardRead::Object(entry, "status"), "role") == 0;
}

SyPlayer* SyTableView::HandOf(int32_t seat) const {
  PATCHABLE(HandOf, seat);
  return seat >= 0 && static_cast<size_t>(seat) < Players.size() ? Players[static_cast<size_t>(seat)].target.Get()
                                                                 : nullptr;
}

engine::GameObject* SyTableView::TargetOf(int32_t seat) const {
  PATCHABLE(TargetOf, seat);
  return seat >= 0 && static_cast<size_t>(seat) < PokerTargetPoints.size()
             ? PokerTargetPoints[static_cast<size_t>(seat)].target.Get()
             : nullptr;
}

PokerView* SyTableView::AddCard2D(SyPlayer* hand) {
  PATCHABLE(AddCard2D, hand);
  PokerView* original = PokerTemplate2D.Get();
  if (!original) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*original->gameObject(), hand->gameObject());
  PokerView* card = copy ? copy->GetComponent<PokerView>() : nullptr;
  if (!card) return nullptr;
  // The template rests hidden in the scene; its copies are seen.
  copy->SetActive(true);
  copy->SetWorldPosition(WorldOf(CreatePoints));
  card->SetPokerView(0, PokerView::State::Back);
  // The depth is the hand's size before this card is appended: the first card gets 0, the fourth
  // 3.
  card->SetDepth(static_cast<int32_t>(hand->Pokers.size()));
  hand->Pokers.emplace_back(card);
  return card;
}

// Since a 3D deal is awaited inside the loop, the layout may be destroyed between two seats; self
// is tested before each seat for that reason.
engine::Routine SyTableView::SendPoker(int32_t eachCount, int32_t startIndex) {
  PATCHABLE_ROUTINE(SendPoker, eachCount, startIndex);
  engine::Handle<SyTableView> self(this);
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  if (startIndex < 0) startIndex = 0;
  const auto seats = static_cast<int32_t>(Players.size());
  int32_t started = 0;
  for (int32_t i = 0; i < seats; ++i) {
    if (!self) break;
    int32_t seat = startIndex + i;
    // Wraps past the last seat: with 4 seats and startIndex 2 the order is 2, 3, 0, 1. A single
    // subtraction is enough while startIndex is not above the number of seats.
    if (seat >= seats) seat -= seats;
    if (!self->IsPlaying(players, seat)) continue;
    if (self->Use3D) {
      co_await self->SendPoker3D(seat, eachCount);
    } else {
      // The delay grows with the seats started, not with the seat index, so an empty chair leaves
      // no pause: if only seats 0 and 2 play, they begin at 0 and 0.25 s.
      self->_deals.push_back(self->StartRoutine(self->SendPoker2D(seat, eachCount, started * SEAT_DEAL_SECONDS)));
      ++started;
    }
  }
  // Drops the deals that have ended so the list does not grow from round to round. Those still
  // running stay, because OnDisable needs their handles.
  if (self) std::erase_if(self->_deals, [](const engine::RoutineHandle& r) { return r.Done(); });
  // Three 2D seats with 4 cards wait 2 × 0.25 + 0.4 + 1.0 = 1.9 s; the last card leaves at 0.8 s
  // and lands at 1.3 s. In 3D started stays 0, so the first term is -0.25 and 4 cards give 1.15 s.
  // The sum uses no member of the layout, which may be gone by now.
  co_await engine::WaitSeconds((started - 1) * SEAT_DEAL_SECONDS + eachCount * CARD_DEAL_SECONDS +
                               DEAL_CLOSING_SECONDS);
}

engine::Routine SyTableView::SendPoker2D(int32_t seat, int32_t eachCount, double delay) {
  PATCHABLE_ROUTINE(SendPoker2D, seat, eachCount, delay);
  // Hosted by the layout: it stops when the layout is destroyed or becomes inactive.
  if (delay > 0) co_await engine::WaitSeconds(delay);
  // Hand and point are looked up after the delay, so the deal works with what the seat has when
  // its turn comes.
  SyPlayer* hand = HandOf(seat);
  engine::Handle<engine::GameObject> target(TargetOf(seat));
  if (!hand || !target) co_return;
  // Clearing waits for this seat's turn, so cards left from before stay visible until its own deal
  // begins.
  hand->Clear();
  engine::AudioMixer::Play(SEND_CARD_SOUND, 1);
  engine::Handle<SyPlayer> spread(hand);
  for (int32_t j = 0; j < eachCount; ++j) {
    if (!spread || !target) co_return;
    PokerView* card = AddCard2D(spread.Get());
    if (card) {
      engine::TweenPtr flight = engine::Tweens::Move(card->gameObject(), target->WorldPosition(), FLIGHT_SECONDS);
      if (j == eachCount - 1) {
        // The spread hangs on the last flight because the earlier cards have landed by then: 4
        // cards leave at 0, 0.1, 0.2 and 0.3 s, and the last lands at 0.8 s. The routine itself
        // ends at about 0.4 s, so the callback keeps its own copies of the handles.
        flight->OnComplete([spread, target] {
          if (spread && target) spread->SpreadOut(target->WorldPosition());
        });
      }
    }
    co_await engine::WaitSeconds(CARD_DEAL_SECONDS);
  }
}

engine::Routine SyTableView::SendPoker3D(int32_t seat, int32_t eachCount) {
  PATCHABLE_ROUTINE(SendPoker3D, seat, eachCount);
  // What is needed from the layout is read before the first wait; later steps use only these
  // handles, the deck position and the parameters.
  engine::Handle<SyPlayer> hand(HandOf(seat));
  engine::Handle<engine::GameObject> target(TargetOf(seat));
  const engine::Vector3 deck = WorldOf(CreatePoints);
  for (int32_t j = 0; j < eachCount; ++j) {
    if (!hand || !target) co_return;
    // A card the factory cannot make is left out; the deal keeps its time.
    engine::Handle<PokerView> card(PokerCreater::CreatePokerView(0, hand->gameObject(), PokerView::State::Back, ""));
    if (card) {
      card->gameObject()->SetWorldPosition(deck);
      hand->Pokers.push_back(card);
    }
    co_await engine::WaitSeconds(CARD_DEAL_SECONDS);
    // The card rests at the deck for 0.1 s before it flies. Card and point may be destroyed in
    // that time, so both are tested again.
    if (card && target) engine::Tweens::Move(card->gameObject(), target->WorldPosition(), FLIGHT_SECONDS);
  }
  if (!hand || !target) co_return;
  // The last card is still flying: the spread is applied after its flight in each frame.
  hand->SpreadOut(target->WorldPosition());
  Store::Root()->Do(SyTableKeys::SY_DEAL_CARD_FINISHED);
}

void SyTableView::OpenCard(int32_t seat, const JsonObjectPtr& declaration, SyPlayer::SyResultType type) {
  PATCHABLE_VOID(OpenCard, seat, declaration, type);
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  const JsonArrayPtr ids = BoardRead::Array(declaration, "cards");
  const JsonArrayPtr info = BoardRead::Array(declaration, "info");
  // This also covers a missing players array, which the banker lookup below indexes directly.
  if (!IsPlaying(players, seat)) return;
  SyPlayer* hand = HandOf(seat);
  if (ids && !ids->empty()) {
    // Must be read before ShowPokers, which changes the faces this test looks at.
    const bool faceDown = std::any_of(hand->Pokers.begin(), hand->Pokers.end(), [](const auto& card) {
      return card && card->CurrentViewState == PokerView::State::Back;
    });
    // Switching between groups already face up is silent.
    if (faceDown) engine::AudioMixer::Play(FLIP_CARD_SOUND, 1);
  }
  hand->ShowPokers(ids);
  hand->SetGroupPoint(info, type, BoardRead::Bool((*players)[static_cast<size_t>(seat)].Object(), "isBanker"));
}

void SyTableView::OpenCard(int32_t seat, const JsonArrayPtr& ids) {
  PATCHABLE_VOID(OpenCard/ids, seat, ids);
  if (!IsPlaying(Store::Root()->GetArray(StorePath::BOARD_PLAYERS), seat)) return;
  HandOf(seat)->ShowPokers(ids);
}

void SyTableView::UpdateTableView(const JsonObjectPtr& board) {
  PATCHABLE_VOID(UpdateTableView, board);
  // Which seats play is decided from the given board, but UpdateCards reads the melds from the
  // root store, so both have to describe the same table.
  const JsonArrayPtr players = BoardRead::Array(board, "players");
  for (int32_t seat = 0, n = static_cast<int32_t>(Players.size()); seat < n; ++seat) {
    if (IsDestroyed() || Use3D) return;
    if (IsPlaying(players, seat)) UpdateCards(seat, REBUILT_CARDS);
  }
}

// Adds count cards to what the hand already holds and does not clear it, so a caller that wants
// exactly count cards must start from an empty hand.
void SyTableView::UpdateCards(int32_t seat, int32_t count) {
  PATCHABLE_VOID(UpdateCards, seat, count);
  SyPlayer* hand = HandOf(seat);
  engine::GameObject* target = TargetOf(seat);
  if (!hand || !target) return;
  for (int32_t i = 0; i < count; ++i) {
    if (PokerView* card = AddCard2D(hand)) card->gameObject()->SetWorldPosition(target->WorldPosition());
  }
  hand->SpreadOut(target->WorldPosition(), 0);
  // State 31 goes on in every mode, and DAHUA_MODE goes on in every state. In any other
  // combination the cards stay face down.
  if (BoardInfo::PlayingState() != CALLS_STATE && SyGameInfo::SyMode() != SyGameInfo::DAHUA_MODE) return;
  const JsonObjectPtr entry = Store::Root()->GetObject(BoardTree::SeatPath(seat));
  const JsonArrayPtr melds = BoardRead::Array(entry, "melds");
  if (!melds || melds->empty()) return;
  const JsonObjectPtr first = (*melds)[0].Object();
  hand->ShowPokers(BoardRead::Array(first, "cards"));
  hand->SetGroupPoint(BoardRead::Array(first, "info"), SyPlayer::SyResultType::GiveUp,
                      BoardRead::Bool(entry, "isBanker"));
}

// Empties the hands without stopping deals; a 2D deal still running goes on adding its cards.
void SyTableView::ResetTable() {
  PATCHABLE_VOID(ResetTable);
  for (const auto& entry : Players) {
    if (SyPlayer* hand = entry.target.Get()) hand->Clear();
  }
}

// A 3D deal is not in the list: it runs inside SendPoker and belongs to whoever runs that routine.
void SyTableView::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  for (const engine::RoutineHandle& deal : _deals) StopRoutine(deal);
  _deals.clear();
}

}  // namespace qemo::poker
