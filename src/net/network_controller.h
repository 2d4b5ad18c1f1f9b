// The connection controller: the one function through which every server call goes,
// its gating by login and connection, the pending queue, and the push registry of the
// transport. Gate lookup, the connector entry and reconnection build on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/store.h"
#include "net/network.h"
#include "net/network_request.h"
#include "net/network_state.h"

namespace qemo {

class NetworkController : public SingletonStore<NetworkController> {
 public:
  // Makes a request with these flags (the time-out from "resource.requestTimeout" when
  // that is above 0) and submits it.
  NetworkRequestPtr Request(const std::string& route, JsonObjectPtr message, NetworkRequest::RespondedCallback responded,
                            bool loginedOnly, bool retryWhenErrord, bool connectedOnly);
  NetworkRequestPtr Request(const std::string& route, NetworkRequest::RespondedCallback responded, bool loginedOnly,
                            bool retryWhenErrord, bool connectedOnly);
  // Submits a record built by the caller: sent when it may go, else queued.
  void Request(const NetworkRequestPtr& request);
  bool CanRequest(const NetworkRequest& request) const;
  void RequestPendingRequests();

  int RegisterNetworkEvent(const void* registrant, const std::string& name, Network::EventHandler handler);
  void UnregisterNetworkEvent(const void* registrant, const std::string& name, int handler);
  void UnregisterNetworkEvent(const void* registrant);

  Network& Transport() { return *_network; }
  // The socket clients the controller's transport makes; set before the first Instance
  // (tests install their own). By default the client over TCP.
  static void UseClientFactory(net::PomeloClientFactory factory);
  const std::vector<NetworkRequestPtr>& PendingRequests() const { return _pendingRequests; }
  bool Logined() const { return _logined; }

 protected:
  NetworkController();
  friend class SingletonStore<NetworkController>;

  // The transport's error callback. Here: a failure clears the logged-in flag.
  virtual void Network_Errored(NetworkError error, const NetworkRequestPtr& request);

 private:
  void OnLogined(Store* sender, ObserverCallbackEventArgs& args);
  void OnLogouted(Store* sender, ObserverCallbackEventArgs& args);

  std::unique_ptr<Network> _network;
  std::vector<NetworkRequestPtr> _pendingRequests;
  bool _logined = false;
};

}  // namespace qemo
