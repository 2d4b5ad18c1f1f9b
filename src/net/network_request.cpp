/*
 * Keeps the send record of one request and runs its callbacks. OnSent stamps both a wall-clock
 * date and a steady time, and time-outs are measured from the steady one alone. The static helpers
 * run a callback only when the request and that callback are both set.
 */
#include "net/network_request.h"

#include "core/data_util.h"
#include "core/patch_slot.h"

namespace qemo {

bool NetworkRequest::IsUrl() const {
  PATCHABLE(NetworkRequest, IsUrl, this);
  return DataUtil::IsUrl(Route);
}

bool NetworkRequest::IsTimeout(double steadyNow) const {
  PATCHABLE(NetworkRequest, IsTimeout, this, steadyNow);
  // Strictly greater, and a Timeout of zero or less never expires: sent at 10.0 with Timeout 5, a
  // request still waits at 15.0.
  return Sent() && Timeout > 0 && steadyNow - _sendSteady > Timeout;
}

void NetworkRequest::OnSent(const DateTime& now, double steadyNow) {
  PATCHABLE_VOID(NetworkRequest, OnSent, this, now, steadyNow);
  SendDate = now;
  _sendSteady = steadyNow;
  ++SendCount;
}

void NetworkRequest::Refresh() {
  PATCHABLE_VOID(NetworkRequest, Refresh, this);
  SendDate.reset();
}

void NetworkRequest::OnResponded(const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(NetworkRequest, OnResponded, nullptr, request.get(), answer);
  if (request && request->Responded) request->Responded(request, answer);
}

void NetworkRequest::OnTimeouted(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(NetworkRequest, OnTimeouted, nullptr, request.get());
  if (request && request->Timeouted) request->Timeouted(request);
}

void NetworkRequest::OnErrored(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(NetworkRequest, OnErrored, nullptr, request.get());
  if (request && request->Errored) request->Errored(request);
}

}  // namespace qemo
