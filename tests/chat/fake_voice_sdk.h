// The voice SDK as the voice service's tests play it. Every call is noted as one line,
// "<call> <arguments> @main" or "@worker" by the thread it came on, once the call has
// done its work (its answers are on their way then); answers come from a thread of the
// fake's own, as a device SDK's would, with the outcomes the test set. A playback
// finishes only when the test says so (FinishPlay).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chat/local_voice_sdk.h"
#include "chat/voice_sdk.h"

namespace qemo::test {

class FakeVoiceSdk : public IVoiceSdk {
 public:
  // What the next answers carry.
  struct Outcomes {
    int32_t init = 0;
    int32_t login = 0;
    int32_t start = 0;
    int32_t stop = 0;
    int64_t milliseconds = 2000;
    int32_t upload = 0;
    std::string url = "http://127.0.0.1:9/voice/";  // the file name follows
    // The upload's answer before the stop's.
    bool uploadFirst = false;
    int32_t download = 0;
  };

  explicit FakeVoiceSdk(std::thread::id mainThread) : main_(mainThread) {}
  ~FakeVoiceSdk() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
  }

  Outcomes outcomes;

  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls noted since the last Take (at most `count` of them, the earliest).
  std::vector<std::string> Take(size_t count = static_cast<size_t>(-1)) {
    std::lock_guard lock(mutex_);
    const size_t end = std::min(calls_.size(), taken_ + std::min(count, calls_.size()));
    std::vector<std::string> taken(calls_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                   calls_.begin() + static_cast<std::ptrdiff_t>(end));
    taken_ = end;
    return taken;
  }
  // `count` calls have come since the last Take and every answer is out (handed to the
  // main-thread runner).
  bool Ready(size_t count) {
    std::lock_guard lock(mutex_);
    return calls_.size() >= taken_ + count && inFlight_ == 0;
  }
  // The finish answer of the latest playback (or of the nth, from 0), from the fake's thread.
  void FinishPlay(int32_t result) { FinishPlay(result, static_cast<size_t>(-1)); }
  void FinishPlay(int32_t result, size_t nth) {
    FinishAnswer finish;
    {
      std::lock_guard lock(mutex_);
      if (finishes_.empty()) return;
      finish = finishes_[std::min(nth, finishes_.size() - 1)];
    }
    Answer([finish, result] { finish(result); });
    std::lock_guard lock(mutex_);
    Launch();
  }

  int32_t Init(int32_t context, int32_t appId, const std::string& folder, bool test, bool overseas) override {
    Note("Init " + std::to_string(context) + " " + std::to_string(appId) + " " + folder + " " + Flag(test) + " " +
         Flag(overseas));
    return outcomes.init;
  }
  void SetVolumeListener(VolumeListener listener) override {
    Note("SetVolumeListener");
    std::lock_guard lock(mutex_);
    volume_ = std::move(listener);
  }
  void Login(const std::string& loginText, const std::string& serverId, const std::vector<std::string>& wildcards,
             int32_t readStatus, Answer answer) override {
    std::string list;
    for (const std::string& w : wildcards) list += (list.empty() ? "" : ",") + w;
    const int32_t result = outcomes.login;
    Answer([answer, result] { answer(result, result == 0 ? "" : "denied"); });
    Note("Login " + loginText + " " + serverId + " " + list + " " + std::to_string(readStatus));
  }
  void Logout() override { Note("Logout"); }
  void SetRecordSettings(bool volumeNotifications) override { Note("SetRecordSettings " + Flag(volumeNotifications)); }
  int32_t StartRecord(const std::string& path, int32_t mode, const std::string& extra) override {
    {
      std::lock_guard lock(mutex_);
      extra_ = extra;
    }
    if (outcomes.start == 0) {
      // What a recorder leaves behind.
      Write(path, LocalVoiceSdk::SilentAmr(2));
      VolumeListener volume;
      {
        std::lock_guard lock(mutex_);
        volume = volume_;
      }
      if (volume) Answer([volume] { volume(42); });
    }
    Note("StartRecord " + path + " " + std::to_string(mode) + " " + extra);
    return outcomes.start;
  }
  void StopRecord(StopAnswer onStop, UploadAnswer onUpload, RecognitionAnswer onRecognition) override {
    std::string extra;
    {
      std::lock_guard lock(mutex_);
      extra = extra_;
    }
    const Outcomes o = outcomes;
    Answer([o, extra, onStop, onUpload, onRecognition] {
      auto upload = [&] { onUpload(o.upload, o.upload == 0 ? "" : "refused", o.upload == 0 ? o.url + extra : ""); };
      if (o.uploadFirst) upload();
      onStop(o.stop, o.stop == 0 ? "" : "broken", o.stop == 0 ? o.milliseconds : 0, extra);
      if (!o.uploadFirst) upload();
      onRecognition(0, "", "");
    });
    Note("StopRecord");
  }
  void Download(const std::string& url, const std::string& path, const std::string& fileId, Answer answer) override {
    const int32_t result = outcomes.download;
    if (result == 0) Write(path, LocalVoiceSdk::SilentAmr(1));
    Answer([answer, result] { answer(result, result == 0 ? "" : "gone"); });
    Note("Download " + url + " " + fileId);
  }
  void StartPlay(const std::string& path, const std::string& url, const std::string& extra,
                 FinishAnswer onFinish) override {
    {
      std::lock_guard lock(mutex_);
      finishes_.push_back(std::move(onFinish));
    }
    Note("StartPlay " + path + (url.empty() ? "" : " " + url) + (extra == path ? "" : " extra " + extra));
  }
  void StopPlay() override { Note("StopPlay"); }

 private:
  static std::string Flag(bool value) { return value ? "true" : "false"; }
  static void Write(const std::string& path, const std::string& bytes);

  // Notes the call, then lets the answers it prepared go.
  void Note(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call + (std::this_thread::get_id() == main_ ? " @main" : " @worker"));
    Launch();
  }
  // An answer counts as on its way from here on; it leaves with the next Note or Launch.
  void Answer(std::function<void()> deliver) {
    std::lock_guard lock(mutex_);
    ++inFlight_;
    prepared_.push_back(std::move(deliver));
  }
  // Under the lock.
  void Launch() {
    for (std::function<void()>& deliver : prepared_) {
      threads_.emplace_back([this, deliver = std::move(deliver)] {
        deliver();
        std::lock_guard done(mutex_);
        --inFlight_;
      });
    }
    prepared_.clear();
  }

  const std::thread::id main_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
  size_t taken_ = 0;
  int inFlight_ = 0;
  std::vector<std::function<void()>> prepared_;
  std::vector<std::thread> threads_;
  VolumeListener volume_;
  std::string extra_;
  std::vector<FinishAnswer> finishes_;
};

inline void FakeVoiceSdk::Write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace qemo::test
