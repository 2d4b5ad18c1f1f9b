/*
 * Connects the client with a native host: requests go out by method name with JSON arguments, and
 * answers come back later as text through the On... methods. A request that expects an answer
 * leaves its callback in a member until then. Authorisation and payment accept no second request
 * while one is waiting; a new share ends the waiting one as Canceled. An answer is parsed, its
 * code becomes the state of an Operation, and the member is emptied before the callback runs.
 * Awake must have created the host before any request.
 */
#include "services/bridge.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/runtime/log.h"
#include "services/cache.h"
#include "services/desktop_host.h"
#include "services/ui_util.h"

#define PATCH_CLASS Bridge

namespace qemo {

namespace {

// A local static is built at first use, so a factory can be set from other static initialisers
// whatever their order.
NativeHostFactory& HostFactory() {
  static NativeHostFactory factory;
  return factory;
}

const char* RunningPlatformName() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Linux";
#endif
}

// A member as an integer code: none when it is missing, not a number or too large, so
// that text, null or a boolean never passes for code 0.
std::optional<int32_t> ReadCode(const JsonObjectPtr& message, std::string_view key) {
  // Accepts a null message, so the result of a failed ParseMessage can be passed straight in.
  const JsonValue* value = message ? message->Find(key) : nullptr;
  if (!value || !value->IsNumber()) return std::nullopt;
  try {
    return JsonUtil::ReadAs<int32_t>(*value);
  } catch (const JsonOverflowError&) {
    return std::nullopt;
  }
}

// Builds an operation that is already finished, for answers whose outcome is known when the object
// is made.
OperationPtr Completed(OperationState state, std::optional<std::string> result = std::nullopt) {
  auto operation = std::make_shared<Operation>();
  operation->SetState(state);
  if (result) operation->Result = std::move(*result);
  return operation;
}

// Gives fixed texts the same optional type as std::nullopt, so both can stand in one conditional
// expression.
std::optional<std::string> Text(const char* text) { return std::string(text); }

}  // namespace

// Read only in Awake, so it has to be set before the bridge wakes; a later change doesn't replace
// a host already created.
void Bridge::UseHostFactory(NativeHostFactory factory) {
  PATCHABLE_STATIC_VOID(UseHostFactory, factory);
  HostFactory() = std::move(factory);
}

void Bridge::Bind(engine::ClassBinder<Bridge>& c) {
  c.Method("OnDebugLog", &Bridge::OnDebugLog)
      .Method("OnLinkClicked", &Bridge::OnLinkClicked)
      .Method("OnWechatAuthorized", &Bridge::OnWechatAuthorized)
      .Method("OnShared", &Bridge::OnShared)
      .Method("OnLocationUpdated", &Bridge::OnLocationUpdated)
      .Method("OnPayed", &Bridge::OnPayed);
}

void Bridge::Awake() {
  PATCHABLE_VOID(Awake);
  const NativeHostFactory& factory = HostFactory();
  // Without a factory the desktop host is used. A factory may also return null; the bridge then
  // stays without a host and CallHost throws.
  _bridge = factory ? factory() : std::make_unique<DesktopHost>();
  if (_bridge) engine::Log::Info("Bridge: native host " + _bridge->ClassName());
}

void Bridge::Start() {
  PATCHABLE_VOID(Start);
  CallHost("onInited");
}

// The single way to the host. Without one it throws std::logic_error with the method's name, so a
// request made too early is noticed rather than lost.
JsonValue Bridge::CallHost(std::string_view method, std::vector<JsonValue> arguments) {
  PATCHABLE(CallHost, method, arguments);
  if (!_bridge) throw std::logic_error("the native bridge has no host for " + std::string(method));
  return _bridge->Call(method, arguments);
}

std::string Bridge::GetChannel() {
  PATCHABLE(GetChannel);
  JsonValue channel = CallHost("getChannel");
  const std::string* text = channel.String();
  // An answer that is not text counts as an empty channel name.
  return text ? *text : std::string();
}

void Bridge::ForceQuit() {
  PATCHABLE_VOID(ForceQuit);
  CallHost("forceQuit");
}

void Bridge::Vibrate() {
  PATCHABLE_VOID(Vibrate);
  CallHost("vibrate");
}

void Bridge::AuthorizeWechat(Callback callback) {
  PATCHABLE_VOID(AuthorizeWechat, callback);
  // While one authorisation is waiting, a second request returns at once: the first callback stays
  // in place, the new one is not called and the host is not asked again.
  if (_authorizeWechatCallback) return;
  // Stored before the host is called, so that an answer given during that call already finds it.
  _authorizeWechatCallback = std::move(callback);
  CallHost("authorizeWechat");
}

void Bridge::ShareImage(const std::string& jpegPath, Callback callback) {
  PATCHABLE_VOID(ShareImage, jpegPath, callback);
  // Ends a share still waiting as Canceled before its callback would be overwritten, so the
  // earlier caller gets an outcome too.
  InvokeShareCallback();
  _shareCallback = std::move(callback);
  CallHost("shareImage", {jpegPath});
}

void Bridge::ShareImage(const engine::TexturePtr& texture, Callback callback) {
  PATCHABLE_VOID(ShareImage/texture, texture, callback);
  // Runs before the picture is checked, so even a share that fails below ends the waiting one.
  InvokeShareCallback();
  if (!texture || texture->Width() == 0 || texture->Height() == 0) {
    engine::Log::Error("Bridge: no picture to share");
    // Called directly and never stored, since the host isn't asked and no answer will come.
    if (callback) callback(Completed(OperationState::Errored, Text("no picture")));
    return;
  }
  // Only pictures above the limit are scaled, by limit divided by height: one twice as high as
  // allowed gets 0.5. The casts matter, as whole-number division would give 0.
  if (texture->Height() > MAX_IMAGE_HEIGHT_FOR_SHARE) {
    UiUtil::Scale(*texture, static_cast<float>(MAX_IMAGE_HEIGHT_FOR_SHARE) / static_cast<float>(texture->Height()));
  }
  // The overload for a path stores the callback and calls the host, so neither is done here.
  ShareImage(Cache::SetJpg("ScreenShotForShare", *texture), std::move(callback));
}

void Bridge::ShareImage(engine::Camera* camera, Callback callback) {
  PATCHABLE_VOID(ShareImage/camera, camera, callback);
  // A null screenshot needs no check here; the texture overload answers it with "no picture".
  ShareImage(UiUtil::ScreenShot(camera, 0, 0), std::move(callback));
}

void Bridge::ShareImageUrl(const std::string& url, Callback callback) {
  PATCHABLE_VOID(ShareImageUrl, url, callback);
  InvokeShareCallback();
  _shareCallback = std::move(callback);
  CallHost("shareImageUrl", {url});
}

void Bridge::ShareUrl(const std::string& title, const std::string& text, const std::string& url,
                      const std::string& imageUrl, Callback callback) {
  PATCHABLE_VOID(ShareUrl, title, text, url, imageUrl, callback);
  InvokeShareCallback();
  _shareCallback = std::move(callback);
  CallHost("shareUrl", {title, text, url, imageUrl});
}

void Bridge::StartLocation() {
  PATCHABLE_VOID(StartLocation);
  CallHost("startLocation");
}

void Bridge::StopLocation() {
  PATCHABLE_VOID(StopLocation);
  CallHost("stopLocation");
}

void Bridge::Pay(const std::string& type, const std::string& json, Callback callback) {
  PATCHABLE_VOID(Pay, type, json, callback);
  // The same rule as for authorisation: one payment at a time, and a request made meanwhile
  // returns without reaching the host or its callback.
  if (_payCallback) return;
  _payCallback = std::move(callback);
  CallHost("pay", {type, json});
}

// Null when the answer can't be parsed, so callers must check before they read a member.
JsonObjectPtr Bridge::GetInternetReachability() {
  PATCHABLE(GetInternetReachability);
  JsonValue answer = CallHost("getInternetReachability");
  const std::string* text = answer.String();
  return ParseMessage("getInternetReachability", text ? *text : std::string());
}

// Gives a numeric address for a host name, or none. A literal address comes back unchanged without
// a lookup; for a name, getaddrinfo blocks the calling thread until the resolver answers.
std::optional<std::string> Bridge::ParseIPAddress(const std::string& host) {
  PATCHABLE_STATIC(ParseIPAddress, host);
  // c_str() would cut a name with a NUL in it short and resolve another one.
  if (host.empty() || host.find('\0') != std::string::npos) return std::nullopt;
  // Sized for IPv6, the larger of the two; the bytes are only scratch space, as the test result
  // alone is used.
  unsigned char literal[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), literal) == 1 || inet_pton(AF_INET6, host.c_str(), literal) == 1) return host;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing the socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0) {
    engine::Log::Warning("Bridge: can not resolve " + host + ": " + gai_strerror(error));
    return std::nullopt;
  }
  // Frees the list on each return below; v4 and v6 point into it, so it has to live until the text
  // is made.
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
  const addrinfo* v4 = nullptr;
  const addrinfo* v6 = nullptr;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    // Keeps the first address of each family, in the order the resolver prefers.
    if (a->ai_family == AF_INET6 && !v6) v6 = a;
    if (a->ai_family == AF_INET && !v4) v4 = a;
  }
  // IPv6 wins wherever it stands: for a list of one IPv4 and then one IPv6 address the second is
  // taken.
  const addrinfo* chosen = v6 ? v6 : v4;
  if (!chosen) return std::nullopt;
  char text[NI_MAXHOST];
  // NI_NUMERICHOST asks for the digits; without it a reverse lookup could return a name.
  if (getnameinfo(chosen->ai_addr, chosen->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
    return std::nullopt;
  }
  return std::string(text);
}

void Bridge::OnDebugLog(const std::string& message) {
  PATCHABLE_VOID(OnDebugLog, message);
  JsonObjectPtr log = ParseMessage("OnDebugLog", message);
  if (!log) return;
  const std::string line =
      std::string(RunningPlatformName()) + " native: " + JsonUtil::Get<std::string>(log, "message");
  // A missing or unreadable type becomes -1, which matches no case, so such a message is not
  // logged.
  switch (ReadCode(log, "type").value_or(-1)) {
    case 3: engine::Log::Info(line); break;
    case 2: engine::Log::Warning(line); break;
    case 0: engine::Log::Error(line); break;
    default: break;
  }
}

void Bridge::OnLinkClicked(const std::string& link) {
  PATCHABLE_VOID(OnLinkClicked, link);
  // A copy: the handler may replace itself.
  auto handler = OnLinkClickedEvent;
  if (handler) handler(link);
}

void Bridge::OnWechatAuthorized(const std::string& message) {
  PATCHABLE_VOID(OnWechatAuthorized, message);
  if (!_authorizeWechatCallback) return;
  JsonObjectPtr answer = ParseMessage("OnWechatAuthorized", message);
  const std::optional<int32_t> code = ReadCode(answer, "code");
  OperationPtr operation;
  // An empty optional equals no number, so a message without a readable code falls through to
  // Errored. {"code": "0"} does so too, because ReadCode refuses text.
  if (code == 0) {
    operation = Completed(OperationState::Successful, JsonUtil::Get<std::optional<std::string>>(answer, "authorization"));
  } else if (code == -2) {
    operation = Completed(OperationState::Canceled);
  } else {
    operation = Completed(OperationState::Errored,
                          code == -4 ? Text(WECHAT_REFUSED) : code == -100 ? Text(WECHAT_NOT_INSTALLED) : std::nullopt);
  }
  // The authorisation code is a credential: only its arrival is logged.
  engine::Log::Info("Bridge: WeChat authorisation answered, code " + (code ? std::to_string(*code) : "none"));
  // Empties the member before the call, so the callback can start a new authorisation without
  // being turned away by the check in AuthorizeWechat.
  std::exchange(_authorizeWechatCallback, nullptr)(operation);
}

void Bridge::OnShared(const std::string& message) {
  PATCHABLE_VOID(OnShared, message);
  // An answer that comes when no share is waiting is ignored.
  if (!_shareCallback) return;
  JsonObjectPtr answer = ParseMessage("OnShared", message);
  const std::optional<int32_t> code = ReadCode(answer, "code");
  if (code == 0) {
    InvokeShareCallback(Completed(OperationState::Successful));
  } else if (code == -2) {
    InvokeShareCallback(Completed(OperationState::Canceled));
  } else {
    InvokeShareCallback(Completed(OperationState::Errored, JsonUtil::Get<std::optional<std::string>>(answer, "error")));
  }
}

void Bridge::InvokeShareCallback(OperationPtr operation) {
  PATCHABLE_VOID(InvokeShareCallback, operation);
  if (!_shareCallback) return;
  // No operation means the share was displaced by a newer one, which counts as Canceled.
  if (!operation) operation = Completed(OperationState::Canceled);
  // The member is already empty while the callback runs, so a share started inside it doesn't end
  // this one a second time.
  std::exchange(_shareCallback, nullptr)(operation);
}

void Bridge::OnLocationUpdated(const std::string& message) {
  PATCHABLE_VOID(OnLocationUpdated, message);
  JsonObjectPtr fix = ParseMessage("OnLocationUpdated", message);
  if (!fix) return;
  // "errorCode" is optional. When present, only a readable 0 lets the position through; otherwise
  // the last Location stays. The member is removed first, so Location never holds it.
  if (fix->Contains("errorCode")) {
    const std::optional<int32_t> errorCode = ReadCode(fix, "errorCode");
    fix->Remove("errorCode");
    if (errorCode != 0) return;
  }
  Location = fix;
}

void Bridge::OnPayed(const std::string& message) {
  PATCHABLE_VOID(OnPayed, message);
  if (!_payCallback) return;
  JsonObjectPtr answer = ParseMessage("OnPayed", message);
  const std::optional<int32_t> code = ReadCode(answer, "code");
  OperationPtr operation;
  if (code == 0) {
    operation = Completed(OperationState::Successful, JsonUtil::Get<std::optional<std::string>>(answer, "result"));
  } else if (code == -2) {
    operation = Completed(OperationState::Canceled);
  } else {
    // For -4 the text comes from the host's message, where authorisation uses a fixed one; codes
    // other than -4 and -100 carry no text.
    operation = Completed(OperationState::Errored,
                          code == -4     ? JsonUtil::Get<std::optional<std::string>>(answer, "error")
                          : code == -100 ? Text(APP_NOT_INSTALLED)
                                         : std::nullopt);
  }
  std::exchange(_payCallback, nullptr)(operation);
}

JsonObjectPtr Bridge::ParseMessage(std::string_view name, const std::string& text) {
  PATCHABLE_STATIC(ParseMessage, name, text);
  try {
    return ParseJsonObject(text);
  } catch (const std::exception& e) {
    // The text itself stays out of the log: it may carry credentials.
    engine::Log::Warning("Bridge: " + std::string(name) + " is not a JSON object: " + e.what());
    // Callers see null as a message without a code, so an unreadable authorisation or payment
    // answer still ends the waiting request, as Errored.
    return nullptr;
  }
}

}  // namespace qemo
