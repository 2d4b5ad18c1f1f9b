// The redemption service: sends a redemption code with the answer to a captcha and tells
// whether the server took it. Rewards and reasons reach the player through the answer's
// commands only. The code is a bearer secret: the transport masks it in its log lines.
// Main thread only.
#pragma once

#include "store/store.h"

namespace qemo {

class RedemptionController : public SingletonStore<RedemptionController> {
 public:
  // API key: {"identity"?, "redemptionCode", "captchaId", "captchaAnswer"}.
  static constexpr const char* REDEEM = "redemption.redeem";
  // Event on every answer: {"identity" (0 when the context had none), "successful"}.
  static constexpr const char* REDEEMED = "redemption.redeemed";
  static constexpr const char* REDEEM_ROUTE = "lobby.redemption.redeem";

  ~RedemptionController() override;

  void OnRedeem(Store* sender, ObserverCallbackEventArgs& e);

 private:
  friend class SingletonStore<RedemptionController>;
  RedemptionController();
};

}  // namespace qemo
