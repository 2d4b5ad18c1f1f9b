#include "engine/platform/web_request.h"

#include <algorithm>
#include <map>

#include "engine/platform/web_worker.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

// The main-thread side of every request: the running ones by id, the ones that ended on
// the main thread and wait for their callback, the worker, and the frame hook through
// which its results come in.
struct WebRequestHub {
  static WebRequestHub& Get() {
    static WebRequestHub hub;
    return hub;
  }
  ~WebRequestHub() { worker.Stop(); }

  void Attach(Runtime& runtime) {
    if (attached) return;
    attached = true;
    runtime.AddFrameHook(FrameHook::Web, [this] { Deliver(); });
    Runtime::OnShutdown([this] { Shutdown(); });
  }

  void Deliver() {
    std::map<uint64_t, WebProgress> progress;
    std::vector<WebOutcome> finished;
    worker.Take(progress, finished);
    std::vector<std::shared_ptr<WebRequest>> due = std::move(ended);
    ended.clear();
    // Callbacks may send or abort requests; each step looks the request up again.
    for (const auto& [id, figures] : progress) {
      auto it = running.find(id);
      if (it == running.end()) continue;
      std::shared_ptr<WebRequest> request = it->second;
      request->ReportProgress(figures.received, figures.total);
    }
    for (WebOutcome& outcome : finished) {
      auto it = running.find(outcome.id);
      if (it == running.end()) continue;  // aborted meanwhile
      std::shared_ptr<WebRequest> request = it->second;
      running.erase(it);
      request->ReportProgress(outcome.progress.received, outcome.progress.total);
      request->Finish(std::move(outcome.response));
      due.push_back(std::move(request));
    }
    for (const auto& request : due) request->RunDoneCallback();
  }

  // The runtime is going: no frame will deliver anything any more.
  void Shutdown() {
    worker.Stop();
    attached = false;
    std::map<uint64_t, std::shared_ptr<WebRequest>> dropped = std::move(running);
    running.clear();
    std::vector<std::shared_ptr<WebRequest>> undelivered = std::move(ended);
    ended.clear();
    for (auto& [id, request] : dropped) {
      request->Finish({.error = "aborted"});
      undelivered.push_back(request);
    }
    for (const auto& request : undelivered) {
      request->onDone_ = nullptr;
      request->onProgress_ = nullptr;
    }
  }

  WebWorker worker;
  std::map<uint64_t, std::shared_ptr<WebRequest>> running;
  std::vector<std::shared_ptr<WebRequest>> ended;
  uint64_t nextId = 1;
  bool attached = false;
};

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool HasControl(const std::string& text) { return std::any_of(text.begin(), text.end(), IsControl); }

// Why the request cannot go out as given; empty when it can. A line break in a header
// would smuggle in headers of its own, a NUL would cut a text short.
std::string Refusal(const WebRequestParams& params) {
  if (HasControl(params.url)) return "a control character in the URL";
  if (params.downloadPath.find('\0') != std::string::npos) return "a NUL in the download path";
  for (const auto& [name, value] : params.headers) {
    const bool badName = name.empty() || HasControl(name) ||
                         name.find_first_of(" :") != std::string::npos;
    if (badName) return "bad header name '" + name + "'";
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
      return "bad value of header '" + name + "'";
    }
  }
  return {};
}

// For log lines: control characters shown as '?', so that a URL cannot forge lines.
std::string Printable(std::string text) {
  std::replace_if(text.begin(), text.end(), IsControl, '?');
  return text;
}

}  // namespace

WebRequest::WebRequest(uint64_t id, WebRequestParams& params)
    : id_(id), url_(params.url), onDone_(std::move(params.onDone)), onProgress_(std::move(params.onProgress)) {}

std::shared_ptr<WebRequest> WebRequest::Send(WebRequestParams params) {
  WebRequestHub& hub = WebRequestHub::Get();
  std::shared_ptr<WebRequest> request(new WebRequest(hub.nextId++, params));
  Runtime* runtime = Runtime::Current();
  std::string refusal = runtime ? Refusal(params) : "no engine runtime";
  if (!refusal.empty()) {
    Log::Error("web request to " + Printable(request->url_) + " refused: " + Printable(refusal));
    request->Finish({.error = std::move(refusal)});
    if (runtime) {
      hub.Attach(*runtime);
      hub.ended.push_back(request);
    } else {
      request->onDone_ = nullptr;
      request->onProgress_ = nullptr;
    }
    return request;
  }
  hub.Attach(*runtime);
  WebOrder order;
  order.id = request->id_;
  order.url = std::move(params.url);
  if (params.form) {
    order.postBody = EncodeWebForm(*params.form);
  } else if (params.body) {
    order.postBody = std::move(params.body);
  }
  order.downloadPath = std::move(params.downloadPath);
  order.timeoutSeconds = params.timeoutSeconds;
  order.headers = std::move(params.headers);
  hub.running[request->id_] = request;
  hub.worker.Submit(std::move(order));
  return request;
}

double WebRequest::Progress() const {
  if (total_ == 0) return 0;
  return std::min(1.0, static_cast<double>(received_) / static_cast<double>(total_));
}

void WebRequest::Abort() {
  if (Done()) return;
  WebRequestHub& hub = WebRequestHub::Get();
  auto it = hub.running.find(id_);
  if (it == hub.running.end()) return;
  std::shared_ptr<WebRequest> self = it->second;
  hub.running.erase(it);
  hub.worker.Abort(id_);
  Finish({.error = "aborted"});
  hub.ended.push_back(std::move(self));
}

void WebRequest::ReportProgress(uint64_t received, uint64_t total) {
  if (received == received_ && total == total_) return;
  received_ = received;
  total_ = total;
  if (onProgress_) {
    const std::function<void(uint64_t, uint64_t)> callback = onProgress_;  // it may abort this request
    Log::Guarded([this] { return "progress callback of the web request to " + url_; },
                 [&] { callback(received, total); });
  }
}

void WebRequest::Finish(WebResponse response) {
  response_ = std::move(response);
  response_.done = true;
}

void WebRequest::RunDoneCallback() {
  onProgress_ = nullptr;
  std::function<void(const WebResponse&)> callback = std::move(onDone_);
  onDone_ = nullptr;
  if (callback) {
    Log::Guarded([this] { return "callback of the web request to " + url_; }, [&] { callback(response_); });
  }
}

}  // namespace qemo::engine
