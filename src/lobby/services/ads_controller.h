// The advert service: shows a rewarded-video advert through the advert SDK when asked
// (CommandController::ADS_SHOW, {"identity", "placementId"?}: the server's "ads" command,
// the store-review open-window button) and reports the outcome to the store and to the
// lobby server. Several shows may overlap, each reporting with its own identity. Main
// thread only; the SDK answers there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/ads_sdk.h"
#include "store/store.h"

namespace qemo {

class AdsController : public SingletonStore<AdsController> {
 public:
  // Event {"identity", "result"}.
  static constexpr const char* SHOWED = "ads.showed";
  static constexpr const char* SHOWED_ROUTE = "lobby.ads.showed";
  // The placement shown when the request names none.
  static constexpr const char* DEFAULT_PLACEMENT = "rewardedVideo";
  // The result when no advert was ready; the SDK's outcomes are 0 to 2.
  static constexpr int32_t NOT_READY = 3;

  // Makes the SDK the service runs with; unset: LocalAdsSdk without adverts.
  static inline std::function<std::shared_ptr<IAdsSdk>()> MakeSdk;

  ~AdsController() override;

  // The advert account's game of this device's platform: the iPhone's on an iPhone, the
  // Android one everywhere else.
  static std::string GameId();

  void OnShow(Store* sender, ObserverCallbackEventArgs& e);
  // Raises SHOWED, then reports the result to the server; the answer's "cmds" run.
  void OnShowed(int32_t identity, int32_t result);

  IAdsSdk* Sdk() const;

 private:
  friend class SingletonStore<AdsController>;
  AdsController();

  std::shared_ptr<IAdsSdk> _sdk;
};

}  // namespace qemo
