// Web requests: GET, form POST and downloads to a file, carried out by libcurl on one
// worker thread. Used on the main thread only: the worker never calls back; results and
// progress are handed over in the runtime's web frame hook, before the pre-update hooks,
// and the callbacks run there.
//
//   auto request = WebRequest::Send({.url = "https://example.org/gate/entry",
//                                    .onDone = [](const WebResponse& r) { ... }});
//   co_await request;  // inside a routine
//
// TLS peers and host names are always verified against the system's CA bundle. Accepted
// schemes: http, https and file; redirects are followed (to http and https only).
//
// The worker starts with the first request and stops when the current runtime shuts down
// (or the process ends); requests still running then are aborted without a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/web_form.h"

namespace qemo::engine {

// Name and value of each extra request header.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebResponse {
  // The status of the last HTTP answer; 0 when none came, and for file URLs.
  int status = 0;
  // The bytes received; empty for a download to a file.
  std::string body{};
  // Why the transfer failed (curl's text, "aborted", or why the request was refused); empty
  // when it worked, whatever the status.
  std::string error{};
  bool done = false;
};

struct WebRequestParams {
  std::string url{};
  // Set: a form POST of these members (empty: an empty body); otherwise a GET.
  std::optional<WebForm> form{};
  // Set, and no form: a POST of these bytes as they are, of the type a "Content-Type"
  // entry of `headers` names.
  std::optional<std::string> body{};
  // Not empty: the body is saved to this file instead of kept. The file is replaced only
  // when the whole body came without error and with a 2xx status (or from a file URL);
  // until then it lives in a temporary file beside it, removed on failure.
  std::string downloadPath{};
  // Real seconds until the transfer gives up; 0 or less: no limit.
  double timeoutSeconds = 0;
  WebHeaders headers{};
  // Once, when the request is done (also when it failed or was aborted).
  std::function<void(const WebResponse&)> onDone{};
  // Bytes received so far and the announced total (0 while unknown); at most once per
  // frame per request, and once more before onDone when the last figures were not shown.
  std::function<void(uint64_t received, uint64_t total)> onProgress{};
};

class WebRequest {
 public:
  // Starts the transfer. A request the worker cannot carry out (a header with a line break,
  // no current runtime) is done at once with an error; with no runtime its callback never
  // runs, as no frame will come.
  static std::shared_ptr<WebRequest> Send(WebRequestParams params);

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }
  bool Done() const { return response_.done; }
  // Complete once Done.
  const WebResponse& Response() const { return response_; }
  uint64_t BytesReceived() const { return received_; }
  uint64_t BytesTotal() const { return total_; }
  // Received share of the announced total; 0 while the total is unknown.
  double Progress() const;

  // Ends the transfer now: the request is done at once with the error "aborted", and onDone
  // gets that result in the next frame. Does nothing once done.
  void Abort();

 private:
  friend struct WebRequestHub;
  WebRequest(uint64_t id, WebRequestParams& params);

  // Main-thread steps of the web frame hook.
  void ReportProgress(uint64_t received, uint64_t total);
  void Finish(WebResponse response);
  void RunDoneCallback();

  uint64_t id_;
  std::string url_;
  std::function<void(const WebResponse&)> onDone_;
  std::function<void(uint64_t, uint64_t)> onProgress_;
  WebResponse response_;
  uint64_t received_ = 0;
  uint64_t total_ = 0;
};

}  // namespace qemo::engine
