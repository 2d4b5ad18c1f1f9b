// The advert SDK the client runs with where no device SDK is at hand: no advert plays, the
// outcome is the one it was made with. With Availability::None no advert is ever ready;
// otherwise every show answers that outcome in the main-thread runner's next pass (Loom),
// with a log line naming the placement.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/ads_sdk.h"

namespace qemo {

class LocalAdsSdk : public IAdsSdk {
 public:
  // What every show turns out to be; None: nothing is ever ready.
  enum class Availability : int32_t { None, Fail, Skip, Finish };
  // Their names on a command line.
  static constexpr std::array<std::pair<Availability, const char*>, 4> NAMES{{{Availability::None, "none"},
                                                                             {Availability::Fail, "fail"},
                                                                             {Availability::Skip, "skip"},
                                                                             {Availability::Finish, "finish"}}};
  static std::optional<Availability> AvailabilityByName(std::string_view name);

  explicit LocalAdsSdk(Availability availability = Availability::None);

  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady() override;
  void Show(const std::string& placementId, ShowAnswer answer) override;

  Availability Mode() const;
  // The game id of the last Initialize; empty before.
  std::string GameId() const;

 private:
  Availability _availability;
  std::string _gameId;
};

}  // namespace qemo
