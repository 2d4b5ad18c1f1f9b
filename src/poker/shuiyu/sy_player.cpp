/*
 * Lays out and opens one seat's cards. SpreadOut fixes the origin in the hand's local space and
 * fans the cards out from it; ShowPokers later starts a Reveal routine that waits for enough
 * cards, turns them and moves them relative to that same origin. SetGroupPoint shows the group
 * label and the result badge, and Clear takes everything off the table. A spread has to come
 * before a reveal, since Reveal uses the origin that SpreadOut stored.
 */
#include "poker/shuiyu/sy_player.h"

#include <string>
#include <utility>

#include "board/board_info.h"
#include "board/board_read.h"
#include "core/patch_slot.h"
#include "engine/render/transform_matrix.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"

#define PATCH_CLASS SyPlayer

namespace qemo::poker {

namespace {

// Accepts null, so callers can pass a label or badge that the scene left unset.
void ShowObject(engine::Component* component, bool shown) {
  if (component && component->gameObject()) component->gameObject()->SetActive(shown);
}

// A label text of the declaration's "info"; anything but text reads as empty.
std::string InfoText(const JsonArrayPtr& info, size_t index) {
  const JsonValue value = BoardRead::At(info, index);
  const std::string* text = value.String();
  return text ? *text : std::string();
}

}  // namespace

void SyPlayer::Bind(engine::ClassBinder<SyPlayer>& c) {
  c.Field("Offset_X", &SyPlayer::Offset_X)
      .Field("SpreadOutDuration", &SyPlayer::SpreadOutDuration)
      .Field("CardType", &SyPlayer::CardType)
      .Field("Result", &SyPlayer::Result)
      .Field("IsMe", &SyPlayer::IsMe);
}

void SyPlayer::SpreadOut(engine::Vector3 worldPosition) {
  PATCHABLE_VOID(SpreadOut, worldPosition);
  SpreadOut(worldPosition, SpreadOutDuration);
}

void SyPlayer::SpreadOut(engine::Vector3 worldPosition, float duration) {
  // The "/2" in the patch name tells this overload from the one with a single argument.
  PATCHABLE_VOID(SpreadOut/2, worldPosition, duration);
  // The fourth component is 1 because this is a point: the hand's translation has to count, not
  // just its rotation and scale.
  const glm::vec4 local = engine::WorldToLocalMatrix(*gameObject()) * glm::vec4(engine::ToGlm(worldPosition), 1);
  _originPoint = {local.x, local.y, local.z};
  for (size_t i = 0; i < Pokers.size(); ++i) {
    PokerView* card = Pokers[i].Get();
    if (!card) continue;
    engine::GameObject* object = card->gameObject();
    // All cards start on the same spot, so the target is counted from there: with Offset_X 30,
    // card 2 ends 60 to the right of the origin.
    object->SetWorldPosition(worldPosition);
    // Added after any flight of the card, so the tween step applies it after the flight.
    engine::Tweens::LocalMoveX(object, object->LocalPosition().x + static_cast<float>(i) * Offset_X, duration);
  }
}

void SyPlayer::ShowPokers(const JsonArrayPtr& ids) {
  PATCHABLE_VOID(ShowPokers, ids);
  if (IsDestroyed()) return;
  std::vector<int32_t> list;
  if (ids) {
    for (const JsonValue& id : *ids) {
      if (!id.IsNumber()) {
        engine::Log::Warning(gameObject()->Path() + ": cards[" + std::to_string(list.size()) + "] " + WriteJson(id) +
                             " is no card id; that card is shown face down");
      }
      // Every entry is pushed, even one that is no number, so positions in the list keep matching
      // positions in the hand.
      list.push_back(BoardRead::IntOf(id));
    }
  }
  // Drops the handles of finished reveals, so the list does not grow with every round.
  std::erase_if(_reveals, [](const engine::RoutineHandle& r) { return r.Done(); });
  _reveals.push_back(StartRoutine(Reveal(std::move(list))));
}

float SyPlayer::RevealSlot(size_t index) {
  PATCHABLE_STATIC(RevealSlot, index);
  // Two pairs: a fifth of a card's gap closer within each pair, 1.4 gaps between them.
  if (index == 1) return 0.8f;
  // With Offset_X 30 the four cards stand at 0, 24, 66 and 90: gaps of 24, 42 and 24.
  if (index == 2) return 2.2f;
  return static_cast<float>(index);
}

// The ids are taken by value because the routine goes on after ShowPokers has returned.
engine::Routine SyPlayer::Reveal(std::vector<int32_t> ids) {
  PATCHABLE_ROUTINE(Reveal, ids);
  // Hosted by the hand: it stops when the hand is destroyed or becomes inactive.
  while (Pokers.size() < ids.size()) co_await engine::NextFrame();
  // The hand now has at least as many cards as ids, and the loop never waits, so Pokers[i] stays
  // in range.
  for (size_t i = 0; i < ids.size(); ++i) {
    PokerView* card = Pokers[i].Get();
    if (!card) continue;
    if (ids[i] == 0) {
      card->SwitchState(PokerView::State::Back);
      continue;
    }
    // The id is set before the turn, since the flip takes the face of the id the card has at its
    // midpoint.
    card->SetPokerView(ids[i]);
    card->SwitchState(PokerView::State::Front);
    engine::Tweens::LocalMoveX(card->gameObject(), _originPoint.x + RevealSlot(i) * Offset_X, REVEAL_MOVE_SECONDS);
  }
}

void SyPlayer::SetGroupPoint(const JsonArrayPtr& info, SyResultType type, bool isBanker) {
  PATCHABLE_VOID(SetGroupPoint, info, type, isBanker);
  if (IsDestroyed() || Pokers.empty()) return;
  // Starts from everything hidden, so a label or badge from an earlier call cannot stay up beside
  // the new one.
  HideGroupPoint();
  if (info && !info->empty()) {
    const size_t which = type == SyResultType::Lose ? 1 : 0;
    engine::Label* label = which < CardType.size() ? CardType[which].target.Get() : nullptr;
    if (label) {
      label->SetText(info->size() == 2 ? InfoText(info, 0) + LABEL_GAP + InfoText(info, 1) : InfoText(info, 0));
      ShowObject(label, true);
    }
  }
  engine::Sprite* badge = Result.Get();
  if (!badge) return;
  // The badge was hidden above; in the playing state and for the banker it stays hidden, though
  // its sprite is still set below.
  if (BoardInfo::PlayingState() != BoardInfo::PLAYING_STATE && !isBanker) ShowObject(badge, true);
  switch (type) {
    case SyResultType::GiveUp: ShowObject(badge, false); break;
    case SyResultType::Lose: badge->SetSpriteName(LOSE_SPRITE); break;
    case SyResultType::Draw: badge->SetSpriteName(DRAW_SPRITE); break;
    case SyResultType::Win: badge->SetSpriteName(WIN_SPRITE); break;
  }
  // Comes after the sprite name, because the size is taken from the sprite now in use.
  badge->MakePixelPerfect();
  engine::GameObject* object = badge->gameObject();
  // A badge left hidden, as for GiveUp, gets no pop.
  if (!object->ActiveSelf()) return;
  object->SetLocalScale({BADGE_POP_SCALE, BADGE_POP_SCALE, BADGE_POP_SCALE});
  engine::Tweens::Scale(object, {1, 1, 1}, BADGE_POP_SECONDS)->SetEase(engine::Ease::OutBounce);
}

void SyPlayer::HideGroupPoint() {
  PATCHABLE_VOID(HideGroupPoint);
  for (const auto& entry : CardType) ShowObject(entry.target.Get(), false);
  ShowObject(Result.Get(), false);
}

void SyPlayer::Clear() {
  PATCHABLE_VOID(Clear);
  if (engine::Runtime* runtime = engine::Runtime::Current()) {
    for (const auto& card : Pokers) {
      if (card) runtime->Destroy(card->gameObject());
    }
  }
  Pokers.clear();
  HideGroupPoint();
}

void SyPlayer::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  HideGroupPoint();
}

void SyPlayer::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // A reveal still waiting for cards would otherwise outlive the hand's active time.
  for (const engine::RoutineHandle& reveal : _reveals) StopRoutine(reveal);
  _reveals.clear();
}

}  // namespace qemo::poker
