// The coin flights at the end of a Shui Yu round: on "SySendCoins" coins fly from every
// losing seat to the banker, a second later from the banker to every winning seat, a second
// later "SySendCoinsFinished", and two seconds after that "SyShowTime" and "SyShowResultEnd".
// A list that is empty costs no time. Each flight is a burst of a coin particle system
// steered by a pooled particle target; a target is free again once its coins have stopped.
// Targets and systems are children of this object and stay for reuse. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/runtime/routine.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/windows/particles/particle_target.h"

namespace qemo::poker {

class UIGoldenCoinController : public UIStoreComponent {
 public:
  static constexpr const char* COIN_SOUND = "Minus_Fraction";
  static constexpr double FLIGHT_STEP_SECONDS = 1.0;
  static constexpr double FINISHED_WAIT_SECONDS = 2.0;
  static constexpr float COIN_Z = -1;

  static void Bind(engine::ClassBinder<UIGoldenCoinController>& c);

  engine::Handle<engine::ParticleSystem> GoldenCoinTemplate;
  engine::Handle<ParticleTarget> PTTemplate;
  // One per seat, seat 0 being the viewing player.
  std::vector<engine::ReferenceEntry<engine::GameObject>> TargetPositions;

  // The settlement: {"winners": [seat], "losers": [seat], "bankerIndex": seat}.
  engine::Routine OnSendCoins(JsonObjectPtr context);
  // One burst of coins from one seat to another; hosted by this component.
  engine::Routine SendCoins(int32_t senderIndex, int32_t receiverIndex);
  // A free target of the pool, else a new one; null without a template.
  ParticleTarget* GetParticleTarget();
  // The target's coin system, made from the template on first use.
  engine::ParticleSystem* GetCoin(ParticleTarget* target);
  size_t PoolSize() const { return _psList.size(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The seat's position object, null for an index without one.
  engine::GameObject* PositionOf(int32_t seat) const;
  // Starts the flights of one step; false when the list is empty.
  bool Fly(const JsonArrayPtr& seats, int32_t banker, bool toBanker);

  std::vector<engine::Handle<ParticleTarget>> _psList;
};

}  // namespace qemo::poker
