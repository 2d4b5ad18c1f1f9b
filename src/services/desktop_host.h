// The native host of a desktop run: the channel and application identifier come from its
// settings and reachability from the system's network interfaces. A desktop has no WeChat:
// its authorisation answers, in the next frame, as a phone without it does; shares answer
// with the settings' share code when one is given. Payments answer as its wallet says
// (DesktopPay); the payment data are never logged. Its location is the fix of its
// settings, delivered once when updates start; without one it answers as a phone whose
// location is off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "services/native_host.h"

namespace qemo {

// What the desktop's wallet does with a payment: none (-100, no payment app, as before),
// approve (confirms the order to its notice address as the provider would, then 0 when
// that address answers 200, else -4), cancel (-2) or fail (-4); the last two send nothing.
enum class DesktopPay : int32_t { None = 0, Approve = 1, Cancel = 2, Fail = 3 };

struct DesktopHostSettings {
  std::string ApplicationIdentifier = "com.qemo.client";
  std::string Channel = "desktop";
  // The fix delivered when location updates start (its members as a phone reports them:
  // "latitude", "longitude", "city", "street", ...); none: location unavailable.
  JsonObjectPtr Location{};
  // The native code every share answers with (0 shared, -2 cancelled); none: a desktop
  // without WeChat.
  std::optional<int32_t> ShareCode;
  DesktopPay Pay = DesktopPay::None;
};

class DesktopHost : public INativeHost {
 public:
  explicit DesktopHost(DesktopHostSettings settings);
  DesktopHost();

  std::string ClassName() const override;
  JsonValue Call(std::string_view method, const std::vector<JsonValue>& arguments) override;

  // A network interface other than loopback is up and has an address.
  static bool NetworkReachable();
  // True for "http://127.0.0.1" alone or followed by ":" and a port and/or a path: the only
  // notice address an approving wallet posts to.
  static bool IsLocalNoticeAddress(const std::string& url);
  // The member by name ("none", "approve", "cancel", "fail"); none for another text.
  static std::optional<DesktopPay> PayByName(std::string_view name);

 private:
  // Sends the message to the scene object "Bridge" in the next frame.
  static void Answer(std::string message, JsonObjectPtr argument);
  // The wallet's answer to a payment of those data (the "pay" command's JSON text).
  void Pay(const std::string& data);
  // Approving: {"orderId", "sign"} posted to the data's "notifyUrl" off the main thread.
  static void ConfirmOrder(const std::string& data);

  DesktopHostSettings settings_;
};

}  // namespace qemo
