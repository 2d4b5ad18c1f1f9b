/*
 * Stands in for a voice SDK: a recording becomes a silent AMR file, playback is a timer, and
 * transfers are web requests. A login must succeed before StartRecord; StopRecord then turns the
 * elapsed time into a file, which Upload reads back and posts from the main thread. FailNext
 * stores failure counts, and Failing uses them up one by one. The fields share one plain mutex
 * that cannot be locked twice, so Failing must be called without it, and answers are given after
 * it is released. The transfer tasks capture copies instead of the object, so they do not need it
 * to stay alive.
 */
#include "chat/local_voice_sdk.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json.h"
#include "engine/platform/web_form.h"
#include "engine/platform/web_request.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "store/store.h"

namespace qemo {

namespace {

namespace fs = std::filesystem;

// Data bytes after the table-of-contents byte, by frame type; -1 for the reserved types.
constexpr int kFrameBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0};

// The reason text that tells an injected failure from a real one. Calls that answer with a bare
// number, such as StartRecord, just give 1.
constexpr const char* kInjected = "failed on purpose";

// The calls below run on the worker: plain file access, no patchable helper.
// A text member of a JSON object's text; none for anything else.
std::optional<std::string> TextMember(std::string_view json, std::string_view key) {
  // Text that does not parse counts as a missing member, so callers need no handler of their own.
  // A member of another type is none too: {"uid": 7} holds no text "uid".
  try {
    const JsonObjectPtr object = ParseJson(json).Object();
    const JsonValue* value = object ? object->Find(key) : nullptr;
    if (const std::string* text = value ? value->String() : nullptr) return *text;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& path, uint64_t limit) {
  std::error_code error;
  // The size is checked before the file is opened, so an oversized file is not loaded into memory.
  // A file of exactly `limit` bytes passes.
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > limit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code error;
  // The error is not looked at: if the folder could not be made, opening the file below fails and
  // reports it.
  fs::create_directories(fs::path(path).parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush is part of the result because a small write may sit in the buffer, and an error
  // after this point would go unseen.
  return file && file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && file.flush();
}

double SteadyNow() { return engine::Runtime::CurrentFor("the voice stand-in").SteadySeconds(); }

// The answer's "url" when it is a 2xx JSON object with one; else the reason in `why`.
std::optional<std::string> UploadedUrl(const engine::WebResponse& response, std::string& why) {
  // The transport error goes first, since the status and body mean something only once an answer
  // has arrived.
  if (!response.error.empty()) {
    why = response.error;
    return std::nullopt;
  }
  if (response.status < 200 || response.status > 299) {
    why = "the upload was answered " + std::to_string(response.status);
    return std::nullopt;
  }
  std::optional<std::string> url = TextMember(response.body, "url");
  if (!url) why = "the upload's answer holds no \"url\"";
  return url;
}

}  // namespace

std::optional<LocalVoiceSdk::Call> LocalVoiceSdk::CallByName(std::string_view name) {
  // The match is exact, including case: "record" gives Call::StartRecord, "Record" gives none.
  for (const auto& [call, callName] : CALL_NAMES) {
    if (name == callName) return call;
  }
  return std::nullopt;
}

void LocalVoiceSdk::FailNext(Call call, int32_t times) {
  std::lock_guard lock(mutex_);
  // Counts add up: asking for 2 and then 1 makes the next 3 calls fail. A negative count adds 0,
  // so it cannot take back failures already asked for.
  failures_[call] += std::max(0, times);
}

bool LocalVoiceSdk::Failing(Call call) {
  std::lock_guard lock(mutex_);
  auto found = failures_.find(call);
  // A used-up entry stays in the map at 0, so finding the key is not enough to fail the call.
  if (found == failures_.end() || found->second <= 0) return false;
  --found->second;
  return true;
}

int32_t LocalVoiceSdk::Init(int32_t /*context*/, int32_t appId, const std::string& folder, bool /*test*/,
                            bool /*overseas*/) {
  // Failing stands first, so an injected failure is used up even when the app id would be refused
  // anyway.
  if (Failing(Call::Init) || appId <= 0) return 1;
  std::error_code error;
  fs::create_directories(folder, error);
  return error ? 1 : 0;
}

void LocalVoiceSdk::SetVolumeListener(VolumeListener listener) {
  std::lock_guard lock(mutex_);
  volumeListener_ = std::move(listener);
}

void LocalVoiceSdk::Login(const std::string& loginText, const std::string& /*serverId*/,
                          const std::vector<std::string>& /*wildcards*/, int32_t /*readStatus*/, Answer answer) {
  if (Failing(Call::Login)) {
    answer(1, kInjected);
    return;
  }
  const std::optional<std::string> uid = TextMember(loginText, "uid");
  if (!uid || uid->empty()) {
    answer(1, "the login text holds no \"uid\"");
    return;
  }
  {
    // The flag is set before the answer, so a StartRecord made from inside the answer already sees
    // the login. The inner block frees the lock first, or such a call would deadlock.
    std::lock_guard lock(mutex_);
    loggedIn_ = true;
  }
  answer(0, "");
}

void LocalVoiceSdk::Logout() {
  std::lock_guard lock(mutex_);
  loggedIn_ = false;
}

void LocalVoiceSdk::SetRecordSettings(bool volumeNotifications) {
  std::lock_guard lock(mutex_);
  volumeNotifications_ = volumeNotifications;
}

int32_t LocalVoiceSdk::StartRecord(const std::string& path, int32_t /*mode*/, const std::string& extra) {
  if (Failing(Call::StartRecord)) return 1;
  VolumeListener listener;
  {
    std::lock_guard lock(mutex_);
    // A second start is refused while one recording runs, and the first keeps its path and start
    // time.
    if (!loggedIn_ || recordStart_) return 1;
    recordStart_ = SteadyNow();
    recordPath_ = path;
    recordExtra_ = extra;
    // The listener is copied under the lock and called after it, so it may call back into this
    // class.
    if (volumeNotifications_) listener = volumeListener_;
  }
  // Silence, as recorded.
  if (listener) listener(0);
  return 0;
}

void LocalVoiceSdk::StopRecord(StopAnswer onStop, UploadAnswer onUpload, RecognitionAnswer onRecognition) {
  std::optional<double> start;
  std::string path;
  std::string extra;
  {
    // The start time is taken and cleared in one locked step, so two stops cannot finish the same
    // recording. The recording is over even when the stop then fails.
    std::lock_guard lock(mutex_);
    start = recordStart_;
    path = recordPath_;
    extra = recordExtra_;
    recordStart_.reset();
  }
  std::string why;
  double seconds = 0;
  if (!start) {
    why = "nothing is being recorded";
  } else if (Failing(Call::StopRecord)) {
    why = kInjected;
  } else {
    // Longer recordings are cut to the limit: after 12 s the file holds 10 s, which is 500 frames.
    seconds = std::clamp(SteadyNow() - *start, 0.0, MAX_RECORD_SECONDS);
    if (!WriteFile(path, SilentAmr(seconds))) why = "cannot write " + path;
  }
  if (!why.empty()) {
    // All three answers are given on failure as well, so a caller waiting for any one of them is
    // not left hanging.
    onStop(1, why, 0, extra);
    onUpload(1, why, "");
    onRecognition(1, why, "");
    return;
  }
  // The milliseconds come from the clock, not from the whole frames in the file: 1.234 s answers
  // 1234, while the file holds 62 frames, or 1.24 s.
  onStop(0, "", std::llround(seconds * 1000), extra);
  Upload(path, onUpload);
  onRecognition(0, "", "");
}

void LocalVoiceSdk::Upload(const std::string& path, const UploadAnswer& onUpload) {
  if (Failing(Call::Upload)) {
    onUpload(1, kInjected, "");
    return;
  }
  std::optional<std::string> bytes = ReadFile(path, MAX_FILE_BYTES);
  if (!bytes) {
    onUpload(1, "no file within " + std::to_string(MAX_FILE_BYTES) + " bytes at " + path, "");
    return;
  }
  const std::string name = fs::path(path).filename().string();
  // The upload address is the main thread's to read, and web requests are sent there.
  Loom::InvokeOnMainThread([body = std::move(*bytes), name, onUpload] {
    const std::string address = Store::Root()->Get<std::string>(ResourceKeys::VOICE_UPLOAD_URL_PATH);
    if (address.empty()) {
      onUpload(1, "the server configuration holds no voice upload address", "");
      return;
    }
    // The name is form-encoded because it may hold characters with a meaning in an address. The
    // "?" is added here, so the configured address must not bring its own query.
    engine::WebRequest::Send({.url = address + "?" + engine::EncodeWebForm({{"name", name}}),
                              .body = body,
                              .timeoutSeconds = TRANSFER_TIMEOUT,
                              .headers = {{"Content-Type", "audio/amr"}},
                              .onDone = [onUpload](const engine::WebResponse& response) {
                                std::string why;
                                const std::optional<std::string> url = UploadedUrl(response, why);
                                onUpload(url ? 0 : 1, url ? "" : why, url.value_or(""));
                              }});
  });
}

void LocalVoiceSdk::Download(const std::string& url, const std::string& path, const std::string& /*fileId*/,
                             Answer answer) {
  if (Failing(Call::Download)) {
    answer(1, kInjected);
    return;
  }
  Loom::InvokeOnMainThread([url, path, answer] {
    // Web requests also read file addresses: an address from a peer must not copy a local file.
    if (!DataUtil::IsUrl(url)) {
      answer(1, "no http or https address");
      return;
    }
    engine::WebRequest::Send({.url = url,
                              .downloadPath = path,
                              .timeoutSeconds = TRANSFER_TIMEOUT,
                              .onDone = [path, answer](const engine::WebResponse& response) {
                                if (!response.error.empty() || response.status < 200 || response.status > 299) {
                                  answer(1, response.error.empty() ? "the download was answered " +
                                                                         std::to_string(response.status)
                                                                   : response.error);
                                  return;
                                }
                                std::error_code error;
                                // The body goes straight to the target path, so its size is
                                // checked only after the transfer, and a file over the limit is
                                // removed again.
                                const uintmax_t size = fs::file_size(path, error);
                                if (error || size > MAX_FILE_BYTES) {
                                  fs::remove(path, error);
                                  answer(1, "the download is over " + std::to_string(MAX_FILE_BYTES) + " bytes");
                                  return;
                                }
                                answer(0, "");
                              }});
  });
}

void LocalVoiceSdk::StartPlay(const std::string& path, const std::string& /*url*/, const std::string& /*extra*/,
                              FinishAnswer onFinish) {
  // The running playback ends first, even if the new file then turns out not to be playable.
  StopPlay();
  const std::optional<std::string> bytes = ReadFile(path, MAX_FILE_BYTES);
  // -1 stands for both an unreadable file and one that is no AMR, so the single range test below
  // covers them. A file with no frames gives 0 and still plays.
  const double seconds = bytes ? AmrSeconds(*bytes).value_or(-1) : -1;
  if (Failing(Call::Play) || seconds < 0 || seconds > MAX_RECORD_SECONDS) {
    onFinish(1);
    return;
  }
  // The sound line a real player's output would be.
  engine::Log::Info("LocalVoiceSdk: playing " + fs::path(path).filename().string() + " for " +
                    std::to_string(std::lround(seconds * 1000)) + " ms");
  std::lock_guard lock(mutex_);
  playTimer_ = Loom::InvokeOnMainThread([onFinish] { onFinish(0); }, static_cast<float>(seconds));
}

void LocalVoiceSdk::StopPlay() {
  int32_t timer = 0;
  {
    std::lock_guard lock(mutex_);
    // The swap leaves 0 behind, so a second stop does not cancel the same timer again. No finish
    // answer is given from here.
    std::swap(timer, playTimer_);
  }
  Loom::CancelInvoke(timer);
}

std::optional<double> LocalVoiceSdk::AmrSeconds(const std::string& bytes) {
  const std::string magic = AMR_MAGIC;
  // Input shorter than the magic compares unequal, so empty bytes give none.
  if (bytes.compare(0, magic.size(), magic) != 0) return std::nullopt;
  int64_t frames = 0;
  for (size_t at = magic.size(); at < bytes.size(); ++frames) {
    const auto toc = static_cast<unsigned char>(bytes[at]);
    // The first bit is padding in the storage format.
    const int data = (toc & 0x80) ? -1 : kFrameBytes[(toc >> 3) & 0x0F];
    // A reserved type or a frame cut off by the end of the file rejects the whole file. With a
    // first byte of 0x3C the type is 7, so 31 data bytes must follow and the next frame starts 32
    // bytes on.
    if (data < 0 || at + 1 + static_cast<size_t>(data) > bytes.size()) return std::nullopt;
    at += 1 + static_cast<size_t>(data);
  }
  return static_cast<double>(frames) * FRAME_SECONDS;
}

std::string LocalVoiceSdk::SilentAmr(double seconds) {
  // A silent frame is its single leading byte with no data, so 1.5 s gives 75 frames and a file of
  // 6 + 75 = 81 bytes. Under half a frame only the magic is left, which AmrSeconds reads as 0 s.
  const auto frames = static_cast<size_t>(std::max(0LL, std::llround(seconds / FRAME_SECONDS)));
  return std::string(AMR_MAGIC) + std::string(frames, static_cast<char>(SILENT_FRAME));
}

}  // namespace qemo
