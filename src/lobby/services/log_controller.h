// The remote log: while the server's "resource.log" is present, every log line up to its
// highest level ("resource.log.type") goes to the hosted log store as one GET of its
// web-tracking address, with the client's version, the device model and the player's id.
//
// Lines arrive on any thread and are handled on the main thread, reading the settings at
// that moment. The upload writes no line itself, and a line written while an upload is
// being sent (the web layer refusing its address) is never sent, so a bad address cannot
// feed itself. Lines are sent as written: what the connection layer masks stays masked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/log.h"
#include "engine/runtime/routine.h"
#include "store/store.h"

namespace qemo {

class LogController : public SingletonStore<LogController> {
 public:
  // {0} project, {1} host, {2} store, {3} the query.
  static constexpr const char* URL_FORMAT = "http://{0}.{1}/logstores/{2}/track?APIVersion=0.6.0&{3}";

  ~LogController() override;

  bool Enable() const;
  void SetEnable(bool enable);
  std::string Host() const;
  std::string Project() const;
  std::string LogStore() const;
  // The highest level sent; 0 (errors only) when missing.
  int32_t Type() const;

  // The level as the log store names it: "Error", "Assert", "Warning", "Log", "Exception".
  static const char* TypeName(engine::LogLevel type);
  // The address of one line, with the settings, version and player of this moment.
  std::string TrackUrl(const std::string& condition, const std::string& stackTrace, engine::LogLevel type) const;

  // Main thread: sends the line when on and its level is within the setting.
  void OnLogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogLevel type);

 private:
  friend class SingletonStore<LogController>;
  LogController();

  void OnLogUpdated(const JsonValue& value);
  engine::Routine Upload(std::string url);

  bool _enable = false;
  int _subscription = 0;
  // What the queued lines reach; gone with the service.
  std::shared_ptr<LogController*> _self;
};

}  // namespace qemo
