#include "net/session/network_controller.h"

#include "content/resource_keys.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "net/wire/pomelo_client.h"
#include "services/cache.h"
#include "store/store_path.h"

#define PATCH_CLASS NetworkController

namespace qemo {

ENGINE_CLASS(NetworkController, engine::Object, "Qemo.NetworkController");

namespace {

net::PomeloClientFactory& ClientFactory() {
  static net::PomeloClientFactory factory;
  return factory;
}

}  // namespace

void NetworkController::UseClientFactory(net::PomeloClientFactory factory) {
  PATCHABLE_STATIC_VOID(UseClientFactory, factory);
  ClientFactory() = std::move(factory);
}

NetworkController::NetworkController()
    : _network(std::make_unique<Network>(
          [this](NetworkError error, const NetworkRequestPtr& request) { Network_Errored(error, request); },
          ClientFactory() ? ClientFactory() : net::PomeloClientFactory([] { return net::MakePomeloClient(); }))) {
  PATCHABLE_VOID(NetworkController);
  Store::Root()->Register(this, StorePath::USER_LOGINED,
                          [this](Store* s, ObserverCallbackEventArgs& a) { OnLogined(s, a); });
  Store::Root()->Register(this, StorePath::USER_LOGOUTED,
                          [this](Store* s, ObserverCallbackEventArgs& a) { OnLogouted(s, a); });
  Store::Root()->Register(this, Cache::NETWORK_REQUESTED, [this](Store*, ObserverCallbackEventArgs& a) {
    if (const auto* asked = a.Context.Get<Cache::CachedRequest>()) {
      Request(asked->route, asked->message, asked->responded, asked->loginedOnly, true, true);
    }
  });
  _network->RegisterEvent(this, GAME_SERVER_CHANGED_NETWORK_EVENT_NAME,
                          [this](const JsonObjectPtr& message) { OnGameServerChanged(message); });
}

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

void NetworkController::Request(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(Request/1, request.get());
  if (!request) return;
  if (CanRequest(*request)) {
    _network->Request(request);
  } else {
    _pendingRequests.push_back(request);
  }
}

bool NetworkController::CanRequest(const NetworkRequest& request) const {
  PATCHABLE(CanRequest, &request);
  if (request.LoginedOnly && !_logined) return false;
  if (request.ConnectedOnly && State() != NetworkState::Connected) return false;
  return request.IsUrl() || _network->SocketConnected;
}

void NetworkController::RequestPendingRequests() {
  PATCHABLE_VOID(RequestPendingRequests);
  for (size_t i = 0; i < _pendingRequests.size();) {
    if (!CanRequest(*_pendingRequests[i])) {
      ++i;
      continue;
    }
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

void NetworkController::OnLogined(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLogined, sender, args.Context);
  OperationPtr operation = args.Context.Operation();
  if (!operation || operation->State() != OperationState::Successful) return;
  _logined = true;
  RequestPendingRequests();
}

void NetworkController::OnLogouted(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLogouted, sender, args.Context);
  _logined = false;
}

}  // namespace qemo
