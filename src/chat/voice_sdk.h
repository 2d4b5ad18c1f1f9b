// The voice-message SDK as the voice service uses it: what passes and what the service
// relies on, nothing of how a real SDK does it. LocalVoiceSdk is the one the client runs
// with; tests give the service their own.
//
// Threads: Init, SetVolumeListener, Logout and SetRecordSettings come from the main thread,
// every other call from one worker thread, in the order the service made them. Answers may
// come on any thread, at once or later; the service hands each to the main-thread runner
// itself. A result of 0 is success; anything else failed, and the message says why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qemo {

class IVoiceSdk {
 public:
  using Answer = std::function<void(int32_t result, const std::string& message)>;
  // Also the extra text given at the start of the recording.
  using StopAnswer =
      std::function<void(int32_t result, const std::string& message, int64_t milliseconds, const std::string& extra)>;
  using UploadAnswer = std::function<void(int32_t result, const std::string& message, const std::string& fileUrl)>;
  using RecognitionAnswer = std::function<void(int32_t result, const std::string& message, const std::string& text)>;
  using FinishAnswer = std::function<void(int32_t result)>;
  // The microphone level, 0 to 100, while recording.
  using VolumeListener = std::function<void(int32_t volume)>;

  virtual ~IVoiceSdk() = default;

  // Returns 0 when the SDK can be used. appId is a secret of the deployment: never logged.
  virtual int32_t Init(int32_t context, int32_t appId, const std::string& folder, bool test, bool overseas) = 0;
  virtual void SetVolumeListener(VolumeListener listener) = 0;
  virtual void Login(const std::string& loginText, const std::string& serverId,
                     const std::vector<std::string>& wildcards, int32_t readStatus, Answer answer) = 0;
  virtual void Logout() = 0;
  virtual void SetRecordSettings(bool volumeNotifications) = 0;
  // Records into the file; the result comes at once.
  virtual int32_t StartRecord(const std::string& path, int32_t mode, const std::string& extra) = 0;
  // Ends the recording: the stop answer first, then the upload's (the file's address) and
  // the recognition's, each once.
  virtual void StopRecord(StopAnswer onStop, UploadAnswer onUpload, RecognitionAnswer onRecognition) = 0;
  // Fetches the file at url into path.
  virtual void Download(const std::string& url, const std::string& path, const std::string& fileId, Answer answer) = 0;
  // Plays the file; onFinish once when the playback ends by itself, or fails.
  virtual void StartPlay(const std::string& path, const std::string& url, const std::string& extra,
                         FinishAnswer onFinish) = 0;
  // Ends the playback; its finish answer does not come.
  virtual void StopPlay() = 0;
};

}  // namespace qemo
