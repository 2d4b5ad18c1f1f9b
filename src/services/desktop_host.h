// The native host of a desktop run: the channel and application identifier come from its
// settings and reachability from the system's network interfaces. A desktop has no WeChat
// or payment: those calls answer, in the next frame, as a phone without them does; shares
// answer with the settings' share code when one is given. Its location is the fix of its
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

struct DesktopHostSettings {
  std::string ApplicationIdentifier = "com.qemo.client";
  std::string Channel = "desktop";
  // The fix delivered when location updates start (its members as a phone reports them:
  // "latitude", "longitude", "city", "street", ...); none: location unavailable.
  JsonObjectPtr Location{};
  // The native code every share answers with (0 shared, -2 cancelled); none: a desktop
  // without WeChat.
  std::optional<int32_t> ShareCode;
};

class DesktopHost : public INativeHost {
 public:
  explicit DesktopHost(DesktopHostSettings settings);
  DesktopHost();

  std::string ClassName() const override;
  JsonValue Call(std::string_view method, const std::vector<JsonValue>& arguments) override;

  // A network interface other than loopback is up and has an address.
  static bool NetworkReachable();

 private:
  // Sends the message to the scene object "Bridge" in the next frame.
  static void Answer(std::string message, JsonObjectPtr argument);

  DesktopHostSettings settings_;
};

}  // namespace qemo
