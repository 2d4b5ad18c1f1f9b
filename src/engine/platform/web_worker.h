// The thread behind WebRequest: runs every transfer on one curl multi handle. Orders and
// aborts come in, progress and results go out, through queues under one lock; the thread
// knows transfers by id only and never touches a WebRequest.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/web_request.h"

namespace qemo::engine {

struct WebOrder {
  uint64_t id = 0;
  std::string url;
  std::optional<std::string> postBody;  // URL-encoded form; none for a GET
  std::string downloadPath;
  double timeoutSeconds = 0;
  WebHeaders headers;
};

struct WebProgress {
  uint64_t received = 0;
  uint64_t total = 0;
  friend bool operator==(const WebProgress&, const WebProgress&) = default;
};

struct WebOutcome {
  uint64_t id = 0;
  WebResponse response;
  WebProgress progress;  // the final figures
};

class WebWorker {
 public:
  WebWorker();
  ~WebWorker();
  WebWorker(const WebWorker&) = delete;
  WebWorker& operator=(const WebWorker&) = delete;

  // Starts the thread when it is not running.
  void Submit(WebOrder order);
  // Ends that transfer without an outcome and removes its temporary file.
  void Abort(uint64_t id);
  // Ends every transfer as Abort does, joins the thread and forgets every queued report.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // Newest progress per transfer and the finished transfers in order, since the last call.
  void Take(std::map<uint64_t, WebProgress>& progress, std::vector<WebOutcome>& finished);

 private:
  struct Transfer;
  static size_t OnData(char* data, size_t size, size_t count, void* transfer);
  static int OnProgress(void* transfer, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

  void Run();
  std::unique_ptr<Transfer> Begin(const WebOrder& order, std::string& failure);
  WebOutcome Finish(Transfer& transfer, CURLcode result);
  void Post(WebOutcome outcome);

  std::mutex mutex_;  // guards the queues below
  std::vector<WebOrder> orders_;
  std::vector<uint64_t> aborts_;
  bool stopping_ = false;
  std::map<uint64_t, WebProgress> progress_;
  std::vector<WebOutcome> finished_;

  CURLM* multi_ = nullptr;  // made before the thread starts, freed after it ends
  std::thread thread_;
};

}  // namespace qemo::engine
