/*
 * Gates calls to the servers and keeps the road to the game server open. A request passes
 * CanRequest and goes to the transport, or waits in _pendingRequests until a login or a finished
 * connector entry lets it through. A connection runs from Connect, by way of the gate when no
 * address is known, through OnGateResponded and ConnectSocket to InitConnector, whose answer sets
 * Connected. Failures return through Network_Errored, which resends, shows a box or reconnects.
 * Reconnection reuses _socketInfo, so that field must be set before the socket is opened.
 */
#include "net/session/network_controller.h"

#include <string>

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/application.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "net/session/command_url.h"
#include "net/wire/pomelo_client.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/loom.h"
#include "store/store_path.h"

#define PATCH_CLASS NetworkController

namespace qemo {

ENGINE_CLASS(NetworkController, engine::Object, "Qemo.NetworkController");

namespace {

// A function-local static is built on first use, so a factory can be installed at any point of
// start-up without depending on the order in which globals are initialised.
net::PomeloClientFactory& ClientFactory() {
  static net::PomeloClientFactory factory;
  return factory;
}

}  // namespace

void NetworkController::UseClientFactory(net::PomeloClientFactory factory) {
  PATCHABLE_STATIC_VOID(UseClientFactory, factory);
  ClientFactory() = std::move(factory);
}

// An empty factory tests false, and the default client maker takes its place. The transport gets
// its own copy here, so a factory installed later does not reach a controller that exists already.
NetworkController::NetworkController()
    : _network(std::make_unique<Network>(
          [this](NetworkError error, const NetworkRequestPtr& request) { Network_Errored(error, request); },
          ClientFactory() ? ClientFactory() : net::PomeloClientFactory([] { return net::MakePomeloClient(); }))) {
  PATCHABLE_VOID(NetworkController);
  Store::Root()->Register(this, StorePath::USER_LOGINED,
                          [this](Store* s, ObserverCallbackEventArgs& a) { OnLogined(s, a); });
  Store::Root()->Register(this, StorePath::USER_LOGOUTED,
                          [this](Store* s, ObserverCallbackEventArgs& a) { OnLogouted(s, a); });
  // Requests asked for through the store are sent with retry and connectedOnly switched on; only
  // the login flag is the asker's choice. An action whose context holds no CachedRequest is
  // ignored.
  Store::Root()->Register(this, Cache::NETWORK_REQUESTED, [this](Store*, ObserverCallbackEventArgs& a) {
    if (const auto* asked = a.Context.Get<Cache::CachedRequest>()) {
      Request(asked->route, asked->message, asked->responded, asked->loginedOnly, true, true);
    }
  });
  _network->RegisterEvent(this, GAME_SERVER_CHANGED_NETWORK_EVENT_NAME,
                          [this](const JsonObjectPtr& message) { OnGameServerChanged(message); });
}

// The record returned is the same instance that was sent or queued, so the caller gets it even
// while it is still waiting. A stored time-out of 0 or less leaves DEFAULT_TIMEOUT, 10 seconds, in
// force.
NetworkRequestPtr NetworkController::Request(const std::string& route, JsonObjectPtr message,
                                             NetworkRequest::RespondedCallback responded, bool loginedOnly,
                                             bool retryWhenErrord, bool connectedOnly) {
  PATCHABLE(Request, route, message, responded, loginedOnly, retryWhenErrord, connectedOnly);
  auto request = std::make_shared<NetworkRequest>();
  request->Route = route;
  request->Message = std::move(message);
  request->Responded = std::move(responded);
  request->LoginedOnly = loginedOnly;
  request->RetryWhenErrord = retryWhenErrord;
  request->ConnectedOnly = connectedOnly;
  const double timeout = Store::Root()->GetDouble(ResourceKeys::REQUEST_TIMEOUT_PATH);
  if (timeout > 0) request->Timeout = timeout;
  Request(request);
  return request;
}

NetworkRequestPtr NetworkController::Request(const std::string& route, NetworkRequest::RespondedCallback responded,
                                             bool loginedOnly, bool retryWhenErrord, bool connectedOnly) {
  PATCHABLE(Request/5, route, responded, loginedOnly, retryWhenErrord, connectedOnly);
  return Request(route, nullptr, std::move(responded), loginedOnly, retryWhenErrord, connectedOnly);
}

// Resends and queued requests come back through here, so the gate is tested again each time and a
// request that is no longer allowed returns to the end of the queue.
void NetworkController::Request(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(Request/1, request.get());
  if (!request) return;
  if (CanRequest(*request)) {
    _network->Request(request);
  } else {
    _pendingRequests.push_back(request);
  }
}

// A web address needs no socket, so the gate lookup can go out while disconnected. The socket test
// is separate from the state test: during the connector entry the socket is open but the state is
// still Connecting, and only requests without ConnectedOnly pass.
bool NetworkController::CanRequest(const NetworkRequest& request) const {
  PATCHABLE(CanRequest, &request);
  if (request.LoginedOnly && !_logined) return false;
  if (request.ConnectedOnly && State() != NetworkState::Connected) return false;
  return request.IsUrl() || _network->SocketConnected;
}

// Sends what may go now and keeps the rest in order. With A blocked and B and C ready, i stops at
// 1: B is erased, C slides into place 1 and is tested next, so i must not advance after an erase.
void NetworkController::RequestPendingRequests() {
  PATCHABLE_VOID(RequestPendingRequests);
  for (size_t i = 0; i < _pendingRequests.size();) {
    if (!CanRequest(*_pendingRequests[i])) {
      ++i;
      continue;
    }
    // The copy keeps the record alive past the erase. Erasing comes first because Request may
    // itself append to this vector, which would make a held iterator or reference invalid.
    NetworkRequestPtr request = _pendingRequests[i];
    _pendingRequests.erase(_pendingRequests.begin() + static_cast<std::ptrdiff_t>(i));
    Request(request);
  }
}

int NetworkController::RegisterNetworkEvent(const void* registrant, const std::string& name,
                                            Network::EventHandler handler) {
  PATCHABLE(RegisterNetworkEvent, registrant, name, handler);
  return _network->RegisterEvent(registrant, name, std::move(handler));
}

void NetworkController::UnregisterNetworkEvent(const void* registrant, const std::string& name, int handler) {
  PATCHABLE_VOID(UnregisterNetworkEvent, registrant, name, handler);
  _network->UnregisterEvent(registrant, name, handler);
}

void NetworkController::UnregisterNetworkEvent(const void* registrant) {
  PATCHABLE_VOID(UnregisterNetworkEvent/1, registrant);
  _network->UnregisterEvent(registrant);
}

// The login action also arrives for operations that are not finished or have failed; only a
// successful one counts. The flag must be raised before the queue is run, since CanRequest reads
// it.
void NetworkController::OnLogined(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLogined, sender, args.Context);
  OperationPtr operation = args.Context.Operation();
  if (!operation || operation->State() != OperationState::Successful) return;
  _logined = true;
  RequestPendingRequests();
}

// Waiting requests stay queued; those marked LoginedOnly are held until the next successful login.
void NetworkController::OnLogouted(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLogouted, sender, args.Context);
  _logined = false;
}

// The connection controller's road to the game server: the gate lookup, the connector
// entry, the error policy with automatic reconnection, and the one failure box at a time.
// ---- Properties

NetworkState NetworkController::State() const {
  PATCHABLE(State);
  return DataUtil::ParseEnum<NetworkState>(Root()->GetInt(STATE_PATH));
}

// The state lives only in the root store, with no member beside it that could fall out of step.
void NetworkController::SetState(NetworkState state) {
  PATCHABLE_VOID(SetState, static_cast<int32_t>(state));
  Root()->Set(STATE_PATH, static_cast<int32_t>(state));
}

std::string NetworkController::GateUrl() const {
  PATCHABLE(GateUrl);
  return Root()->GetString(GATE_URL_PATH);
}

void NetworkController::SetGateUrl(const std::string& gateUrl) {
  PATCHABLE_VOID(SetGateUrl, gateUrl);
  Root()->Set(GATE_URL_PATH, gateUrl);
}

int32_t NetworkController::GateServerIndex() {
  PATCHABLE_STATIC(GateServerIndex);
  return Cache::GetInt(GATE_SERVER_INDEX_CACHE_KEY, 0);
}

void NetworkController::SetGateServerIndex(int32_t index) {
  PATCHABLE_STATIC_VOID(SetGateServerIndex, index);
  if (GateServerIndex() != index) Cache::SetInt(GATE_SERVER_INDEX_CACHE_KEY, index);
}

int32_t NetworkController::AutoReconnectCount() const {
  PATCHABLE(AutoReconnectCount);
  return Root()->GetInt(ResourceKeys::AUTO_RECONNECT_COUNT_PATH);
}

// The gate request adds its own members to the object returned here, so it must be a fresh one for
// each call.
JsonObjectPtr NetworkController::GetClientInfo() {
  PATCHABLE_STATIC(GetClientInfo);
  return MakeObject({
      {"app", Configuration::APP},
      {"device", engine::Application::PlatformName(engine::Application::Platform())},
      {"version", Configuration::VERSION_CODE},
      {"packageVersion", Configuration::VERSION_CODE},
      {"resourceVersion", ResourceController::Instance()->VersionCode()},
      {"channel", Bridge::Instance()->GetChannel()},
      {"deviceId", DataUtil::GetDeviceId()},
  });
}

// ---- The gate

void NetworkController::ConnectWithGate(const std::optional<std::string>& gateUrl) {
  PATCHABLE_VOID(ConnectWithGate, gateUrl.value_or(""));
  std::string url;
  if (gateUrl) {
    url = *gateUrl;
  } else {
    const auto& urls = Configuration::GATE_SERVER_URLS;
    int32_t index = GateServerIndex();
    // The index comes from the cache and may not fit the configured list: 3 with two addresses
    // becomes 0. The negative test must precede the cast, which would turn -1 into a huge number.
    // With an empty list even 0 is out of range, hence the second check below.
    if (index < 0 || static_cast<size_t>(index) >= urls.size()) {
      engine::Log::Warning("GateServerIndex " + std::to_string(index) + " lies outside the " +
                           std::to_string(urls.size()) + " gate addresses: the first is used");
      index = 0;
    }
    if (!urls.empty()) url = urls[static_cast<size_t>(index)];
  }
  // Stored before connecting because the gate lookup reads the address back from the store, as
  // does any later reconnection that has no _socketInfo.
  SetGateUrl(url);
  Connect(nullptr);
}

// The parameter is taken by value, so callers can pass _socketInfo itself although it is
// reassigned here. The transport's unfinished requests are moved to the queue before the old
// socket is dropped, and go out again once they pass the gate.
void NetworkController::Connect(JsonObjectPtr socketInfo) {
  PATCHABLE_VOID(Connect, socketInfo);
  SetState(NetworkState::Connecting);
  for (NetworkRequestPtr& request : _network->ExtractRequestsForSocketReconnecting()) {
    _pendingRequests.push_back(std::move(request));
  }
  _socketInfo = std::move(socketInfo);
  if (_socketInfo) {
    ConnectSocket(_socketInfo);
  } else {
    RequestSocketInfoFromGate();
  }
}

void NetworkController::RequestSocketInfoFromGate() {
  PATCHABLE_VOID(RequestSocketInfoFromGate);
  _network->DisconnectSocket();
  const std::string gateUrl = GateUrl();
  if (!DataUtil::IsUrl(gateUrl)) {
    // Anything else would travel as a socket route and wait for a socket forever.
    engine::Log::Error("The gate address \"" + gateUrl + "\" is no http or https address");
    SetState(NetworkState::Errored);
    PromptError(NetworkError::RequestError, true);
    return;
  }
  // Built by hand, so it keeps the default time-out instead of the stored one. Its gating flags
  // stay false, which lets it go out at once in the Connecting state.
  auto request = std::make_shared<NetworkRequest>();
  request->Route = gateUrl;
  JsonObjectPtr message = GetClientInfo();
  message->Set("scene", Navigation::Instance()->CurrentSceneName());
  message->Set("token", Configuration::GATE_TOKEN);
  request->Message = message;
  request->Responded = [this](const NetworkRequestPtr& r, const JsonObjectPtr& answer) {
    Loom::Instance()->StartRoutine(OnGateResponded(r, answer));
  };
  request->Timeouted = [this](const NetworkRequestPtr&) {
    SetState(NetworkState::Errored);
    PromptError(NetworkError::RequestTimeout, true);
  };
  request->Errored = [this](const NetworkRequestPtr&) {
    SetState(NetworkState::Errored);
    PromptError(NetworkError::DeviceError, true);
  };
  Request(request);
}

// The parameters are values, not references, because the coroutine's frame must own them across
// the co_await.
engine::Routine NetworkController::OnGateResponded(NetworkRequestPtr request, JsonObjectPtr answer) {
  PATCHABLE_ROUTINE(OnGateResponded, request, answer);
  auto operation = std::make_shared<Operation>();
  operation->SetState(OperationState::Processing);
  if (!answer) co_return;
  Root()->Do(GATE_RESPONDED, answer);
  // Configuration, manifest, the "Init" scene bundle and the fresh patch loader; without a
  // content host it cancels the operation, and when it fails it never ends.
  engine::Routine init = ResourceController::Instance()->Init(answer, operation);
  co_await init;
  // "postcmds" wins over "ip": an answer with both publishes its commands and leaves the operation
  // unfinished, so no socket is opened here. An operation already ended by Init is left as it is.
  if (!operation->Done()) {
    const std::string postcmds = JsonUtil::Get<std::string>(answer, "postcmds");
    if (!postcmds.empty()) {
      Root()->Do(COMMANDS_RECEIVED, postcmds);
    } else if (!JsonUtil::Get<std::string>(answer, "ip").empty()) {
      operation->SetState(OperationState::Successful);
    }
  }
  if (operation->State() == OperationState::Successful) {
    // Remembered so that a later reconnection goes straight to this game server and skips the
    // gate.
    _socketInfo = answer;
    ConnectSocket(answer);
  }
}

// Looks one level deep: a "gate" inside a "multi" is found, one inside a "multi" within that
// "multi" is not.
bool NetworkController::SwitchingGate(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(SwitchingGate, answer);
  JsonObjectPtr dic = CommandUrl::Parse(JsonUtil::Get<std::string>(answer, "cmds"));
  const std::optional<std::string> type = JsonUtil::GetDicType(dic);
  if (type == "gate") return true;
  if (type != "multi") return false;
  const auto commands = JsonUtil::GetDicValues<std::string>(dic, "cmds");
  if (!commands) return false;
  for (const std::string& command : *commands) {
    if (JsonUtil::GetDicType(CommandUrl::Parse(command)) == "gate") return true;
  }
  return false;
}

// ---- The game server

namespace {

// A usable port lies between 1 and 65535, so 0 and 70000 are both refused.
bool HasAddress(const JsonObjectPtr& socketInfo) {
  const int32_t port = JsonUtil::Get<int32_t>(socketInfo, "port");
  return !JsonUtil::Get<std::string>(socketInfo, "ip").empty() && port > 0 && port <= 65535;
}

}  // namespace

void NetworkController::ConnectSocket(const JsonObjectPtr& socketInfo) {
  PATCHABLE_VOID(ConnectSocket, socketInfo);
  if (!HasAddress(socketInfo)) {
    // The attempt fails and the error policy takes over.
    engine::Log::Warning("The game server " + WriteJson(JsonValue(socketInfo)) + " has no usable \"ip\" and \"port\"");
  }
  _network->ConnectSocket(JsonUtil::Get<std::string>(socketInfo, "ip"), JsonUtil::Get<int32_t>(socketInfo, "port"),
                          JsonUtil::Get<std::string>(socketInfo, "tag"), [this] { InitConnector(); });
}

void NetworkController::InitConnector() {
  PATCHABLE_VOID(InitConnector);
  // All three flags must be false. The answer to this request is what sets Connected, so with
  // connectedOnly it would wait in the queue for itself.
  Request(
      CONNECTOR_ENTRY_ROUTE, MakeObject({{"client", GetClientInfo()}}),
      [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // Connected must be set before the queue runs, or ConnectedOnly requests would stay
        // behind. The reconnection count is cleared only here and not when the socket opens, so a
        // server that accepts connections but never answers the entry still uses up the attempts.
        SetState(NetworkState::Connected);
        Root()->Do(CONNECTOR_ENTERED, answer);
        InitAutoReconnect();
        RequestPendingRequests();
      },
      false, false, false);
}

void NetworkController::OnGameServerChanged(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnGameServerChanged, message);
  // A push without an address would leave a working connection for one that cannot
  // work, and every later reconnection would go there too.
  if (!HasAddress(message)) {
    engine::Log::Warning("Ignored the push " + std::string(GAME_SERVER_CHANGED_NETWORK_EVENT_NAME) + " " +
                         WriteJson(JsonValue(message)) + ": no usable \"ip\" and \"port\"");
    return;
  }
  Connect(message);
}

// ---- Failures

void NetworkController::Network_Errored(NetworkError error, const NetworkRequestPtr& request) {
  PATCHABLE_VOID(Network_Errored, static_cast<int32_t>(error), request.get());
  // SendCount already includes the failed send. With a retry count of 2, failures at 1 and 2
  // resend and the one at 3 does not, giving three sends in all. The request may be null when the
  // failure belongs to the connection itself.
  if (request && request->RetryWhenErrord &&
      request->SendCount <= Root()->GetInt(ResourceKeys::REQUEST_ERROR_RETRY_COUNT_PATH)) {
    Request(request);
    return;
  }
  // A failed web call says nothing about the socket, so login and connection are left alone.
  if (request && request->IsUrl()) {
    PromptError(error, false);
    return;
  }
  // Any socket failure counts as a broken session: the player must log in again.
  _logined = false;
  AutoReconnect(error, request);
}

// With a limit of 3, the first three failures in a row each lead to a new attempt after
// AUTO_RECONNECT_INTERVAL; the fourth finds the count at 3, sets Errored and asks the user.
void NetworkController::AutoReconnect(NetworkError error, const NetworkRequestPtr& request) {
  PATCHABLE_VOID(AutoReconnect, static_cast<int32_t>(error), request.get());
  if (_currentAutoReconnectCount < AutoReconnectCount()) {
    Loom::InvokeOnMainThread(
        [this] {
          ++_currentAutoReconnectCount;
          Connect(_socketInfo);
        },
        AUTO_RECONNECT_INTERVAL);
    return;
  }
  SetState(NetworkState::Errored);
  PromptError(error, true);
}

void NetworkController::InitAutoReconnect() {
  PATCHABLE_VOID(InitAutoReconnect);
  _currentAutoReconnectCount = 0;
}

// While a box is open, further errors do not change its text but can still turn reconnection on: a
// failed web call followed by a lost connection shows the first text and reconnects on closing.
void NetworkController::PromptError(NetworkError error, bool willReconnect) {
  PATCHABLE_VOID(PromptError, static_cast<int32_t>(error), willReconnect);
  if (willReconnect) _promptReconnect = true;
  if (_prompting) return;
  _prompting = true;
  MessageBoxController::Instance()->Show(MessageBox::Create(GetErrorText(error), [this] {
    // Both flags are cleared before Connect, which can fail at once on a bad gate address and call
    // PromptError again; clearing them afterwards would wipe out that new box's state. The user's
    // confirmation also grants a full new set of automatic attempts.
    _prompting = false;
    if (!_promptReconnect) return;
    _promptReconnect = false;
    InitAutoReconnect();
    Connect(_socketInfo);
  }));
}

// Without a default label, compilers can warn when a new NetworkError has no text. Unknown and
// values outside the enum reach the general text at the end.
std::string NetworkController::GetErrorText(NetworkError error) {
  PATCHABLE_STATIC(GetErrorText, static_cast<int32_t>(error));
  switch (error) {
    case NetworkError::DeviceError: return "断网了！重新连接。";
    case NetworkError::ConnectTimeout: return "连接超时，重新连接。";
    case NetworkError::ServerError: return "服务器出了一个问题，重新连接。";
    case NetworkError::ServerClosed: return "关服了！重新连接。";
    case NetworkError::ServerDisconnect: return "服务器断了！重新连接。";
    case NetworkError::RequestTimeout: return "请求超时，重新连接。";
    case NetworkError::RequestError: return "请求出了一个问题，重新连接。";
    case NetworkError::Unknown: break;
  }
  return "发生了什么事？重新连接。";
}

}  // namespace qemo
