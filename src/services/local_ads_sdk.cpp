/*
 * Turns the availability given at construction into advert results: IsReady tests it, and Show
 * maps it to an outcome and queues the answer through Loom. Initialize only records the game id,
 * which neither of them reads, so no call order is enforced.
 */
#include "services/local_ads_sdk.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/loom.h"

#define PATCH_CLASS LocalAdsSdk

namespace qemo {

std::optional<LocalAdsSdk::Availability> LocalAdsSdk::AvailabilityByName(std::string_view name) {
  PATCHABLE_STATIC(AvailabilityByName, name);
  // Exact match, case included: "skip" gives Skip, "Skip" gives nullopt.
  for (const auto& [availability, text] : NAMES) {
    if (name == text) return availability;
  }
  return std::nullopt;
}

LocalAdsSdk::LocalAdsSdk(Availability availability) : _availability(availability) {
  PATCHABLE_VOID(LocalAdsSdk, availability);
}

LocalAdsSdk::Availability LocalAdsSdk::Mode() const {
  PATCHABLE(Mode);
  return _availability;
}

std::string LocalAdsSdk::GameId() const {
  PATCHABLE(GameId);
  return _gameId;
}

void LocalAdsSdk::Initialize(const std::string& gameId, bool testMode) {
  PATCHABLE_VOID(Initialize, gameId, testMode);
  _gameId = gameId;
}

bool LocalAdsSdk::IsReady() {
  PATCHABLE(IsReady);
  return _availability != Availability::None;
}

void LocalAdsSdk::Show(const std::string& placementId, ShowAnswer answer) {
  PATCHABLE_VOID(Show, placementId, answer);
  // Fail and None both end as Failed, so Show also answers when IsReady is false.
  const Outcome outcome = _availability == Availability::Finish ? Outcome::Finished
                          : _availability == Availability::Skip ? Outcome::Skipped
                                                                : Outcome::Failed;
  engine::Log::Info("LocalAdsSdk: showing \"" + placementId + "\": " + std::to_string(static_cast<int32_t>(outcome)));
  if (!answer) return;
  // Queued, so Show returns before the answer runs. The outcome is captured by value and the task
  // does not need this object.
  Loom::InvokeOnMainThread([answer = std::move(answer), outcome] { answer(outcome); }, 0);
}

}  // namespace qemo
