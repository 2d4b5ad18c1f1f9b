/*
 * Drives the upload of position fixes from a store switch, through a timer, to the network.
 * OnGpsUpdated reads the switch and SetEnable starts or stops the timer; its ticks run OnUpload,
 * which compares the bridge's fix with the stored one, stores it and sends it. The first accepted
 * answer reaches OnUploadResponded, which sets _hadUploaded and restarts the timer with the later
 * interval. The plain accessors work on the same stored fix that OnUpload compares against.
 */
#include "lobby/services/location_controller.h"

#include <memory>
#include <string>

#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "net/session/network_request.h"
#include "services/bridge.h"
#include "store/loom.h"

#define PATCH_CLASS LocationController

namespace qemo {

LocationController::LocationController() {
  PATCHABLE_VOID(LocationController);
  Bridge::Instance()->StartLocation();
  Root()->Updated(
      this, ResourceKeys::GPS_PATH, [this](Store*, ObserverCallbackEventArgs& e) { OnGpsUpdated(e.Context.Json()); },
      0);
}

LocationController::~LocationController() {
  Root()->Unregister(this);
  // The timer's callback holds a raw this, so it must not outlive the controller.
  Loom::CancelInvoke(_timer);
}

JsonObjectPtr LocationController::Location() const {
  PATCHABLE(Location);
  return Root()->GetObject(LOCATION_PATH);
}

void LocationController::SetLocation(const JsonObjectPtr& location) {
  PATCHABLE_VOID(SetLocation, location);
  // A null pointer is stored as a JSON null, after which OnUpload takes the bridge's next fix as
  // new.
  Root()->Set(LOCATION_PATH, location ? JsonValue(location) : JsonValue());
}

double LocationController::Latitude() const {
  PATCHABLE(Latitude);
  return Root()->GetDouble(LATITUDE_PATH);
}

void LocationController::SetLatitude(double value) {
  PATCHABLE_VOID(SetLatitude, value);
  Root()->Set(LATITUDE_PATH, JsonValue(value));
}

double LocationController::Longitude() const {
  PATCHABLE(Longitude);
  return Root()->GetDouble(LONGITUDE_PATH);
}

void LocationController::SetLongitude(double value) {
  PATCHABLE_VOID(SetLongitude, value);
  Root()->Set(LONGITUDE_PATH, JsonValue(value));
}

double LocationController::Altitude() const {
  PATCHABLE(Altitude);
  return Root()->GetDouble(ALTITUDE_PATH);
}

void LocationController::SetAltitude(double value) {
  PATCHABLE_VOID(SetAltitude, value);
  Root()->Set(ALTITUDE_PATH, JsonValue(value));
}

double LocationController::Accuracy() const {
  PATCHABLE(Accuracy);
  return Root()->GetDouble(ACCURACY_PATH);
}

void LocationController::SetAccuracy(double value) {
  PATCHABLE_VOID(SetAccuracy, value);
  Root()->Set(ACCURACY_PATH, JsonValue(value));
}

bool LocationController::Enable() const {
  PATCHABLE(Enable);
  return _enable;
}

void LocationController::SetEnable(bool enable) {
  PATCHABLE_VOID(SetEnable, enable);
  // A repeated switch value must not reach StartTimer, which would cancel the running timer and
  // begin its interval anew.
  if (enable == _enable) return;
  _enable = enable;
  if (enable) {
    StartTimer();
  } else {
    StopTimer();
  }
}

float LocationController::GetUploadInterval() const {
  PATCHABLE(GetUploadInterval);
  // Cycles are stored in milliseconds: 2500 gives 2.5 seconds. A value of 0 or below falls through
  // to the constant for the same phase.
  const float seconds =
      static_cast<float>(Root()->GetInt(_hadUploaded ? ResourceKeys::GPS_CYCLE2_PATH : ResourceKeys::GPS_CYCLE1_PATH)) /
      1000.0f;
  if (seconds > 0) return seconds;
  return _hadUploaded ? UPLOAD_INTERVAL : FIRST_UPLOAD_INTERVAL;
}

void LocationController::OnUpload(float delta) {
  PATCHABLE_VOID(OnUpload, delta);
  if (!UserController::Instance()->Logined()) return;
  JsonObjectPtr fix = Bridge::Instance()->Location;
  // Every fix the host delivers is a new object: the same one means nothing new.
  if (!fix || fix == Location()) return;
  // Stored before sending, so later ticks skip this fix even if its upload fails; with the retry
  // off as well, a failed fix is dropped and the next new one takes its place.
  SetLocation(fix);
  auto request = std::make_shared<NetworkRequest>();
  request->Route = UPDATE_ROUTE;
  request->Message = MakeObject({{"location", fix}});
  request->LoginedOnly = true;
  request->ConnectedOnly = false;
  request->RetryWhenErrord = false;
  request->Timeout = UPLOAD_TIMEOUT;
  request->Responded = [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { OnUploadResponded(answer); };
  NetworkController::Instance()->Request(request);
}

void LocationController::OnGpsUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnGpsUpdated, value);
  // A null leaves the switch and the timer as they are.
  if (value.IsNull()) return;
  if (!value.IsBool() && !value.IsNumber()) {
    engine::Log::Warning(std::string("LocationController: \"") + ResourceKeys::GPS_PATH +
                         "\" is no switch: " + WriteJson(value));
    return;
  }
  SetEnable(JsonUtil::ReadAs<bool>(value));
}

void LocationController::OnUploadResponded(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnUploadResponded, answer);
  // Passes once; later accepted answers leave the running timer alone. The restart is needed
  // because a running timer keeps the interval it was started with.
  if (JsonUtil::Ok(answer) && !_hadUploaded) {
    _hadUploaded = true;
    StopTimer();
    // The switch may have gone off while the answer was under way. The timer then stays stopped,
    // and the later interval applies from the next start.
    if (_enable) StartTimer();
  }
  CommandController::Instance()->ProcessMessage(answer, "cmds");
}

void LocationController::StartTimer() {
  PATCHABLE_VOID(StartTimer);
  // Cancelling first keeps a second start from leaving two timers running.
  Loom::CancelInvoke(_timer);
  _timer = Loom::InvokeRepeatedly([this](float delta) { OnUpload(delta); }, GetUploadInterval(), 0);
}

void LocationController::StopTimer() {
  PATCHABLE_VOID(StopTimer);
  Loom::CancelInvoke(std::exchange(_timer, 0));
}

}  // namespace qemo
