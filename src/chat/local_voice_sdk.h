// The voice SDK the client runs with where no device SDK is at hand: the same calls and
// answers, carried out with real files and the server's HTTP host.
//
// - Recording: StartRecord notes the time on the runtime's steady clock; StopRecord writes
//   a real AMR file (AMR-NB storage format) of silent 20 ms frames, as many as the time
//   elapsed (at most MAX_RECORD_SECONDS), answers with the elapsed milliseconds, then posts
//   the file to the upload address of the server configuration
//   (ResourceKeys::VOICE_UPLOAD_URL_PATH) with "?name=" and the file's name, and answers with
//   the "url" of the server's JSON answer; the recognition answers an empty text.
// - Download: a GET of the http or https address into the target path.
// - Playback: a timer of the file's duration (frames x 0.02 s), then the finish answer, and
//   a log line for each playback ("LocalVoiceSdk: playing <name> for <ms> ms"); a file that
//   is no AMR, or longer than MAX_RECORD_SECONDS, fails to play.
// - Files over MAX_FILE_BYTES are neither uploaded nor kept.
// Transfers run as web requests on the main thread (handed there through the main-thread
// runner), so their answers come on the main thread; the others answer on the calling
// thread, the playback's finish on the main thread. Failures can be injected per call kind.
//
// Thread-safe: its state is kept under one lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/voice_sdk.h"

namespace qemo {

class LocalVoiceSdk : public IVoiceSdk, public std::enable_shared_from_this<LocalVoiceSdk> {
 public:
  static constexpr double FRAME_SECONDS = 0.02;
  static constexpr double MAX_RECORD_SECONDS = 10.0;
  static constexpr uint64_t MAX_FILE_BYTES = 1024 * 1024;
  // Real seconds a transfer may take.
  static constexpr double TRANSFER_TIMEOUT = 15.0;
  static constexpr const char* AMR_MAGIC = "#!AMR\n";
  // The table-of-contents byte of an AMR-NB frame without speech data (type 15, quality
  // bit set): the silence a frame of nothing plays.
  static constexpr unsigned char SILENT_FRAME = 0x7C;

  // The calls whose failure can be injected, and their names on a command line.
  enum class Call : int32_t { Init, Login, StartRecord, StopRecord, Upload, Download, Play };
  static constexpr std::array<std::pair<Call, const char*>, 7> CALL_NAMES{{{Call::Init, "init"},
                                                                          {Call::Login, "login"},
                                                                          {Call::StartRecord, "record"},
                                                                          {Call::StopRecord, "stop"},
                                                                          {Call::Upload, "upload"},
                                                                          {Call::Download, "download"},
                                                                          {Call::Play, "play"}}};
  static std::optional<Call> CallByName(std::string_view name);

  // The next `times` calls of that kind fail (their answer's result is not 0), after those
  // already asked for.
  void FailNext(Call call, int32_t times = 1);

  int32_t Init(int32_t context, int32_t appId, const std::string& folder, bool test, bool overseas) override;
  void SetVolumeListener(VolumeListener listener) override;
  void Login(const std::string& loginText, const std::string& serverId, const std::vector<std::string>& wildcards,
             int32_t readStatus, Answer answer) override;
  void Logout() override;
  void SetRecordSettings(bool volumeNotifications) override;
  int32_t StartRecord(const std::string& path, int32_t mode, const std::string& extra) override;
  void StopRecord(StopAnswer onStop, UploadAnswer onUpload, RecognitionAnswer onRecognition) override;
  void Download(const std::string& url, const std::string& path, const std::string& fileId, Answer answer) override;
  void StartPlay(const std::string& path, const std::string& url, const std::string& extra,
                 FinishAnswer onFinish) override;
  void StopPlay() override;

  // The seconds of audio in an AMR file's bytes (frames x FRAME_SECONDS); none when they
  // are no AMR-NB storage file.
  static std::optional<double> AmrSeconds(const std::string& bytes);
  // An AMR-NB file of silent frames, as many as the seconds (rounded) fill.
  static std::string SilentAmr(double seconds);

 private:
  // Takes one injected failure of that kind, when there is one.
  bool Failing(Call call);
  void Upload(const std::string& path, const UploadAnswer& onUpload);

  std::mutex mutex_;  // guards the fields below
  std::map<Call, int32_t> failures_;
  VolumeListener volumeListener_;
  bool volumeNotifications_ = false;
  bool loggedIn_ = false;
  std::optional<double> recordStart_;
  std::string recordPath_;
  std::string recordExtra_;
  int32_t playTimer_ = 0;
};

}  // namespace qemo
