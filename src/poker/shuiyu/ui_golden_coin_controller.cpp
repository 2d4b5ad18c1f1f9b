/*
 * Plays a round's settlement as two waves of coin bursts and then raises the events that close it.
 * The SySendCoins callback runs OnSendCoins, which starts a SendCoins routine per listed seat and
 * waits fixed times, not for the bursts to end. The bursts share the pool _psList: a target is
 * marked in use until its coins stop, so bursts that overlap take different targets.
 */
#include "poker/shuiyu/ui_golden_coin_controller.h"

#include "board/board_read.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/routine_patch.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"

#define PATCH_CLASS UIGoldenCoinController

namespace qemo::poker {

using engine::Handle;

void UIGoldenCoinController::Bind(engine::ClassBinder<UIGoldenCoinController>& c) {
  c.Field("GoldenCoinTemplate", &UIGoldenCoinController::GoldenCoinTemplate)
      .Field("PTTemplate", &UIGoldenCoinController::PTTemplate)
      .Field("TargetPositions", &UIGoldenCoinController::TargetPositions);
}

void UIGoldenCoinController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The routine is handed back to the store, which runs it; the flights it starts are hosted by
  // this component instead.
  Store::Root()->RegisterRoutineCallback(this, SyTableKeys::SY_SEND_COINS, [this](Store*, ObserverCallbackEventArgs& e) {
    return OnSendCoins(e.Context.Object());
  });
}

void UIGoldenCoinController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  Store::Root()->Unregister(this);
}

engine::GameObject* UIGoldenCoinController::PositionOf(int32_t seat) const {
  PATCHABLE(PositionOf, seat);
  if (seat < 0 || static_cast<size_t>(seat) >= TargetPositions.size()) return nullptr;
  return TargetPositions[static_cast<size_t>(seat)].target.Get();
}

bool UIGoldenCoinController::Fly(const JsonArrayPtr& seats, int32_t banker, bool toBanker) {
  PATCHABLE(Fly, seats, banker, toBanker);
  if (!seats || seats->empty()) return false;
  for (const JsonValue& value : *seats) {
    const int32_t seat = BoardRead::IntOf(value);
    // A destroyed or inactive component cannot host a flight, so the seat is skipped. The result
    // is still true, and the caller keeps its wait.
    if (IsDestroyed() || !IsActiveAndEnabled()) continue;
    StartRoutine(toBanker ? SendCoins(seat, banker) : SendCoins(banker, seat));
  }
  return true;
}

engine::Routine UIGoldenCoinController::OnSendCoins(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnSendCoins, context);
  if (!context) co_return;
  // Run by the store's dispatch: after a wait the controller is reached by handle only.
  Handle<UIGoldenCoinController> self(this);
  const int32_t banker = BoardRead::Int(context, "bankerIndex");
  // Losers pay first and at the same time: with losers [1, 3] and banker 2, flights 1 to 2 and 3
  // to 2 start together.
  if (Fly(BoardRead::Array(context, "losers"), banker, true)) co_await engine::WaitSeconds(FLIGHT_STEP_SECONDS);
  // If the controller is gone after the first wait, the winners' wave and its second are skipped,
  // but the closing events below are still raised.
  if (self && self->Fly(BoardRead::Array(context, "winners"), banker, false)) {
    co_await engine::WaitSeconds(FLIGHT_STEP_SECONDS);
  }
  // With both lists filled this comes 2 s after the start and the last two events at 4 s; with
  // both empty, at once and at 2 s.
  Store::Root()->Do(SyTableKeys::SY_SEND_COINS_FINISHED);
  co_await engine::WaitSeconds(FINISHED_WAIT_SECONDS);
  Store::Root()->Do(SyTableKeys::SY_SHOW_TIME);
  Store::Root()->Do(SyTableKeys::SY_SHOW_RESULT_END);
}

// The target is returned unmarked. The caller must set IsUsing before it waits, or the next
// request could get the same target. The pool grows only when no target in it is free.
ParticleTarget* UIGoldenCoinController::GetParticleTarget() {
  PATCHABLE(GetParticleTarget);
  for (const Handle<ParticleTarget>& target : _psList) {
    if (target && !target->IsUsing) return target.Get();
  }
  ParticleTarget* original = PTTemplate.Get();
  if (!original) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*original->gameObject(), gameObject());
  ParticleTarget* target = copy ? copy->GetComponent<ParticleTarget>() : nullptr;
  if (!target) return nullptr;
  copy->SetActive(true);
  _psList.emplace_back(target);
  return target;
}

engine::ParticleSystem* UIGoldenCoinController::GetCoin(ParticleTarget* target) {
  PATCHABLE(GetCoin, target);
  if (!target) return nullptr;
  // A system stays with its target, so a reused target brings back the coins it had before.
  if (engine::ParticleSystem* coin = target->ps.Get()) return coin;
  engine::ParticleSystem* original = GoldenCoinTemplate.Get();
  if (!original) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*original->gameObject(), gameObject());
  engine::ParticleSystem* coin = copy ? copy->GetComponent<engine::ParticleSystem>() : nullptr;
  if (!coin) return nullptr;
  copy->SetActive(true);
  target->ps = coin;
  return coin;
}

engine::Routine UIGoldenCoinController::SendCoins(int32_t senderIndex, int32_t receiverIndex) {
  PATCHABLE_ROUTINE(SendCoins, senderIndex, receiverIndex);
  // Hosted by this component: it ends with it, so `this` stays valid throughout.
  engine::GameObject* from = PositionOf(senderIndex);
  engine::GameObject* to = PositionOf(receiverIndex);
  if (!from || !to) co_return;
  ParticleTarget* target = GetParticleTarget();
  // GetCoin accepts null, so one test below covers a failure of either. The target is not marked
  // yet and stays free for the next flight.
  engine::ParticleSystem* coin = GetCoin(target);
  if (!target || !coin) co_return;
  // The target can be destroyed while frames pass, so the loop and the release go through this
  // handle.
  Handle<ParticleTarget> held(target);
  target->IsUsing = true;
  const engine::Vector3 start = from->WorldPosition();
  const engine::Vector3 end = to->WorldPosition();
  // Both ends keep their x and y but take COIN_Z, so the flight stays in one plane whatever the
  // depth of the seats.
  coin->gameObject()->SetWorldPosition({start.x, start.y, COIN_Z});
  target->gameObject()->SetWorldPosition({end.x, end.y, COIN_Z});
  coin->Simulate(0, true, true);
  coin->Play(true);
  engine::AudioMixer::Play(COIN_SOUND, 1);
  while (held && held->IsPlaying()) co_await engine::NextFrame();
  if (held) held->IsUsing = false;
}

}  // namespace qemo::poker
