/*
 * Carries log lines from the thread that wrote them to an HTTP upload. The subscriber set up in
 * the constructor queues a line for the main thread, where OnLogMessageReceived applies the switch
 * and the level limit, TrackUrl builds the address and the Upload routine sends it. Two guards
 * support this path: a per-thread flag drops lines written while an upload is being started, and a
 * weak pointer to _self turns queued lines into no-ops once the controller is gone.
 */
#include "lobby/services/log_controller.h"

#include <utility>
#include <vector>

#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/composite_format.h"
#include "core/patch_slot.h"
#include "engine/platform/web_form.h"
#include "engine/platform/web_request.h"
#include "engine/runtime/application.h"
#include "engine/runtime/routine_patch.h"
#include "lobby/services/user_controller.h"
#include "store/loom.h"

#define PATCH_CLASS LogController

namespace qemo {

namespace {

// Set on the main thread while an upload is being made and sent: the lines written then
// are about the upload.
thread_local bool t_uploading = false;

// Raises the flag for one block and puts back the value it found. With two nested scopes the inner
// one saves and restores true, so the flag stays up until the outer one restores false.
class UploadScope {
 public:
  UploadScope() : outer_(std::exchange(t_uploading, true)) {}
  ~UploadScope() { t_uploading = outer_; }
  UploadScope(const UploadScope&) = delete;
  UploadScope& operator=(const UploadScope&) = delete;

 private:
  bool outer_;
};

// Any thread: hands the line to the main thread, unless it is about an upload.
void OnLogMessageReceivedThreaded(const std::weak_ptr<LogController*>& self, const std::string& condition,
                                  const std::string& stackTrace, engine::LogLevel type) {
  // Checked on the writing thread before queueing: the flag is per thread and may be down again by
  // the time the queued line runs.
  if (t_uploading) return;
  Loom::InvokeOnMainThread([self, condition, stackTrace, type] {
    if (std::shared_ptr<LogController*> alive = self.lock()) (*alive)->OnLogMessageReceived(condition, stackTrace, type);
  });
}

}  // namespace

LogController::LogController() : _self(std::make_shared<LogController*>(this)) {
  PATCHABLE_VOID(LogController);
  // The subscriber gets a weak pointer; a shared copy of _self would keep it alive past the reset
  // in the destructor.
  std::weak_ptr<LogController*> self = _self;
  _subscription = engine::Log::AddSubscriber([self](engine::LogLevel level, const std::string& text) {
    OnLogMessageReceivedThreaded(self, text, std::string(), level);
  });
  Root()->Updated(
      this, ResourceKeys::LOG_PATH, [this](Store*, ObserverCallbackEventArgs& e) { OnLogUpdated(e.Context.Json()); },
      0);
}

LogController::~LogController() {
  // The order matters: unsubscribing stops new lines, then dropping _self leaves lines already
  // queued with nothing to lock.
  engine::Log::RemoveSubscriber(_subscription);
  _self.reset();
  Root()->Unregister(this);
}

bool LogController::Enable() const {
  PATCHABLE(Enable);
  return _enable;
}

void LogController::SetEnable(bool enable) {
  PATCHABLE_VOID(SetEnable, enable);
  _enable = enable;
}

std::string LogController::Host() const {
  PATCHABLE(Host);
  return GetString(ResourceKeys::LOG_HOST_PATH);
}

std::string LogController::Project() const {
  PATCHABLE(Project);
  return GetString(ResourceKeys::LOG_PROJECT_PATH);
}

std::string LogController::LogStore() const {
  PATCHABLE(LogStore);
  return GetString(ResourceKeys::LOG_STORE_PATH);
}

int32_t LogController::Type() const {
  PATCHABLE(Type);
  return GetInt(ResourceKeys::LOG_TYPE_PATH);
}

const char* LogController::TypeName(engine::LogLevel type) {
  PATCHABLE_STATIC(TypeName, type);
  switch (type) {
    case engine::LogLevel::Error: return "Error";
    case engine::LogLevel::Assert: return "Assert";
    case engine::LogLevel::Warning: return "Warning";
    case engine::LogLevel::Log: return "Log";
    case engine::LogLevel::Exception: return "Exception";
  }
  // Reached for a value that matches no enumerator, such as one made by a cast.
  return "Log";
}

std::string LogController::TrackUrl(const std::string& condition, const std::string& stackTrace,
                                    engine::LogLevel type) const {
  PATCHABLE(TrackUrl, condition, stackTrace, type);
  // Encoded before it fills the format's last slot, since log text may hold characters such as &
  // or = that would split the query.
  const std::string query = engine::EncodeWebForm({
      {"condition", condition},
      {"stackTrace", stackTrace},
      {"type", TypeName(type)},
      {"version", ResourceController::Instance()->Version()},
      {"deviceModel", engine::Application::DeviceModel()},
      {"uid", std::to_string(UserController::Instance()->Id())},
  });
  return CompositeFormat::Format(URL_FORMAT, {JsonValue(Project()), JsonValue(Host()), JsonValue(LogStore()),
                                              JsonValue(query)});
}

void LogController::OnLogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                         engine::LogLevel type) {
  PATCHABLE_VOID(OnLogMessageReceived, condition, stackTrace, type);
  // The limit is inclusive: at 0, a level whose value is 0 passes and one whose value is 1 is
  // dropped.
  if (!_enable || Type() < static_cast<int32_t>(type)) return;
  // Covers building the address and starting the routine. The flag goes back when this method
  // returns, not when the web request ends.
  UploadScope scope;
  Loom::Instance()->StartRoutine(Upload(TrackUrl(condition, stackTrace, type)));
}

void LogController::OnLogUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnLogUpdated, value);
  // Presence is the switch: a value other than null turns uploads on, whatever it holds.
  SetEnable(!value.IsNull());
}

// Takes the address by value, so the coroutine's frame owns a copy after the caller's temporary is
// gone.
engine::Routine LogController::Upload(std::string url) {
  PATCHABLE_ROUTINE(Upload, url);
  // The answer is not read: the store takes the line or not.
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Send({.url = std::move(url)});
  co_await request;
}

}  // namespace qemo
