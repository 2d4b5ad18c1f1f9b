// One call to a server: a route of the game server (over the socket) or a web address
// (over HTTP), with its gating flags, time-out and callbacks. The requester, the
// controller, the transport and the callbacks share one instance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/json.h"

namespace qemo {

class NetworkRequest;
using NetworkRequestPtr = std::shared_ptr<NetworkRequest>;

class NetworkRequest {
 public:
  using RespondedCallback = std::function<void(const NetworkRequestPtr& request, const JsonObjectPtr& answer)>;
  using RequestCallback = std::function<void(const NetworkRequestPtr& request)>;

  static constexpr double DEFAULT_TIMEOUT = 10;

  std::string Route;
  bool IsNotification = false;
  bool ConnectedOnly = false;
  bool LoginedOnly = false;
  JsonObjectPtr Message;
  std::optional<DateTime> SendDate;
  int32_t SendCount = 0;
  double Timeout = DEFAULT_TIMEOUT;  // 0 or less: never expires
  bool RetryWhenErrord = false;
  RespondedCallback Responded;
  RequestCallback Timeouted;
  RequestCallback Errored;

 private:
  friend class Network;
  double _sendSteady = 0;
  // The message's masked text as the transport logged it when sending; the later lines
  // about this request show the same text without writing the message again.
  std::string _sentText;

 public:

  bool IsUrl() const;
  bool Sent() const { return SendDate.has_value(); }
  // Sent more than Timeout seconds ago. Measured on the steady clock, so a change of the
  // device's clock or time zone neither expires requests nor keeps them alive.
  bool IsTimeout(double steadyNow) const;

  // `now` is the local date for the record and the logs, `steadyNow` the steady clock.
  void OnSent(const DateTime& now, double steadyNow);
  void Refresh();
  // The callbacks receive the shared record itself.
  static void OnResponded(const NetworkRequestPtr& request, const JsonObjectPtr& answer);
  static void OnTimeouted(const NetworkRequestPtr& request);
  static void OnErrored(const NetworkRequestPtr& request);
};

}  // namespace qemo
