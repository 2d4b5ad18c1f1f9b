// The connection controller: the one function through which every server call goes,
// its gating by login and connection, the pending queue, and the push registry of the
// transport; the gate lookup, the connector entry, the error policy with automatic
// reconnection and the one network failure box at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/routine.h"
#include "net/session/network.h"
#include "net/session/network_request.h"
#include "net/session/network_state.h"
#include "store/store.h"

namespace qemo {

class NetworkController : public SingletonStore<NetworkController> {
 public:
  static constexpr const char* GATE_SERVER_INDEX_CACHE_KEY = "GateServerIndex";
  static constexpr const char* GAME_SERVER_CHANGED_NETWORK_EVENT_NAME = "onChangeGameServer";
  static constexpr float AUTO_RECONNECT_INTERVAL = 1.0f;
  static constexpr const char* STATE_PATH = "network.state";
  static constexpr const char* GATE_URL_PATH = "network.gateUrl";
  static constexpr const char* CONNECTOR_ENTRY_ROUTE = "connector.handler.entry";
  // Actions on the root store, for the services above the connection (the command
  // interpreter): a gate answer, before its resource initialisation runs (context: the
  // answer object); the commands of a gate answer's "postcmds" (context: their text); the
  // connector entry's answer (context: the answer object).
  static constexpr const char* GATE_RESPONDED = "network.gateResponded";
  static constexpr const char* COMMANDS_RECEIVED = "network.commandsReceived";
  static constexpr const char* CONNECTOR_ENTERED = "network.connectorEntered";

  // ---- Finding and entering the game server.
  // Without an address: the configured gate at GateServerIndex.
  void ConnectWithGate(const std::optional<std::string>& gateUrl = std::nullopt);
  // To that game server {"ip", "port", "tag"}; without one, through the gate.
  void Connect(JsonObjectPtr socketInfo);
  void RequestSocketInfoFromGate();
  engine::Routine OnGateResponded(NetworkRequestPtr request, JsonObjectPtr answer);
  // The answer's "cmds" is a "gate" command, alone or inside a "multi" one.
  static bool SwitchingGate(const JsonObjectPtr& answer);
  void ConnectSocket(const JsonObjectPtr& socketInfo);
  void InitConnector();
  void OnGameServerChanged(const JsonObjectPtr& message);

  // ---- Reconnection and the failure box.
  void AutoReconnect(NetworkError error, const NetworkRequestPtr& request);
  void InitAutoReconnect();
  // One box at a time; willReconnect makes the shown box reconnect when it is closed.
  void PromptError(NetworkError error, bool willReconnect);
  static std::string GetErrorText(NetworkError error);

  // ---- Properties.
  NetworkState State() const;
  void SetState(NetworkState state);
  std::string GateUrl() const;
  void SetGateUrl(const std::string& gateUrl);
  static int32_t GateServerIndex();
  // Stored only when it differs.
  static void SetGateServerIndex(int32_t index);
  int32_t AutoReconnectCount() const;
  // {"app", "device", "version", "packageVersion", "resourceVersion", "channel", "deviceId"}.
  static JsonObjectPtr GetClientInfo();

  const JsonObjectPtr& SocketInfo() const { return _socketInfo; }
  int32_t CurrentAutoReconnectCount() const { return _currentAutoReconnectCount; }
  bool Prompting() const { return _prompting; }

  // ---- Requests.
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

  // The transport's error callback: resend, tell the user, or reconnect.
  virtual void Network_Errored(NetworkError error, const NetworkRequestPtr& request);

 private:
  void OnLogined(Store* sender, ObserverCallbackEventArgs& args);
  void OnLogouted(Store* sender, ObserverCallbackEventArgs& args);

  std::unique_ptr<Network> _network;
  JsonObjectPtr _socketInfo;
  std::vector<NetworkRequestPtr> _pendingRequests;
  bool _logined = false;
  int32_t _currentAutoReconnectCount = 0;
  bool _prompting = false;
  bool _promptReconnect = false;
};

}  // namespace qemo
