/*
 * Keeps the send record of one server call and runs its callbacks: OnSent stamps it, IsTimeout
 * measures from that stamp, and Refresh makes it unsent again.
 */
#include "net/session/network_request.h"

#include "core/data_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS NetworkRequest

namespace qemo {

bool NetworkRequest::IsUrl() const {
  PATCHABLE(IsUrl);
  return DataUtil::IsUrl(Route);
}

// Exactly Timeout seconds is not yet late: sent at 100 with Timeout 10, it is still in time at 110
// and expired at 110.5.
bool NetworkRequest::IsTimeout(double steadyNow) const {
  PATCHABLE(IsTimeout, steadyNow);
  return Sent() && Timeout > 0 && steadyNow - _sendSteady > Timeout;
}

void NetworkRequest::OnSent(const DateTime& now, double steadyNow) {
  PATCHABLE_VOID(OnSent, now, steadyNow);
  SendDate = now;
  _sendSteady = steadyNow;
  ++SendCount;
}

// SendCount is kept, so resends still count towards the retry limit.
void NetworkRequest::Refresh() {
  PATCHABLE_VOID(Refresh);
  SendDate.reset();
}

void NetworkRequest::OnResponded(const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
  PATCHABLE_STATIC_VOID(OnResponded, request.get(), answer);
  if (request && request->Responded) request->Responded(request, answer);
}

void NetworkRequest::OnTimeouted(const NetworkRequestPtr& request) {
  PATCHABLE_STATIC_VOID(OnTimeouted, request.get());
  if (request && request->Timeouted) request->Timeouted(request);
}

void NetworkRequest::OnErrored(const NetworkRequestPtr& request) {
  PATCHABLE_STATIC_VOID(OnErrored, request.get());
  if (request && request->Errored) request->Errored(request);
}

}  // namespace qemo
