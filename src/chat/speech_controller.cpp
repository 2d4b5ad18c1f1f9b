/*
 * Records, sends, fetches and plays voice messages through the voice SDK. Store events start each
 * path: a start and a stop request bracket a recording, whose upload answer sends the message, and
 * a board announcement queues one to play. Login, recording, download and playback calls run on
 * the worker, and their answers return to the main thread through Handed. A login must come first;
 * recording and playback start one when it is missing. PlaySequentially plays one message at a
 * time and is called again when a login succeeds, a recording stops, a download fails or a
 * playback ends.
 */
#include "chat/speech_controller.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "board/board_keys.h"
#include "chat/local_voice_sdk.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/platform/folders.h"
#include "engine/runtime/application.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "lobby/services/user_controller.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "store/store_path.h"

#define PATCH_CLASS SpeechController

namespace qemo {

namespace {

// An SDK answer as the service takes it: handed to the main-thread runner with copies of
// its arguments, and dropped there when the service has gone meanwhile.
template <class F>
auto Handed(const std::shared_ptr<bool>& alive, F handler) {
  // The pointer is weak because a shared one, held by a waiting answer, would keep the flag alive
  // past the destructor's reset, and the handler would then run on a destroyed service.
  return [alive = std::weak_ptr<bool>(alive), handler = std::move(handler)](const auto&... args) {
    Loom::InvokeOnMainThread([alive, handler, ... copies = args] {
      if (alive.lock()) handler(copies...);
    });
  };
}

// A seat number: a whole number within int32, else -1 (no seat).
int32_t SeatIndex(const JsonValue& value) {
  if (!value.IsNumber()) return -1;
  const double number = value.NumberAsDouble();
  // NaN fails the floor comparison and an infinity fails the range test, so both give -1, as 2.5
  // does. The range test must precede the cast, which is undefined for a double outside int32.
  if (number != std::floor(number) || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return -1;
  }
  return static_cast<int32_t>(number);
}

std::string SeatPath(int32_t index) { return std::string(StorePath::BOARD_PLAYERS) + "[" + std::to_string(index) + "]"; }

}  // namespace

SpeechController::SpeechController() {
  PATCHABLE_VOID(SpeechController);
  InitApi();
  Store* root = Root();
  root->Register(this, StorePath::USER_LOGINED, [this](Store* s, ObserverCallbackEventArgs& a) { OnUserLogined(s, a); });
  root->Register(this, StorePath::USER_LOGOUTED,
                 [this](Store* s, ObserverCallbackEventArgs& a) { OnUserLogouted(s, a); });
  root->Register(this, BoardKeys::SPOKEN, [this](Store* s, ObserverCallbackEventArgs& a) { OnBoardSpoken(s, a); });
  // On other platforms _sdk stays null, and the observers registered above still run but end at
  // their null checks.
  if (!SdkEnable()) return;
  _sdk = MakeSdk ? MakeSdk() : std::make_shared<LocalVoiceSdk>();
  if (!_sdk) return;
  if (_sdk->Init(0, Configuration::VOICE_APP_ID, DirectoryPath(), false, false) != 0) {
    engine::Log::Error("Speech init errored.");
  }
  _sdk->SetVolumeListener(Handed(_alive, [this](int32_t volume) { OnVolume(volume); }));
}

SpeechController::~SpeechController() {
  // First, so that answers still arriving while the worker stops find the flag gone and are
  // dropped.
  _alive.reset();
  _worker.Stop();
  if (Loom::InstanceIfAny()) Loom::CancelInvoke(_durationChangingEventId);
}

bool SpeechController::SdkEnable() {
  PATCHABLE_STATIC(SdkEnable);
  const engine::RuntimePlatform platform = engine::Application::Platform();
  return platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer;
}

std::string SpeechController::DirectoryPath() {
  PATCHABLE_STATIC(DirectoryPath);
  return engine::Folders::CacheFolder() + DIRECTORY_NAME;
}

std::string SpeechController::GetRecordPath(const std::string& fileName) {
  PATCHABLE_STATIC(GetRecordPath, fileName);
  const std::string path = DirectoryPath() + "/" + fileName;
  try {
    DataUtil::ValidateDirectory(path);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Speech folder: ") + e.what());
  }
  return path;
}

std::string SpeechController::NewRecordFileName() {
  PATCHABLE_STATIC(NewRecordFileName);
  const double now = DataUtil::ToTimestamp(engine::Runtime::CurrentFor("the voice service").UtcNow());
  return std::to_string(Root()->Get<int32_t>(StorePath::USER_ID)) + "_" + DataUtil::ToText(JsonValue(now)) + ".amr";
}

bool SpeechController::IsPlainFileName(const std::string& fileName) {
  PATCHABLE_STATIC(IsPlainFileName, fileName);
  // A leading dot is refused, which rules out "..", and no slash is in the list below, so a name
  // from the board stays inside the folder when GetRecordPath appends it: "7_12.amr" passes,
  // "../a.amr" does not.
  if (fileName.empty() || fileName.front() == '.') return false;
  return std::all_of(fileName.begin(), fileName.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool SpeechController::Recording() const {
  PATCHABLE(Recording);
  return Root()->Get<bool>(RECORDING_PATH);
}

double SpeechController::Duration() const {
  PATCHABLE(Duration);
  return Root()->Get<double>(DURATION_PATH);
}

double SpeechController::Volume() const {
  PATCHABLE(Volume);
  return Root()->Get<double>(VOLUME_PATH);
}

void SpeechController::InitApi() {
  PATCHABLE_VOID(InitApi);
  Store* root = Root();
  root->Register(this, START_SPEECH, [this](Store* s, ObserverCallbackEventArgs& a) { OnSpeechStart(s, a); });
  root->Register(this, STOP_SPEECH, [this](Store* s, ObserverCallbackEventArgs& a) { OnSpeechStop(s, a); });
}

void SpeechController::OnSpeechStart(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSpeechStart, sender, args.Context);
  StartRecord();
}

void SpeechController::OnSpeechStop(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSpeechStop, sender, args.Context);
  StopRecord(JsonUtil::Get<bool>(args.Context.Object(), "cancel"));
}

void SpeechController::OnUserLogined(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnUserLogined, sender, args.Context);
  const OperationPtr operation = args.Context.Operation();
  if (operation && operation->State() == OperationState::Successful) LoginSpeech();
}

void SpeechController::OnUserLogouted(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnUserLogouted, sender, args.Context);
  LogoutSpeech();
}

void SpeechController::OnBoardSpoken(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnBoardSpoken, sender, args.Context);
  if (!_sdk) return;
  JsonObjectPtr speech = ReadSpeech(args.Context.Object());
  if (!speech) return;
  _speeches.push_back(std::move(speech));
  PlaySequentially();
}

JsonObjectPtr SpeechController::ReadSpeech(const JsonObjectPtr& context) {
  PATCHABLE_STATIC(ReadSpeech, context);
  if (!context) {
    engine::Log::Warning(std::string(BoardKeys::SPOKEN) + ": no announcement object; dropped");
    return nullptr;
  }
  const std::string fileName = JsonUtil::Get<std::string>(context, "fileName");
  if (!IsPlainFileName(fileName)) {
    engine::Log::Warning(std::string(BoardKeys::SPOKEN) + ": \"fileName\" is no plain file name (" +
                         WriteJson(context->Get("fileName")) + "); dropped");
    return nullptr;
  }
  const JsonValue durationValue = context->Get("duration");
  double duration = durationValue.IsNumber() ? durationValue.NumberAsDouble() : 0;
  // NaN would pass through clamp unchanged and end up in the playback timeout, so it becomes 0
  // first, and so does an infinity. A finite -3 is raised to 0 and a value over the limit is
  // lowered to it.
  if (!std::isfinite(duration)) duration = 0;
  duration = std::clamp(duration, 0.0, MAX_RECORD_DURATION);
  // A new object holding just the members that playback reads, in the types it reads them. The
  // address is not tested until PlaySequentially needs it, which is when the file is not in the
  // folder yet.
  return MakeObject({{"index", SeatIndex(context->Get("index"))},
                     {"url", JsonUtil::Get<std::string>(context, "url")},
                     {"fileName", fileName},
                     {"duration", duration}});
}

void SpeechController::LoginSpeech() {
  PATCHABLE_VOID(LoginSpeech);
  if (!_sdk || _logining) return;
  // Raised before INITED is announced, so an observer that asks to record at that point does not
  // start a second login.
  _logining = true;
  auto operation = std::make_shared<Operation>();
  operation->SetState(OperationState::Processing);
  Root()->Do(INITED, operation);
  // Ends an earlier session and clears _logined, so that StartRecord and PlaySequentially do not
  // go on before the new answer.
  LogoutSpeech();
  // Written by the JSON writer, so that any nickname makes valid JSON.
  const std::string loginText =
      WriteJson(MakeObject({{"nickname", Root()->Get<std::string>(UserController::NICKNAME_PATH)},
                            {"uid", std::to_string(Root()->Get<int32_t>(StorePath::USER_ID))}}));
  auto answer = Handed(_alive, [this, operation](int32_t result, const std::string& message) {
    OnLoginAnswered(operation, result, message);
  });
  // The job holds its own share of the SDK and does not capture this, so it can run on the worker
  // without touching the service's state.
  _worker.Post([sdk = _sdk, loginText, answer] {
    sdk->Login(loginText, SERVER_ID, std::vector<std::string>{"0x001", "0x002"}, 0, answer);
  });
}

void SpeechController::OnLoginAnswered(const OperationPtr& operation, int32_t result, const std::string& message) {
  PATCHABLE_VOID(OnLoginAnswered, operation, result, message);
  _logining = false;
  if (result != 0) {
    engine::Log::Warning("Speech login error: " + message);
    operation->SetState(OperationState::Errored);
  } else {
    _logined = true;
    _sdk->SetRecordSettings(true);
    operation->SetState(OperationState::Successful);
  }
  Root()->Do(INITED, operation);
  // Only after a success: after a failure PlaySequentially would log in again at once and could
  // repeat that without end. The queued messages wait for a later login.
  if (_logined) PlaySequentially();
}

void SpeechController::LogoutSpeech() {
  PATCHABLE_VOID(LogoutSpeech);
  if (!_sdk || !_logined) return;
  _logined = false;
  _sdk->Logout();
}

void SpeechController::StartRecord() {
  PATCHABLE_VOID(StartRecord);
  if (!_sdk) {
    engine::Log::Warning("Speech is disable.");
    return;
  }
  // _prerecording covers the time between the posted start and its answer, when Recording still
  // reads false.
  if (_prerecording || Recording()) return;
  if (!_logined) {
    // This press only begins the login; OnLoginAnswered resumes the play queue, not the recording.
    LoginSpeech();
    return;
  }
  _prerecording = true;
  _pendingStop.reset();
  const std::string fileName = NewRecordFileName();
  const std::string path = GetRecordPath(fileName);
  auto answer = Handed(_alive, [this](int32_t result) { OnRecordStarted(result); });
  _worker.Post([sdk = _sdk, path, fileName, answer] { answer(sdk->StartRecord(path, RECORD_MODE, fileName)); });
}

void SpeechController::OnRecordStarted(int32_t result) {
  PATCHABLE_VOID(OnRecordStarted, result);
  // Cleared before the waiting stop is carried out, otherwise StopRecord would put it aside again.
  _prerecording = false;
  // Taken and emptied in one step, so a failed start drops it too: there is then nothing to stop.
  const std::optional<bool> pendingStop = std::exchange(_pendingStop, std::nullopt);
  if (result != 0) {
    engine::Log::Warning("Speech start record errored.");
    return;
  }
  Root()->Set(RECORDING_PATH, true);
  Root()->Set(DURATION_PATH, 0.0);
  std::weak_ptr<bool> alive = _alive;
  // The timer is Loom's, not the service's, so the callback needs the same alive check as an SDK
  // answer.
  _durationChangingEventId = Loom::InvokeRepeatedly(
      [this, alive](float elapsed) {
        if (alive.lock()) OnDurationChanging(elapsed);
      },
      DURATION_CHANGING_INTERVAL, 0);
  // A release that came while the start was with the SDK.
  if (pendingStop) StopRecord(*pendingStop);
}

void SpeechController::OnDurationChanging(float elapsed) {
  PATCHABLE_VOID(OnDurationChanging, elapsed);
  const double duration = Duration() + elapsed;
  Root()->Set(DURATION_PATH, duration);
  // Reaching the limit counts as a normal release, so the message is sent rather than cancelled.
  if (duration >= MAX_RECORD_DURATION) StopRecord(false);
}

void SpeechController::StopRecord(bool cancel) {
  PATCHABLE_VOID(StopRecord, cancel);
  if (!_sdk) return;
  if (_prerecording) {
    // The SDK has not answered the start yet, so the stop waits for OnRecordStarted; if several
    // arrive, the last one's cancel counts.
    _pendingStop = cancel;
    return;
  }
  if (!Recording()) return;
  Root()->Set(RECORDING_PATH, false);
  Loom::CancelInvoke(_durationChangingEventId);
  _durationChangingEventId = 0;
  // Shared by the stop and upload answers of this recording alone, so answers of an earlier
  // recording cannot mix with those of the next.
  auto stop = std::make_shared<RecordingStop>();
  stop->cancel = cancel;
  auto onStop = Handed(_alive, [this, stop](int32_t result, const std::string& message, int64_t milliseconds,
                                            const std::string& extra) {
    OnRecordStopped(stop, result, message, milliseconds, extra);
  });
  auto onUpload = Handed(_alive, [this, stop](int32_t result, const std::string& message, const std::string& url) {
    OnUploaded(stop, result, message, url);
  });
  auto onRecognition = Handed(_alive, [this](int32_t result, const std::string& message, const std::string& text) {
    OnRecognized(result, message, text);
  });
  _worker.Post([sdk = _sdk, onStop, onUpload, onRecognition] { sdk->StopRecord(onStop, onUpload, onRecognition); });
  // Messages that came during the recording may play now.
  PlaySequentially();
}

void SpeechController::OnRecordStopped(const RecordingStopPtr& stop, int32_t result, const std::string& message,
                                       int64_t milliseconds, const std::string& extra) {
  PATCHABLE_VOID(OnRecordStopped, stop, result, message, milliseconds, extra);
  if (result != 0) {
    engine::Log::Warning("Speech record errored:" + message);
    return;
  }
  stop->duration = static_cast<double>(milliseconds) / 1000.0;
  // Set only on success, so its presence tells OnUploaded that the stop went well. The duration is
  // in seconds: 3500 milliseconds give 3.5.
  stop->fileName = extra;
}

// Needs OnRecordStopped to have run first, since the file name and duration come from it; without
// the name nothing is sent.
void SpeechController::OnUploaded(const RecordingStopPtr& stop, int32_t result, const std::string& message,
                                  const std::string& fileUrl) {
  PATCHABLE_VOID(OnUploaded, stop, result, message, fileUrl);
  if (result != 0) {
    engine::Log::Warning("Speech upload errored:" + message);
    return;
  }
  // Sent only after a good stop answer, for an http or https address, and not cancelled.
  if (stop->fileName && DataUtil::IsUrl(fileUrl) && !stop->cancel) SendSpeech(fileUrl, *stop->fileName, stop->duration);
}

void SpeechController::OnRecognized(int32_t result, const std::string& message, const std::string& text) {
  PATCHABLE_VOID(OnRecognized, result, message, text);
  if (result != 0) {
    engine::Log::Warning("Speech recognize errored:" + message);
  } else {
    engine::Log::Info("Speech recognize: " + text);
  }
}

void SpeechController::SendSpeech(const std::string& url, const std::string& fileName, double duration) {
  PATCHABLE_VOID(SendSpeech, url, fileName, duration);
  Root()->Do(BoardKeys::SPEAK, MakeObject({{"url", url}, {"fileName", fileName}, {"duration", duration}}));
}

void SpeechController::PlaySequentially() {
  PATCHABLE_VOID(PlaySequentially);
  // Each pass either drops an entry and goes on, or starts one asynchronous step and returns; the
  // flag that step raises keeps later calls from starting another until its answer arrives.
  while (_sdk && !_speeches.empty() && !_downloading && !_playing && !Recording()) {
    if (!_logined) {
      // The entry stays queued; the login resumes the queue.
      LoginSpeech();
      return;
    }
    const JsonObjectPtr speech = std::move(_speeches.front());
    _speeches.pop_front();
    const int32_t index = JsonUtil::Get<int32_t>(speech, "index");
    const std::string url = JsonUtil::Get<std::string>(speech, "url");
    const std::string fileName = JsonUtil::Get<std::string>(speech, "fileName");
    const double duration = JsonUtil::Get<double>(speech, "duration");
    const std::string path = GetRecordPath(fileName);
    std::error_code error;
    // A file already in the folder, such as one downloaded before, is played without asking for
    // the address. With the error_code overload a failed check does not throw and counts as no
    // file.
    if (std::filesystem::exists(path, error)) {
      Play(index, path, duration);
      return;
    }
    if (!DataUtil::IsUrl(url)) {
      engine::Log::Warning(std::string(BoardKeys::SPOKEN) + ": \"url\" of " + fileName + " is no http or https address; dropped");
      continue;
    }
    _downloading = true;
    auto answer = Handed(_alive, [this, speech, path](int32_t result, const std::string& message) {
      OnDownloaded(speech, path, result, message);
    });
    _worker.Post([sdk = _sdk, url, path, fileName, answer] { sdk->Download(url, path, fileName, answer); });
    return;
  }
}

void SpeechController::OnDownloaded(const JsonObjectPtr& speech, const std::string& path, int32_t result,
                                    const std::string& message) {
  PATCHABLE_VOID(OnDownloaded, speech, path, result, message);
  _downloading = false;
  if (result != 0) {
    engine::Log::Warning("Speech download errored:" + message);
    // The failed message has already left the queue, so this goes on to the next one instead of
    // retrying it.
    PlaySequentially();
    return;
  }
  Play(JsonUtil::Get<int32_t>(speech, "index"), path, JsonUtil::Get<double>(speech, "duration"));
}

void SpeechController::Play(int32_t index, const std::string& path, double duration) {
  PATCHABLE_VOID(Play, index, path, duration);
  if (!_sdk || _playing) return;
  SetPlaying(true, index, duration);
  // The finish answer and the timeout share this object, and its own flag lets whichever comes
  // first end the playback.
  auto playback = std::make_shared<Playback>(Playback{path, index, duration, true});
  auto onFinish = Handed(_alive, [this, playback](int32_t result) { OnPlayFinished(playback, result); });
  _worker.Post([sdk = _sdk, path, onFinish] { sdk->StartPlay(path, "", path, onFinish); });
  std::weak_ptr<bool> alive = _alive;
  // Not cancelled when playback finishes: it then finds the flag down and does nothing. The wait
  // is the message's duration plus PLAY_TIMEOUT, so a message whose duration was read as 0 still
  // gets that margin.
  Loom::InvokeOnMainThread(
      [this, alive, playback] {
        if (alive.lock()) OnPlayTimeout(playback);
      },
      static_cast<float>(duration) + static_cast<float>(PLAY_TIMEOUT));
}

void SpeechController::OnPlayFinished(const PlaybackPtr& playback, int32_t result) {
  PATCHABLE_VOID(OnPlayFinished, playback, result);
  // A finish answer that comes after the timeout must not end the message that plays by then.
  if (!playback->playing) return;
  playback->playing = false;
  if (result != 0) engine::Log::Warning("Speech play errored.");
  SetPlaying(false, playback->index, playback->duration);
  PlaySequentially();
}

void SpeechController::OnPlayTimeout(const PlaybackPtr& playback) {
  PATCHABLE_VOID(OnPlayTimeout, playback);
  if (!playback->playing) return;
  playback->playing = false;
  // Before SetPlaying, because Stop does nothing once _playing is false.
  Stop();
  SetPlaying(false, playback->index, playback->duration);
  PlaySequentially();
}

void SpeechController::Stop() {
  PATCHABLE_VOID(Stop);
  if (!_sdk || !_playing) return;
  _playing = false;
  _worker.Post([sdk = _sdk] { sdk->StopPlay(); });
}

void SpeechController::SetPlaying(bool playing, int32_t index, double duration) {
  PATCHABLE_VOID(SetPlaying, playing, index, duration);
  // Set before the seat is checked, so a message with index -1 or a seat beyond the table still
  // holds and releases the queue.
  _playing = playing;
  const JsonArrayPtr seats = Root()->GetArray(StorePath::BOARD_PLAYERS);
  if (!seats || index < 0 || static_cast<size_t>(index) >= seats->size()) return;
  Root()->Update(SeatPath(index), MakeObject({{SPEAKING_MEMBER, playing}, {SPEAKING_DURATION_MEMBER, duration}}));
}

void SpeechController::OnVolume(int32_t volume) {
  PATCHABLE_VOID(OnVolume, volume);
  Root()->Set(VOLUME_PATH, static_cast<double>(volume) / 100.0);
}

}  // namespace qemo
