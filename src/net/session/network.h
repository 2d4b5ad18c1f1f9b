// The transport: the one socket connection (through a Pomelo client), the in-flight list
// of socket and HTTP requests, and the registry of server pushes by event name.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "engine/runtime/routine.h"
#include "net/session/hand_off.h"
#include "net/session/network_request.h"
#include "net/session/network_state.h"
#include "net/wire/pomelo_client.h"

namespace qemo {

class Network {
 public:
  using EventHandler = std::function<void(const JsonObjectPtr& message)>;
  using ErrorCallback = std::function<void(NetworkError error, const NetworkRequestPtr& request)>;

  static constexpr float SOCKET_CONNECT_TIMEOUT = 5.0f;

  // The factory makes one client per connection attempt (tests pass their own).
  Network(ErrorCallback errored, net::PomeloClientFactory clientFactory = {});
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // ---- Requests.
  bool Request(const NetworkRequestPtr& request);
  void CancelRequest(const NetworkRequestPtr& request);
  void CancelAllRequests();
  void Updated();
  void ProcessRequests();
  const std::vector<NetworkRequestPtr>& Requests() const { return _requests; }

  // ---- The connection.
  void ConnectSocket(const std::string& host, int port, const std::string& tag, std::function<void()> onSocketConnected);
  void DisconnectSocket();
  std::vector<NetworkRequestPtr> ExtractRequestsForSocketReconnecting();
  bool SocketConnected = false;

  // ---- Pushes.
  // Handlers are told apart by the id RegisterEvent returns (functions cannot be compared).
  int RegisterEvent(const void* registrant, const std::string& name, EventHandler handler);
  void UnregisterEvent(const void* registrant, const std::string& name, int handler);
  void UnregisterEvent(const void* registrant);
  void UpdateSessionEvents();

  static NetworkError GetErrorWithSessionException(std::exception_ptr exception);

  // The log mask, and the members whose values it replaces at any depth: credentials, the
  // device id the guest credential is made of, identity data and redemption codes (bearer
  // secrets), and the "data" of a "pay" command (an order and its signature). The message
  // itself goes out unchanged.
  static constexpr const char* MASK = "******";
  static constexpr std::array<std::string_view, 6> MASKED_MEMBERS = {"token", "deviceId", "idCard", "realName",
                                                                     "phone", "redemptionCode"};
  static std::string MaskedJson(const JsonValue& message);

 private:
  struct Attempt;

  void ProcessRequest(const NetworkRequestPtr& request);
  // The masked message text of the request's send log line.
  std::string SentText(NetworkRequest& request);
  // answerText: the answer's masked text when it was written already (else it is written here).
  void OnRequestResponded(const NetworkRequestPtr& request, const JsonObjectPtr& answer,
                          const std::string& answerText = {});
  void OnRequestTimeouted(const NetworkRequestPtr& request);
  void OnRequestErrored(const NetworkRequestPtr& request, const std::string& error);
  bool InFlight(const NetworkRequestPtr& request) const;
  void Remove(const NetworkRequestPtr& request);
  void SendHttp(const NetworkRequestPtr& request);
  engine::Routine HttpRoutine(NetworkRequestPtr request);

  void OnSessionStateChanged(const std::shared_ptr<net::PomeloClient>& client, net::ClientState state);
  bool HandleSessionError(net::ClientState state);
  void RunAttempt(const std::shared_ptr<Attempt>& attempt, const std::shared_ptr<std::atomic<uint64_t>>& generation,
                  const std::weak_ptr<std::atomic<bool>>& alive);
  void Deliver(const std::string& name, const JsonObjectPtr& message, const std::string& text);

  ErrorCallback _errored;
  net::PomeloClientFactory _factory;
  std::shared_ptr<net::PomeloClient> _client;
  std::shared_ptr<Attempt> _attempt;
  // The number of the current attempt; workers compare theirs with it instead of _client.
  std::shared_ptr<std::atomic<uint64_t>> _generation = std::make_shared<std::atomic<uint64_t>>(0);
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> _workers;
  int _clientStateHandler = 0;
  std::vector<NetworkRequestPtr> _requests;
  // Event name -> registrants in registration order, each with its handlers.
  struct Handler {
    int id;
    EventHandler call;
  };
  std::map<std::string, std::vector<std::pair<const void*, std::vector<Handler>>>> _events;
  int _nextHandler = 1;
  int _updatedSubscription = 0;
  // Lets callbacks queued from other threads find out that this transport is gone.
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
  // Answers, pushes and state changes on their way from the socket's threads; the
  // callbacks hold it, so it outlives the transport while they run.
  std::shared_ptr<HandOff> _handOff = std::make_shared<HandOff>();
};

}  // namespace qemo
