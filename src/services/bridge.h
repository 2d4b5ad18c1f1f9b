// The client's one door to the services of the phone's native application: WeChat
// authorisation, sharing, payment, location fixes, the distribution channel, network
// reachability, forced quit, native log messages and taps on links that open the app.
// Outgoing calls go to the native host by method name; the host answers by sending
// messages with one text argument to this object, named "Bridge". Authorisation, sharing
// and payment each keep one pending callback, completed with an Operation whose Result
// is a text or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/operation.h"
#include "engine/resources/texture.h"
#include "engine/runtime/class_registry.h"
#include "services/native_host.h"
#include "store/undead_behaviour.h"

namespace qemo::engine {
class Camera;
}

namespace qemo {

class Bridge : public UndeadBehaviour<Bridge> {
 public:
  using Callback = OperationCallback;

  static constexpr int32_t MAX_IMAGE_HEIGHT_FOR_SHARE = 720;
  static constexpr const char* WECHAT_REFUSED = "拒绝。";
  static constexpr const char* WECHAT_NOT_INSTALLED = "没有安装微信。";
  static constexpr const char* APP_NOT_INSTALLED = "没有安装App。";

  // Where the bridge's object gets its host when it is made; an empty factory restores
  // the default, the desktop host.
  static void UseHostFactory(NativeHostFactory factory);
  static void Bind(engine::ClassBinder<Bridge>& c);

  // ---- Calls to the host.
  std::string GetChannel();
  void ForceQuit();
  // One short vibration of the device.
  void Vibrate();
  // Ignored, its callback never called, while an authorisation is pending.
  void AuthorizeWechat(Callback callback);
  // Shares the JPEG picture at that path (no taller than MAX_IMAGE_HEIGHT_FOR_SHARE).
  // Every share first completes the pending one as Canceled.
  void ShareImage(const std::string& jpegPath, Callback callback);
  // Shares the picture: one taller than MAX_IMAGE_HEIGHT_FOR_SHARE is first scaled down
  // to that height in place, then it is saved as the JPEG cache file "ScreenShotForShare".
  void ShareImage(const engine::TexturePtr& texture, Callback callback);
  // Shares what the camera shows, at the screen's size.
  void ShareImage(engine::Camera* camera, Callback callback);
  void ShareImageUrl(const std::string& url, Callback callback);
  void ShareUrl(const std::string& title, const std::string& text, const std::string& url,
                const std::string& imageUrl, Callback callback = {});
  void StartLocation();
  void StopLocation();
  // Ignored, its callback never called, while a payment is pending.
  void Pay(const std::string& type, const std::string& json, Callback callback);
  // {"type", "signalStrength"}; null when the host's answer is not a JSON object.
  JsonObjectPtr GetInternetReachability();
  // A literal IPv4 or IPv6 address unchanged; otherwise the host's first IPv6 address,
  // else its first IPv4 address; nothing when it does not resolve. Any thread.
  static std::optional<std::string> ParseIPAddress(const std::string& host);

  // ---- Messages from the host. Their text is outside input: a malformed one is logged
  // and completes the pending callback as Errored.
  void OnDebugLog(const std::string& message);
  void OnLinkClicked(const std::string& link);
  void OnWechatAuthorized(const std::string& message);
  void OnShared(const std::string& message);
  void OnLocationUpdated(const std::string& message);
  void OnPayed(const std::string& message);

 private:
  std::unique_ptr<INativeHost> _bridge;
  Callback _authorizeWechatCallback;
  Callback _shareCallback;
  Callback _payCallback;

 public:
  // Receives link taps; the command interpreter sets it.
  std::function<void(const std::string& link)> OnLinkClickedEvent;
  // The last successful location fix; null until the first.
  JsonObjectPtr Location;

 protected:
  void Awake() override;
  void Start() override;

 private:
  JsonValue CallHost(std::string_view method, std::vector<JsonValue> arguments = {});
  // Completes a pending share (with none: as Canceled); nothing when none is pending.
  void InvokeShareCallback(OperationPtr operation = nullptr);
  // The message as a JSON object; null, with a warning, for anything else.
  static JsonObjectPtr ParseMessage(std::string_view name, const std::string& text);
};

}  // namespace qemo
