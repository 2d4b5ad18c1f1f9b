/*
 * Answers the bridge's native calls from fixed settings and the state of the network interfaces.
 * Call compares the method name with each one it knows and either returns a value at once or
 * passes a JSON object to Answer, which queues it for the main thread and sends it to the scene
 * object "Bridge". Payments go through Pay and, for an approving wallet, on to ConfirmOrder, which
 * posts a notice and answers from the response. The settings are stored at construction and only
 * read afterwards.
 */
#include "services/desktop_host.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <stdexcept>
#include <utility>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/platform/web_request.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "services/bridge.h"
#include "store/loom.h"

#define PATCH_CLASS DesktopHost

namespace qemo {

DesktopHost::DesktopHost(DesktopHostSettings settings) : settings_(std::move(settings)) {
  PATCHABLE_VOID(DesktopHost, settings_);
}

DesktopHost::DesktopHost() : DesktopHost(DesktopHostSettings{}) {}

std::string DesktopHost::ClassName() const {
  PATCHABLE(ClassName);
  return settings_.ApplicationIdentifier + ".Bridge";
}

JsonValue DesktopHost::Call(std::string_view method, const std::vector<JsonValue>& arguments) {
  PATCHABLE(Call, method, arguments);
  // A desktop cannot vibrate; the request is logged so a run shows it.
  if (method == "vibrate") {
    engine::Log::Info("DesktopHost: vibrate");
    return {};
  }
  // Accepted with nothing to do; without this line both names would reach the throw at the end.
  if (method == "onInited" || method == "stopLocation") return {};
  if (method == "getChannel") return settings_.Channel;
  if (method == "forceQuit") {
    if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->Quit();
    return {};
  }
  if (method == "getInternetReachability") {
    const bool reachable = NetworkReachable();
    // The reply is JSON text, not an object. Any usable interface is reported as "wifi" at full
    // strength, a wired one included.
    return WriteJson(MakeObject({{"type", reachable ? "wifi" : "none"}, {"signalStrength", reachable ? 1.0 : 0.0}}));
  }
  if (method == "authorizeWechat") {
    Answer("OnWechatAuthorized", MakeObject({{"code", -100}}));
    return {};
  }
  if (method == "shareImage" || method == "shareImageUrl" || method == "shareUrl") {
    engine::Log::Info("DesktopHost: " + std::string(method));
    // Tests whether a code is present, not its value, so a configured 0 (shared) is still sent as
    // an answer.
    if (settings_.ShareCode) {
      Answer("OnShared", MakeObject({{"code", *settings_.ShareCode}}));
    } else {
      Answer("OnShared", MakeObject({{"code", -100}, {"error", Bridge::WECHAT_NOT_INSTALLED}}));
    }
    return {};
  }
  // The data are the second argument. With fewer than two, Pay gets an empty text, which an
  // approving wallet answers with -4.
  if (method == "pay") {
    // The payment data are a bearer secret of the order: never in a log line.
    Pay(arguments.size() > 1 ? JsonUtil::ReadAs<std::string>(arguments[1]) : std::string());
    return {};
  }
  if (method == "startLocation") {
    JsonObjectPtr fix = MakeObject({{"errorCode", -100}});
    if (settings_.Location) {
      // Writing and parsing again gives a separate object, so setting errorCode below leaves the
      // fix in the settings unchanged for the next call.
      fix = ParseJsonObject(WriteJson(JsonValue(settings_.Location)));
      fix->Set("errorCode", JsonValue(0));
    }
    Answer("OnLocationUpdated", fix);
    return {};
  }
  throw std::invalid_argument("the native host " + ClassName() + " has no method " + std::string(method));
}

bool DesktopHost::NetworkReachable() {
  PATCHABLE_STATIC(NetworkReachable);
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool reachable = false;
  for (const ifaddrs* i = interfaces; i && !reachable; i = i->ifa_next) {
    // An entry may have no address, so this is tested before its family is read. Loopback is
    // skipped because it is normally up even without a network.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = i->ifa_addr->sa_family;
    // Entries of other address families, such as link-level ones, do not count. The first match
    // ends the loop.
    reachable = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
  }
  // The list belongs to this function once getifaddrs has succeeded, and both ways out of the loop
  // lead here.
  freeifaddrs(interfaces);
  return reachable;
}

void DesktopHost::Pay(const std::string& data) {
  PATCHABLE_VOID(Pay, data);
  switch (settings_.Pay) {
    case DesktopPay::Approve:
      ConfirmOrder(data);
      return;
    case DesktopPay::Cancel:
      Answer("OnPayed", MakeObject({{"code", -2}}));
      return;
    case DesktopPay::Fail:
      Answer("OnPayed", MakeObject({{"code", -4}}));
      return;
    case DesktopPay::None:
      // Leaves the switch for the -100 below; the other cases return, so one payment gets one
      // answer.
      break;
  }
  Answer("OnPayed", MakeObject({{"code", -100}}));
}

void DesktopHost::ConfirmOrder(const std::string& data) {
  PATCHABLE_STATIC_VOID(ConfirmOrder, data);
  JsonObjectPtr order;
  try {
    order = ParseJsonObject(data);
  } catch (const std::exception&) {
    // A text that does not parse is handled like missing data, so both cases meet in the one check
    // below.
    order = nullptr;
  }
  // Runs before order is tested, so it relies on Get accepting a null object.
  const std::string url = JsonUtil::Get<std::string>(order, "notifyUrl");
  if (!order || !IsLocalNoticeAddress(url)) {
    engine::Log::Warning("DesktopHost: the payment data name no local notice address; the payment fails");
    Answer("OnPayed", MakeObject({{"code", -4}}));
    return;
  }
  JsonObjectPtr notice = MakeObject({{"orderId", JsonUtil::Get<std::string>(order, "orderId")},
                                     {"sign", JsonUtil::Get<std::string>(order, "sign")}});
  // The handler captures nothing and Answer is static, so a response may arrive after this host is
  // gone. Any status other than 200 becomes -4.
  engine::WebRequest::Send({.url = url,
                            .body = WriteJson(JsonValue(notice)),
                            .timeoutSeconds = 10,
                            .headers = {{"Content-Type", "application/json"}},
                            .onDone = [](const engine::WebResponse& response) {
                              Answer("OnPayed", MakeObject({{"code", response.status == 200 ? 0 : -4}}));
                            }});
}

bool DesktopHost::IsLocalNoticeAddress(const std::string& url) {
  PATCHABLE_STATIC(IsLocalNoticeAddress, url);
  static constexpr std::string_view kLocal = "http://127.0.0.1";
  if (!std::string_view(url).starts_with(kLocal)) return false;
  size_t at = kLocal.size();
  if (at < url.size() && url[at] == ':') {
    const size_t digits = ++at;
    while (at < url.size() && url[at] >= '0' && url[at] <= '9') ++at;
    if (at == digits || at - digits > 5) return false;
  }
  return at == url.size() || url[at] == '/';
}

// Names match exactly, case included. An unknown name gives nullopt, which a caller can tell apart
// from "none".
std::optional<DesktopPay> DesktopHost::PayByName(std::string_view name) {
  PATCHABLE_STATIC(PayByName, name);
  if (name == "none") return DesktopPay::None;
  if (name == "approve") return DesktopPay::Approve;
  if (name == "cancel") return DesktopPay::Cancel;
  if (name == "fail") return DesktopPay::Fail;
  return std::nullopt;
}

void DesktopHost::Answer(std::string message, JsonObjectPtr argument) {
  PATCHABLE_STATIC_VOID(Answer, message, argument);
  // The JSON text is written here, before queueing, so later changes to the object do not reach
  // the message.
  Loom::InvokeOnMainThread([message = std::move(message), text = WriteJson(argument)] {
    engine::Runtime* runtime = engine::Runtime::Current();
    // The runtime may have ended before the queued task runs; the message is then dropped.
    if (!runtime) return;
    engine::SendMessage(runtime->Find("Bridge"), message, JsonValue(text));
  });
}

}  // namespace qemo
