// The voice-message service. It logs into the voice SDK with the player's identity once the
// account is logged in, records while the push-to-talk button is held ("speech.start",
// "speech.stop"), has the SDK upload the message and announces it to the table
// ("board.speak"). Every message the board reports ("board.spoken", the player's own
// included) is queued and played one at a time, fetched first unless the file is on the
// phone, while the speaking seat carries "speaking" and "speakingDuration" in
// "board.players[i]"; none plays while recording.
//
// Threads: every field, the queue and the store are the main thread's. The SDK is
// initialised, logged out and set up on the main thread; its other calls go to one worker,
// in order. Every SDK answer, whatever thread brings it, is handed to the main-thread runner
// before anything changes (and dropped when the service is gone by then).
//
// Only on the phone platforms (SdkEnable): elsewhere a recording request logs "Speech is
// disable." and announced messages are not queued. Announcements are outside input: one
// whose file name is not a plain name (ASCII letters, digits, '.', '_', '-', not starting
// with '.') or whose address is not http or https is dropped with a warning; a duration
// that is not a finite number reads as 0, any other is clamped to 0..MAX_RECORD_DURATION;
// only a seat that "board.players" has gets the speaking flags (a message from elsewhere,
// "index" -1 among them, plays without them). The SDK's application id is never logged.
// Failures are log lines; the service stays usable.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/voice_sdk.h"
#include "core/json.h"
#include "core/operation.h"
#include "engine/platform/task_worker.h"
#include "store/store.h"

namespace qemo {

class SpeechController : public SingletonStore<SpeechController> {
 public:
  static constexpr double MAX_RECORD_DURATION = 10.0;
  static constexpr float DURATION_CHANGING_INTERVAL = 1.0f;
  static constexpr double PLAY_TIMEOUT = 2.0;
  // The folder of the message files, below the cache folder.
  static constexpr const char* DIRECTORY_NAME = "/Speeches";
  static constexpr const char* SERVER_ID = "qemo";
  static constexpr int32_t RECORD_MODE = 2;

  // API keys: "speech.stop" takes {"cancel": bool} (missing: false).
  static constexpr const char* START_SPEECH = "speech.start";
  static constexpr const char* STOP_SPEECH = "speech.stop";
  // Raised with one Operation per login: Processing when it starts, Successful or Errored.
  static constexpr const char* INITED = "speech.inited";
  // Root paths: recording (bool), its seconds so far (double), the microphone (0..1).
  static constexpr const char* RECORDING_PATH = "speech.recording";
  static constexpr const char* DURATION_PATH = "speech.duration";
  static constexpr const char* VOLUME_PATH = "speech.volume";
  // Merged into the speaking seat's entry.
  static constexpr const char* SPEAKING_MEMBER = "speaking";
  static constexpr const char* SPEAKING_DURATION_MEMBER = "speakingDuration";

  // The SDK the next instance uses; LocalVoiceSdk unless set (tests set their own).
  static inline std::function<std::shared_ptr<IVoiceSdk>()> MakeSdk;

  ~SpeechController() override;

  // Android and iPhone only.
  static bool SdkEnable();
  // The cache folder followed by DIRECTORY_NAME.
  static std::string DirectoryPath();
  // The folder and the file name; makes the folder when missing.
  static std::string GetRecordPath(const std::string& fileName);
  // "{user id}_{milliseconds since 1970}.amr".
  static std::string NewRecordFileName();
  // Letters, digits, '.', '_' and '-', not empty and not starting with '.'.
  static bool IsPlainFileName(const std::string& fileName);

  bool Recording() const;
  double Duration() const;
  double Volume() const;

  // ---- The keys and observers (registered by the constructor).
  void InitApi();
  void OnSpeechStart(Store* sender, ObserverCallbackEventArgs& args);
  void OnSpeechStop(Store* sender, ObserverCallbackEventArgs& args);
  void OnUserLogined(Store* sender, ObserverCallbackEventArgs& args);
  void OnUserLogouted(Store* sender, ObserverCallbackEventArgs& args);
  void OnBoardSpoken(Store* sender, ObserverCallbackEventArgs& args);

  // ---- Login.
  void LoginSpeech();
  void OnLoginAnswered(const OperationPtr& operation, int32_t result, const std::string& message);
  void LogoutSpeech();

  // ---- Recording. A stop that comes while the start is still with the SDK is kept (the
  // last one wins) and applied once the start succeeds; a failed start drops it.
  void StartRecord();
  void OnRecordStarted(int32_t result);
  void OnDurationChanging(float elapsed);
  void StopRecord(bool cancel);

  // What one stop of a recording gathers from its answers.
  struct RecordingStop {
    double duration = 0;
    std::optional<std::string> fileName;
    bool cancel = false;
  };
  using RecordingStopPtr = std::shared_ptr<RecordingStop>;
  void OnRecordStopped(const RecordingStopPtr& stop, int32_t result, const std::string& message, int64_t milliseconds,
                       const std::string& extra);
  void OnUploaded(const RecordingStopPtr& stop, int32_t result, const std::string& message, const std::string& fileUrl);
  void OnRecognized(int32_t result, const std::string& message, const std::string& text);
  void SendSpeech(const std::string& url, const std::string& fileName, double duration);

  // ---- The play queue.
  void PlaySequentially();
  void OnDownloaded(const JsonObjectPtr& speech, const std::string& path, int32_t result, const std::string& message);

  // One playback; whichever comes first, its end or the watchdog, finishes it.
  struct Playback {
    std::string path;
    int32_t index = -1;
    double duration = 0;
    bool playing = false;
  };
  using PlaybackPtr = std::shared_ptr<Playback>;
  void Play(int32_t index, const std::string& path, double duration);
  void OnPlayFinished(const PlaybackPtr& playback, int32_t result);
  void OnPlayTimeout(const PlaybackPtr& playback);
  void Stop();
  void SetPlaying(bool playing, int32_t index, double duration);

  void OnVolume(int32_t volume);

  // Read-only views for tests.
  size_t QueuedSpeeches() const { return _speeches.size(); }
  bool Logined() const { return _logined; }

 protected:
  SpeechController();
  friend class SingletonStore<SpeechController>;

 private:
  // The announcement as the queue keeps it (index, url, fileName, duration checked and
  // read), or none, with a warning, when it cannot be played.
  static JsonObjectPtr ReadSpeech(const JsonObjectPtr& context);

  bool _logined = false;
  bool _logining = false;
  bool _prerecording = false;
  // The stop (its cancel flag) that came during _prerecording.
  std::optional<bool> _pendingStop;
  int32_t _durationChangingEventId = 0;
  std::deque<JsonObjectPtr> _speeches;
  bool _downloading = false;
  bool _playing = false;

  std::shared_ptr<IVoiceSdk> _sdk;
  // Answers check it on the main thread: the service may be gone when they arrive.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  // Declared last: destroyed first, so no worker call outlives the fields it reads.
  engine::TaskWorker _worker{"voice SDK"};
};

}  // namespace qemo
