// The location reports: while the server's switch "resource.GPS" is on, a repeating timer
// hands the native host's newest fix to the lobby server, at most once per fix. The
// interval is the first cycle until the server has accepted one upload, the second cycle
// from then on; it is read whenever the timer starts.
//
// Main thread only: the timer runs on the main-thread runner and fixes arrive there.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class LocationController : public SingletonStore<LocationController> {
 public:
  // The last fix uploaded, as the native host delivered it.
  static constexpr const char* LOCATION_PATH = "location";
  static constexpr const char* LATITUDE_PATH = "location.latitude";
  static constexpr const char* LONGITUDE_PATH = "location.longitude";
  static constexpr const char* ALTITUDE_PATH = "location.altitude";
  static constexpr const char* ACCURACY_PATH = "location.accuracy";

  static constexpr const char* UPDATE_ROUTE = "lobby.gps.update";
  // Seconds, when the server gives no cycle above 0.
  static constexpr float FIRST_UPLOAD_INTERVAL = 5;
  static constexpr float UPLOAD_INTERVAL = 60;
  // Seconds; the configured request time-out does not apply to uploads.
  static constexpr double UPLOAD_TIMEOUT = 30;

  ~LocationController() override;

  JsonObjectPtr Location() const;
  void SetLocation(const JsonObjectPtr& location);
  double Latitude() const;
  void SetLatitude(double value);
  double Longitude() const;
  void SetLongitude(double value);
  double Altitude() const;
  void SetAltitude(double value);
  double Accuracy() const;
  void SetAccuracy(double value);

  bool Enable() const;
  // On: the timer starts, its first tick in the runner's next pass; off: it stops.
  // Setting the current value changes nothing.
  void SetEnable(bool enable);
  // Seconds.
  float GetUploadInterval() const;
  // The timer's tick: uploads the bridge's fix when logged in and the fix is new.
  void OnUpload(float delta);

 private:
  friend class SingletonStore<LocationController>;
  LocationController();

  void OnGpsUpdated(const JsonValue& value);
  void OnUploadResponded(const JsonObjectPtr& answer);
  void StartTimer();
  void StopTimer();

  bool _enable = false;
  bool _hadUploaded = false;
  int32_t _timer = 0;
};

}  // namespace qemo
