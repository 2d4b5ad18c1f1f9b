/*
 * Plays a seat's hand gesture when a tile is discarded. The root store's dispatcher runs
 * OnOutCard, which starts ShowHand on this component and then holds the dispatcher for a short
 * lead. ShowHand asks ClipFor for a clip, moves the hand to the next discard cell and shows the
 * animation until the clip ends. The discard area must still be in its state before the new tile,
 * since both the clip and the cell are read from it.
 */
#include "mahjong/table/hands_on_out_card.h"

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "mahjong/rules/table_cards.h"
#include "store/store.h"

namespace qemo::mahjong {

namespace {

// Gives null for an index outside the list, so a scene with fewer entries than seats simply shows
// no hand there.
template <class T>
T* Entry(const std::vector<TableRef<T>>& list, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}

}  // namespace

#define PATCH_CLASS HandsOnOutCard

HandsOnOutCard::~HandsOnOutCard() = default;

void HandsOnOutCard::Bind(engine::ClassBinder<HandsOnOutCard>& c) {
  c.Field("Containers", &HandsOnOutCard::Containers)
      .Field("Hands", &HandsOnOutCard::Hands)
      .Field("AnimationsM", &HandsOnOutCard::AnimationsM)
      .Field("AnimationsF", &HandsOnOutCard::AnimationsF)
      .Field("Table", &HandsOnOutCard::Table)
      .Field("Speed", &HandsOnOutCard::Speed);
}

void HandsOnOutCard::Start() {
  PATCHABLE_VOID(Start);
  // With two players the containers of seats 0 and 2 are shifted sideways by 0.15 in opposite
  // directions.
  if (BoardInfo::MaxPlayerCount() == 2) {
    if (engine::GameObject* c = Entry(Containers, 0)) c->SetLocalPosition({0.15f, 0, 0});
    if (engine::GameObject* c = Entry(Containers, 2)) c->SetLocalPosition({-0.15f, 0, 0});
  }
  Speed = 2;
}

void HandsOnOutCard::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Before the director's discard handler, so the hand moves ahead of the tile.
  Store::Root()->RegisterRoutineCallback(
      this, BoardKeys::DISCARDED,
      [this](Store*, ObserverCallbackEventArgs& e) { return OnOutCard(e.Context.Object()); }, 1);
}

void HandsOnOutCard::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
  // Stops gestures still waiting for their clip to end.
  StopAllRoutines();
}

engine::Routine HandsOnOutCard::OnOutCard(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnOutCard, context);
  const int32_t index = BoardRead::Int(context, "index");
  Card card;
  const JsonArrayPtr cards = BoardRead::Array(context, "cards");
  if (TableCards::First(cards, TableCards::Where(BoardKeys::DISCARDED, "cards"), card)) {
    // Only a missing or empty list is reported here; a list whose first tile cannot be read gets
    // no warning from this branch.
    StartRoutine(ShowHand(index, card));
  } else if (!cards || cards->empty()) {
    engine::Log::Warning(std::string(BoardKeys::DISCARDED) + ": no tile in \"cards\" for the hands");
  }
  // The dispatcher runs this; only the wait follows, which needs nothing of this object.
  co_await engine::WaitSeconds(kLead);
}

std::string HandsOnOutCard::ClipFor(int32_t index, const Card& card) const {
  PATCHABLE(ClipFor, index, card);
  MahjongHandContainer* seat = Table ? Table->Player(index) : nullptr;
  MahjongOutArea* area = seat ? seat->GetOutArea() : nullptr;
  if (!area) return "";
  const bool male = BoardRead::IntOf(Store::Root()->GetObj(BoardTree::SeatPath(index) + ".sex")) == 1;
  const std::string prefix = male ? kMalePrefix : kFemalePrefix;
  // On the first floor the tile's id picks between two clips: id 12 gives 12 % 2 + 1 = 1, id 13
  // gives 2, so a male seat plays "M_ChuPai02". Higher floors use clip 1.
  return prefix + (area->IsFirstFloor() ? std::to_string(card.Id() % 2 + 1) : "1");
}

engine::Routine HandsOnOutCard::ShowHand(int32_t index, Card card) {
  PATCHABLE_ROUTINE(ShowHand, index, card);
  // Hosted by this component: it ends with it.
  const std::string clip = ClipFor(index, card);
  // A clip name proves that the table, the seat and its discard area exist, which is why the next
  // line follows them without checks.
  if (clip.empty()) co_return;
  MahjongOutArea* area = Table->Player(index)->GetOutArea();
  if (engine::GameObject* hand = Entry(Hands, index)) hand->SetLocalPosition(area->OffsetNext());
  const bool male = clip.rfind(kMalePrefix, 0) == 0;
  engine::Handle<engine::ClipPlayer> player = Entry(male ? AnimationsM : AnimationsF, index);
  if (!player) co_return;
  player->gameObject()->SetActive(true);
  player->SetSpeed(clip, Speed);
  player->Play(clip);
  // A clip of 1 second at speed 2 is over after 0.5 seconds; a speed of zero or less skips the
  // division and waits for nothing.
  co_await engine::WaitSeconds(Speed > 0 ? player->Length(clip) / Speed : 0);
  if (player) player->gameObject()->SetActive(false);
}

}  // namespace qemo::mahjong
