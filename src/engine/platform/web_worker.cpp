/*
 * Carries out web transfers side by side on one thread with curl's multi interface. Submit and
 * Abort leave orders and ids in lists under the mutex and wake the thread. Run takes the lists
 * over, begins or drops transfers, lets curl work and posts each outcome, which Take hands to the
 * caller with the latest progress. Transfers belong to the thread alone. Submit, Abort and Stop
 * look at the thread handle and multi_ without the lock, so they must all be called from one
 * thread.
 */
#include "engine/platform/web_worker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace qemo::engine {

// Owns all that one transfer needs, so destroying it is the whole cleanup, whether it ended, was
// aborted or never got going. Curl keeps pointers to it and to its error buffer, so it must not
// move in memory; Run holds it by unique_ptr.
struct WebWorker::Transfer {
  WebWorker* worker = nullptr;
  CURLM* multi = nullptr;  // set once the easy handle is added
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string target;  // download path; empty: the body is kept
  std::string part;    // the temporary file the download is written to
  std::FILE* file = nullptr;
  // Set by OnData; Finish prefers it to curl's own text, as it names the file and the cause.
  std::string writeFailure;
  WebProgress progress;  // as last reported
  char error[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // The temporary file goes first, so that it is gone once the connection is closed.
  ~Transfer() {
    if (file) std::fclose(file);
    if (!part.empty()) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
    }
    // The handle has to leave the multi handle before it is cleaned up. The header list goes last,
    // as curl uses it without copying it.
    if (multi) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

bool Is2xx(long status) { return status >= 200 && status <= 299; }

}  // namespace

WebWorker::WebWorker() {
  // Thread-safe in this curl; done once, here on the main thread anyway.
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

WebWorker::~WebWorker() {
  Stop();
  curl_global_cleanup();
}

void WebWorker::Submit(WebOrder order) {
  // True for the first order and again after Stop. multi_ is made before the thread starts,
  // because the thread reads it without a lock.
  if (!thread_.joinable()) {
    multi_ = curl_multi_init();
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
  }
  {
    std::lock_guard lock(mutex_);
    orders_.push_back(std::move(order));
  }
  // Ends the current poll, or the next one if the thread is busy, so the order does not wait for
  // the poll's time limit.
  curl_multi_wakeup(multi_);
}

// Only leaves the id for the thread. The transfer may still finish before that, so an outcome for
// an aborted id can turn up in Take.
void WebWorker::Abort(uint64_t id) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    aborts_.push_back(id);
  }
  curl_multi_wakeup(multi_);
}

void WebWorker::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    // Joined without the lock, which Run needs to see the flag. Only then may multi_ go, as Run
    // uses it until it returns.
    thread_.join();
  }
  if (multi_) curl_multi_cleanup(std::exchange(multi_, nullptr));
  // Results not yet taken are dropped. With the flag reset, a later Submit starts a new thread; a
  // second Stop finds nothing to do.
  std::lock_guard lock(mutex_);
  orders_.clear();
  aborts_.clear();
  progress_.clear();
  finished_.clear();
  stopping_ = false;
}

void WebWorker::Take(std::map<uint64_t, WebProgress>& progress, std::vector<WebOutcome>& finished) {
  std::lock_guard lock(mutex_);
  progress = std::move(progress_);
  finished = std::move(finished_);
  // A moved-from container may still hold elements, so both are emptied explicitly.
  progress_.clear();
  finished_.clear();
}

void WebWorker::Post(WebOutcome outcome) {
  std::lock_guard lock(mutex_);
  // The outcome carries the final figures, so older ones must not be handed out beside it.
  progress_.erase(outcome.id);
  finished_.push_back(std::move(outcome));
}

// ---- the thread

void WebWorker::Run() {
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
  for (;;) {
    std::vector<WebOrder> orders;
    std::vector<uint64_t> aborts;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      orders.swap(orders_);
      aborts.swap(aborts_);
    }
    for (const WebOrder& order : orders) {
      std::string failure;
      // On failure the half-made transfer is already gone, so the outcome is built here, with
      // status 0 and only the error text.
      std::unique_ptr<Transfer> transfer = Begin(order, failure);
      if (!transfer) {
        WebOutcome outcome{order.id, {}, {}};
        outcome.response.error = failure;
        outcome.response.done = true;
        Post(std::move(outcome));
        continue;
      }
      transfers[order.id] = std::move(transfer);
    }
    // After the new orders, so that an order and its abort arriving in the same pass cancel out.
    // An id that has already finished is not found and changes nothing.
    for (const uint64_t id : aborts) transfers.erase(id);

    int running = 0;
    // Does not wait for the network; OnData and OnProgress run inside this call, on this thread.
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      char* data = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
      auto* transfer = reinterpret_cast<Transfer*>(data);
      const CURLcode result = message->data.result;  // message is invalid after removal
      // Finish needs the transfer alive. Erasing comes before Post, so that the temporary file is
      // gone and the handle closed when the outcome becomes visible.
      WebOutcome outcome = Finish(*transfer, result);
      transfers.erase(transfer->id);
      Post(std::move(outcome));
    }
    // 1000 ms is only the upper limit: socket activity, curl's own timers and a wakeup end the
    // wait sooner.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  // Transfers still running end here without an outcome, while multi_ still exists for them to be
  // removed from.
  transfers.clear();
}

// Returns null with failure set when the transfer cannot start; the Transfer's destructor undoes
// whatever was set up by then.
std::unique_ptr<WebWorker::Transfer> WebWorker::Begin(const WebOrder& order, std::string& failure) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.worker = this;
  t.id = order.id;
  t.easy = curl_easy_init();
  if (!t.easy) {
    failure = "cannot make a curl handle";
    return nullptr;
  }
  if (!order.downloadPath.empty()) {
    t.target = order.downloadPath;
    // The id keeps two downloads to one target apart: "a.zip" with id 7 is written to
    // "a.zip.7.part". Being in the same folder, it can be renamed into place.
    const std::string part = order.downloadPath + "." + std::to_string(order.id) + ".part";
    t.file = std::fopen(part.c_str(), "wb");
    if (!t.file) {
      failure = "cannot write " + part + ": " + ErrnoText(errno);
      return nullptr;
    }
    // Set only once the file is open, as the destructor removes whatever this names.
    t.part = part;
  }

  CURL* e = t.easy;
  // The first option that fails stops the chain and the request, so none goes out without the
  // scheme limits or the TLS checks.
  CURLcode rc = curl_easy_setopt(e, CURLOPT_URL, order.url.c_str());
  if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (rc != CURLE_OK) {
    failure = curl_easy_strerror(rc);
    return nullptr;
  }
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebWorker::OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // Curl calls the progress function only when this is 0.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &WebWorker::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  // 2.5 seconds become 2500 ms; the cap keeps a huge value within range of the cast to long.
  if (order.timeoutSeconds > 0) {
    // At least 1 ms, as 0 would mean no limit.
    const double ms = std::ceil(std::min(order.timeoutSeconds * 1000.0, double(std::numeric_limits<long>::max() / 2)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(ms)));
  }
  for (const auto& [name, value] : order.headers) {
    // Null leaves the old list intact, so t.headers changes only on success and the old list is
    // still freed.
    curl_slist* more = curl_slist_append(t.headers, (name + ": " + value).c_str());
    if (!more) {
      failure = "cannot add a header";
      return nullptr;
    }
    t.headers = more;
  }
  if (order.postBody) {
    // No "Expect: 100-continue" round trip before larger bodies.
    curl_slist* more = curl_slist_append(t.headers, "Expect:");
    if (more) t.headers = more;
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before the copy: curl then copies that many bytes, zero bytes included.
    // A copy is needed because the order is gone once Run has begun its batch.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(order.postBody->size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, order.postBody->c_str());
  }
  if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  const CURLMcode added = curl_multi_add_handle(multi_, e);
  if (added != CURLM_OK) {
    failure = curl_multi_strerror(added);
    return nullptr;
  }
  // Tells the destructor that the handle has to be taken out of the multi handle.
  t.multi = multi_;
  return transfer;
}

WebOutcome WebWorker::Finish(Transfer& t, CURLcode result) {
  WebOutcome outcome;
  outcome.id = t.id;
  WebResponse& response = outcome.response;
  response.done = true;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  curl_off_t received = 0;
  // Curl gives -1 for an unknown length; it is passed on as 0.
  curl_off_t total = -1;
  curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
  curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  outcome.progress = {static_cast<uint64_t>(std::max<curl_off_t>(received, 0)),
                      static_cast<uint64_t>(std::max<curl_off_t>(total, 0))};

  if (result != CURLE_OK) {
    // The most specific text wins: the file error, then curl's message for this transfer, then its
    // general one for the code.
    response.error = !t.writeFailure.empty() ? t.writeFailure : t.error[0] ? std::string(t.error) : curl_easy_strerror(result);
  }
  if (t.file) {
    // Flushed before the rename, so that a full disk shows while the old target is still in place.
    const bool flushed = std::fflush(t.file) == 0;
    const int flushError = errno;
    std::fclose(std::exchange(t.file, nullptr));
    if (response.error.empty() && !flushed) response.error = "cannot write " + t.part + ": " + ErrnoText(flushError);
    // Status 0 is a file URL. A 404 leaves the error empty but skips the rename, so the target
    // stays as it was and the destructor removes the temporary file.
    if (response.error.empty() && (status == 0 || Is2xx(status))) {
      std::error_code failed;
      std::filesystem::rename(t.part, t.target, failed);
      if (failed) {
        response.error = "cannot save " + t.target + ": " + failed.message();
      } else {
        t.part.clear();  // nothing left to remove
      }
    }
  } else {
    response.body = std::move(t.body);
  }
  return outcome;
}

// Runs for each piece of the body; a return value other than the bytes offered makes curl fail the
// transfer.
size_t WebWorker::OnData(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (!t.file) {
    t.body.append(data, bytes);
    return bytes;
  }
  if (std::fwrite(data, 1, bytes, t.file) != bytes) {
    t.writeFailure = "cannot write " + t.part + ": " + ErrnoText(errno);
    return 0;  // ends the transfer
  }
  return bytes;
}

int WebWorker::OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  // Curl passes the total first, WebProgress takes the received bytes first.
  const WebProgress now{static_cast<uint64_t>(std::max<curl_off_t>(dlNow, 0)),
                        static_cast<uint64_t>(std::max<curl_off_t>(dlTotal, 0))};
  if (now == t.progress) return 0;
  t.progress = now;
  std::lock_guard lock(t.worker->mutex_);
  // Overwrites figures not yet taken, so Take gives at most one entry per transfer, the latest.
  t.worker->progress_[t.id] = now;
  return 0;
}

}  // namespace qemo::engine
