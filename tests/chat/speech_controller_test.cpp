// The voice-message service on a fake SDK that answers from threads of its own: the login
// that follows the account, recording and sending, the stop that comes during the start,
// the recording limit, the play queue with its watchdog, and hostile announcements.
#include "chat/speech_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board_keys.h"
#include "chat/fake_voice_sdk.h"
#include "core/json.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "engine/runtime/application.h"
#include "lobby/services/user_controller.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/data_folder_test.h"

namespace qemo::test {
namespace {

namespace fs = std::filesystem;

using Calls = std::vector<std::string>;

// Turns a state into text so that a failed comparison is readable. States the tests don't expect
// become "other", which matches none of the expected lists.
const char* StateName(OperationState state) {
  switch (state) {
    case OperationState::Processing: return "Processing";
    case OperationState::Successful: return "Successful";
    case OperationState::Errored: return "Errored";
    default: return "other";
  }
}

// Builds the store path of one seat: Seat(1) is the players' path followed by "[1]".
std::string Seat(int index) { return std::string(StorePath::BOARD_PLAYERS) + "[" + std::to_string(index) + "]"; }

// Runs the controller against the fake SDK and keeps what the controller publishes. Tests drive it
// through the store, let frames run until the fake's answers are handled, then compare the
// recorded calls, the announcements and the seat flags. The SDK's answers take effect in frames,
// so a check made before Next or Until sees the state from before the answer.
class SpeechTest : public engine::test::DataFolderTest {
 protected:
  // The factory is installed before the controller is first asked for. The fake is given the id of
  // the test's thread, which is how its records can tell "@main" from "@worker".
  SpeechTest() : DataFolderTest("speech") {
    SpeechController::MakeSdk = [this] {
      sdk = std::make_shared<FakeVoiceSdk>(std::this_thread::get_id());
      return sdk;
    };
    Loom::Instantiate();
    Store* root = Store::Root();
    root->Set(StorePath::USER_ID, 7);
    // The quotes in the nickname make the login test show that the identity is escaped as JSON.
    root->Set(UserController::NICKNAME_PATH, "He said \"hi\"");
    // Seat 0 belongs to the player, uid 7, and seats 1 to 3 to others. Announcements refer to a
    // seat by this index.
    root->Set(StorePath::BOARD_PLAYERS, JsonValue(MakeArray({MakeObject({{"uid", 7}}), MakeObject({{"uid", 8}}),
                                                             MakeObject({{"uid", 9}}), MakeObject({{"uid", 10}})})));
    root->Register(this, BoardKeys::SPEAK,
                   [this](Store*, ObserverCallbackEventArgs& e) { speaks.push_back(WriteJson(e.Context.Json())); });
    // Keeps each state as text at the moment it is published. The operation can change its state
    // later, so holding on to the object would lose the sequence.
    root->Register(this, SpeechController::INITED, [this](Store*, ObserverCallbackEventArgs& e) {
      inited.push_back(StateName(e.Context.Operation()->State()));
    });
  }
  // The runtime goes first because members of this class, which the observers write to, are
  // destroyed before those of the base class. The factory captures this and has to be cleared
  // before the fixture is gone. The platform is put back because one test changes it for the whole
  // process.
  ~SpeechTest() override {
    runtime.reset();
    SpeechController::MakeSdk = {};
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  }

  // After the call sdk is filled, except away from the phone platforms, where it stays null. Some
  // tests call it just for that effect.
  SpeechController* Speech() { return SpeechController::Instance(); }
  std::string Folder() const { return (temp.path() / "cache" / "Speeches").string(); }

  // Frames of no time until the condition holds, so the manual clock stays where it is.
  bool Until(const std::function<bool()>& condition) {
    // The limit is real time, as the SDK's threads run in real time, while the steps of zero keep
    // recording limits and playback timeouts from advancing. The short sleep gives those threads
    // room to answer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      runtime->Step(0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // The next `count` SDK calls, once their answers (and those of any call before) have
  // been handled. Later calls wait for the next Next: the worker keeps their order.
  Calls Next(size_t count) {
    // EXPECT is used because ASSERT can't be used in a function that returns a value. After a
    // timeout the calls are still taken, so the test's own comparison shows what did arrive.
    // Next(0) takes no call: tests use it after FinishPlay to have the finish handled.
    EXPECT_TRUE(Until([&] { return sdk->Ready(count); }))
        << "waiting for " << count << " calls after " << testing::PrintToString(sdk->Calls());
    runtime->Step(0);
    return sdk->Take(count);
  }
  // Brings the controller to the logged-in state, then throws away the calls and login states
  // gathered on the way, so each test's expectations start with its own first action.
  void Logged() {
    Speech();
    sdk->Take();
    auto operation = std::make_shared<Operation>();
    operation->SetState(OperationState::Successful);
    Store::Root()->Do(StorePath::USER_LOGINED, operation);
    ASSERT_TRUE(Until([&] { return Speech()->Logined(); }));
    sdk->Take();
    inited.clear();
  }
  void Press() { Store::Root()->Do(SpeechController::START_SPEECH); }
  // With cancel the recording still has to be stopped, but it must not be announced.
  void Release(bool cancel) { Store::Root()->Do(SpeechController::STOP_SPEECH, MakeObject({{"cancel", cancel}})); }
  bool Recording() { return Store::Root()->Get<bool>(SpeechController::RECORDING_PATH); }
  void Announce(JsonObjectPtr speech) { Store::Root()->Do(BoardKeys::SPOKEN, std::move(speech)); }
  // A well-formed announcement whose address ends in the file name. The fake does the fetching, so
  // nothing needs to listen at the address.
  static JsonObjectPtr Spoken(int index, const std::string& fileName, double duration) {
    return MakeObject({{"index", index},
                       {"url", "http://127.0.0.1:9/voice/" + fileName},
                       {"fileName", fileName},
                       {"duration", duration}});
  }
  // "true 1.5" or "-" when the seat carries no flag.
  std::string Flags(int index) {
    const JsonObjectPtr seat = Store::Root()->GetObject(Seat(index));
    // A seat that has never spoken gives "-", while one whose message has ended keeps its members
    // and gives, for example, "false 1.5". Tests use this to tell a message that was played from
    // one that was not.
    if (!seat || !seat->Contains(SpeechController::SPEAKING_MEMBER)) return "-";
    return WriteJson(seat->Get(SpeechController::SPEAKING_MEMBER)) + " " +
           WriteJson(seat->Get(SpeechController::SPEAKING_DURATION_MEMBER));
  }

  std::shared_ptr<FakeVoiceSdk> sdk;
  std::vector<std::string> speaks;
  std::vector<std::string> inited;
};

TEST_F(SpeechTest, TheVoiceLoginFollowsTheAccountWithItsIdentityAndTheAppIdIsNeverLogged) {
  Speech();
  EXPECT_EQ(sdk->Take(), (Calls{"Init 0 " + std::to_string(Configuration::VOICE_APP_ID) + " " + Folder() +
                                    " false false @main",
                                "SetVolumeListener @main"}));
  auto operation = std::make_shared<Operation>();
  operation->SetState(OperationState::Processing);
  // An account login that is still in progress must not start the voice login, so no state is
  // published yet.
  Store::Root()->Do(StorePath::USER_LOGINED, operation);
  EXPECT_TRUE(inited.empty());

  operation->SetState(OperationState::Successful);
  Store::Root()->Do(StorePath::USER_LOGINED, operation);
  // No frame has run since the account succeeded, so Processing has to be published within the
  // store call itself.
  EXPECT_EQ(inited, (std::vector<std::string>{"Processing"}));
  // The record settings follow from handling the login's answer, so waiting for two calls also
  // waits for that answer. The uid is sent as text although the store holds a number.
  EXPECT_EQ(Next(2), (Calls{R"(Login {"nickname":"He said \"hi\"","uid":"7"} qemo 0x001,0x002 0 @worker)",
                            "SetRecordSettings true @main"}));
  EXPECT_EQ(inited, (std::vector<std::string>{"Processing", "Successful"}));
  EXPECT_TRUE(Speech()->Logined());

  // Logging out is done directly on the calling thread, so its call can be taken without running a
  // frame.
  Store::Root()->Do(StorePath::USER_LOGOUTED);
  EXPECT_EQ(sdk->Take(), (Calls{"Logout @main"}));
  EXPECT_FALSE(Speech()->Logined());
  // The id does appear in the fake's record of Init, which is separate from the log searched here.
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(std::to_string(Configuration::VOICE_APP_ID)), std::string::npos) << line.text;
  }
}

// A press without a login starts the login instead of a recording and is not remembered. It takes
// three presses here: the first login is refused, the second succeeds without recording, and the
// third records.
TEST_F(SpeechTest, APressBeforeTheLoginRecordsNothingAndAFailedLoginLetsTheNextPressTryAgain) {
  Speech();
  sdk->Take();
  sdk->outcomes.login = 1;
  Press();
  EXPECT_EQ(Next(1), (Calls{R"(Login {"nickname":"He said \"hi\"","uid":"7"} qemo 0x001,0x002 0 @worker)"}));
  EXPECT_EQ(inited, (std::vector<std::string>{"Processing", "Errored"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Speech login error: denied"), 1u);
  EXPECT_FALSE(Recording());

  sdk->outcomes.login = 0;
  Press();
  const Calls login = Next(2);
  ASSERT_EQ(login.size(), 2u);
  EXPECT_EQ(login[1], "SetRecordSettings true @main");
  // The login has been handled by now, so a press that had been kept would already have led to a
  // recording.
  EXPECT_FALSE(Recording());
  Press();
  const Calls start = Next(1);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].rfind("StartRecord " + Folder() + "/7_", 0), 0u) << start[0];
  EXPECT_TRUE(Until([&] { return Recording(); }));
}

// Follows one message around the whole loop: recorded, announced to the board, echoed back and
// played.
TEST_F(SpeechTest, ARecordingIsSentAndComesBackToPlayFromItsOwnFileWithTheSeatSpeaking) {
  Logged();
  Press();
  const Calls start = Next(1);
  ASSERT_EQ(start.size(), 1u);
  // "StartRecord <folder>/<name> 2 <name> @worker"
  const std::string prefix = "StartRecord " + Folder() + "/";
  ASSERT_EQ(start[0].rfind(prefix, 0), 0u) << start[0];
  // The file name is made at run time, so it is cut out of the recorded call: the text after the
  // folder, up to the next space.
  const std::string name = start[0].substr(prefix.size(), start[0].find(' ', prefix.size()) - prefix.size());
  // Rebuilding the whole call checks that both mentions of the name in it are the same.
  EXPECT_EQ(start[0], prefix + name + " 2 " + name + " @worker");
  EXPECT_TRUE(name.starts_with("7_") && name.ends_with(".amr") && SpeechController::IsPlainFileName(name)) << name;
  ASSERT_TRUE(Until([&] { return Recording(); }));
  EXPECT_DOUBLE_EQ(Store::Root()->Get<double>(SpeechController::VOLUME_PATH), 0.42);

  Release(false);
  // The flag drops with the release itself, before the SDK has answered the stop.
  EXPECT_FALSE(Recording());
  EXPECT_EQ(Next(1), (Calls{"StopRecord @worker"}));
  ASSERT_EQ(speaks, (std::vector<std::string>{R"({"url":"http://127.0.0.1:9/voice/)" + name + R"(","fileName":")" +
                                              name + R"(","duration":2.0})"}));

  // The board's echo of the player's own message: the file is here, nothing is fetched.
  Announce(Spoken(0, name, 2.0));
  // StartPlay being the next call shows that no download came before it.
  EXPECT_EQ(Next(1), (Calls{"StartPlay " + Folder() + "/" + name + " @worker"}));
  EXPECT_EQ(Flags(0), "true 2.0");
  sdk->FinishPlay(0);
  Next(0);
  EXPECT_EQ(Flags(0), "false 2.0");
}

// Each row changes one thing from an ordinary send, so the outcome can be put down to that change.
// An upload answer that arrives ahead of the stop's answer sends nothing and has no warning
// listed, just like an address with another scheme.
TEST_F(SpeechTest, OnlyAGoodStopAnsweredFirstAndAnHttpUploadAddressWithoutCancelIsAnnounced) {
  Logged();
  struct Case {
    const char* name;
    std::function<void(FakeVoiceSdk::Outcomes&)> set;
    bool cancel;
    bool announced;
    const char* warning;
  };
  const Case cases[] = {
      {"sent", [](FakeVoiceSdk::Outcomes&) {}, false, true, nullptr},
      {"cancelled", [](FakeVoiceSdk::Outcomes&) {}, true, false, nullptr},
      {"stop failed", [](FakeVoiceSdk::Outcomes& o) { o.stop = 3; }, false, false, "Speech record errored:broken"},
      {"upload failed", [](FakeVoiceSdk::Outcomes& o) { o.upload = 4; }, false, false, "Speech upload errored:refused"},
      {"upload answered first", [](FakeVoiceSdk::Outcomes& o) { o.uploadFirst = true; }, false, false, nullptr},
      {"an ftp address", [](FakeVoiceSdk::Outcomes& o) { o.url = "ftp://127.0.0.1/"; }, false, false, nullptr},
      {"a file address", [](FakeVoiceSdk::Outcomes& o) { o.url = "file:///tmp/"; }, false, false, nullptr},
      {"a bare name", [](FakeVoiceSdk::Outcomes& o) { o.url = ""; }, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one controller and one fake, so results, announcements and log are reset.
    // Without that the count of exactly one warning would include earlier rows.
    sdk->outcomes = {};
    c.set(sdk->outcomes);
    speaks.clear();
    log.Clear();
    Press();
    Next(1);
    // The release must come after the start has been answered. An earlier one takes the path of
    // the kept release, which the next test covers.
    ASSERT_TRUE(Until([&] { return Recording(); }));
    Release(c.cancel);
    // The SDK stops (and uploads) in every case.
    EXPECT_EQ(Next(1), (Calls{"StopRecord @worker"}));
    EXPECT_EQ(speaks.size(), c.announced ? 1u : 0u);
    if (c.warning) {
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1u);
    }
  }
}

// A release that arrives before the start's answer can't stop anything yet, so its cancel flag is
// held until then. A later release replaces it: true followed by false sends the message, and
// false followed by true does not.
TEST_F(SpeechTest, AReleaseDuringTheStartIsKeptTheLastOneWinsAndAFailedStartDropsIt) {
  Logged();
  struct Case {
    const char* name;
    int32_t start;
    std::vector<bool> releases;  // their cancel flags, in order
    bool stopped;
    size_t announced;
  };
  const Case cases[] = {
      {"a tap", 0, {false}, true, 1},
      {"released, then slid away", 0, {false, true}, true, 0},
      {"slid away, then released", 0, {true, false}, true, 1},
      {"the start fails", 5, {false}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk->outcomes = {};
    sdk->outcomes.start = c.start;
    speaks.clear();
    log.Clear();
    Press();
    // No frame in between: the start's answer is still on its way.
    for (bool cancel : c.releases) Release(cancel);
    ASSERT_EQ(Next(1).size(), 1u);
    if (c.stopped) {
      // No further release is made: the answer to the start is what sets off this stop.
      EXPECT_EQ(Next(1), (Calls{"StopRecord @worker"}));
      EXPECT_FALSE(Recording());
    } else {
      // A failed start leads to no further SDK call, so the warning is the sign that the answer
      // has been handled.
      ASSERT_TRUE(Until([&] { return log.Count(engine::LogLevel::Warning, "Speech start record errored.") == 1; }));
      EXPECT_FALSE(Recording());
      // The dropped stop never reaches the SDK: the next call is the next start.
      sdk->outcomes.start = 0;
      Press();
      const Calls next = Next(1);
      ASSERT_EQ(next.size(), 1u);
      EXPECT_EQ(next[0].rfind("StartRecord ", 0), 0u) << next[0];
      // A stop left over from the failed start would end this recording as soon as it began.
      ASSERT_TRUE(Until([&] { return Recording(); }));
      // Cancelled so that the cleanup adds no announcement to the count below, which must be zero
      // for this row.
      Release(true);
      Next(1);
    }
    EXPECT_EQ(speaks.size(), c.announced);
  }
}

// After the automatic stop there is no recording left for the player's release to end. That
// release must not be kept either, or it would stop the next recording.
TEST_F(SpeechTest, ARecordingHeldPastTheLimitStopsByItselfAboutNineSecondsInAndTheLateReleaseChangesNothing) {
  Logged();
  Press();
  Next(1);
  ASSERT_TRUE(Until([&] { return Recording(); }));
  double held = 0;
  // Steps of a quarter second are exact in binary, so the sum can be compared exactly: 36 steps
  // make 9.0. The bound of 20 ends the loop if the recording doesn't stop. The published duration
  // reads 10.0 at that point, one more than the time that was stepped.
  while (Recording() && held < 20) {
    runtime->Step(0.25);
    held += 0.25;
  }
  EXPECT_DOUBLE_EQ(held, 9.0);
  EXPECT_DOUBLE_EQ(Store::Root()->Get<double>(SpeechController::DURATION_PATH), 10.0);
  EXPECT_EQ(Next(1), (Calls{"StopRecord @worker"}));
  // Stopping at the limit sends the message, just as an ordinary release does.
  EXPECT_EQ(speaks.size(), 1u);
  Release(false);
  Press();
  const Calls next = Next(1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].rfind("StartRecord ", 0), 0u) << next[0];
  EXPECT_EQ(speaks.size(), 1u);
}

TEST_F(SpeechTest, MessagesPlayOneAtATimeInArrivalOrderAndNoneWhileRecording) {
  Logged();
  Press();
  Next(1);
  ASSERT_TRUE(Until([&] { return Recording(); }));
  Announce(Spoken(1, "8_1.amr", 1.5));
  Announce(Spoken(2, "9_1.amr", 2.5));
  // Gives the queue a frame in which it could start. Both messages must still be waiting because
  // the recording is on.
  runtime->Step(0);
  EXPECT_EQ(Speech()->QueuedSpeeches(), 2u);
  // A cancelled recording is not announced, and the queue starts at once.
  Release(true);
  // The playback call is not part of this group: it is made once the download has been answered.
  EXPECT_EQ(Next(2), (Calls{"StopRecord @worker", "Download http://127.0.0.1:9/voice/8_1.amr 8_1.amr @worker"}));
  EXPECT_EQ(Next(1), (Calls{"StartPlay " + Folder() + "/8_1.amr @worker"}));
  EXPECT_EQ(Flags(1), "true 1.5");
  // A seat is flagged when its playback starts, not when its message arrives or waits.
  EXPECT_EQ(Flags(2), "-");
  Announce(Spoken(3, "10_1.amr", 1.0));
  sdk->FinishPlay(0);
  EXPECT_EQ(Next(2), (Calls{"Download http://127.0.0.1:9/voice/9_1.amr 9_1.amr @worker",
                            "StartPlay " + Folder() + "/9_1.amr @worker"}));
  EXPECT_EQ(Flags(1), "false 1.5");
  EXPECT_EQ(Flags(2), "true 2.5");
  // A failed playback ends as well; a failed download moves on.
  sdk->outcomes.download = 6;
  sdk->FinishPlay(1);
  EXPECT_EQ(Next(1), (Calls{"Download http://127.0.0.1:9/voice/10_1.amr 10_1.amr @worker"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Speech play errored."), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Speech download errored:gone"), 1u);
  EXPECT_EQ(Flags(2), "false 2.5");
  // The download failed before playback could begin, so this seat was never marked as speaking.
  EXPECT_EQ(Flags(3), "-");
  EXPECT_EQ(Speech()->QueuedSpeeches(), 0u);
  EXPECT_TRUE(speaks.empty());
}

// The watchdog allows the message's duration plus two seconds: 1.5 + 2 = 3.5. The steps 3.375 and
// 0.125 are exact in binary, so the check stands just before and exactly at the limit. The waits
// in between step by zero and add nothing.
TEST_F(SpeechTest, APlaybackThatNeverFinishesEndsAfterItsDurationAndTwoSecondsAndALateFinishChangesNothing) {
  Logged();
  Announce(Spoken(1, "8_1.amr", 1.5));
  Announce(Spoken(2, "9_1.amr", 1.0));
  EXPECT_EQ(Next(2).size(), 2u);  // the download and the playback
  EXPECT_EQ(Flags(1), "true 1.5");
  runtime->Step(3.375);
  EXPECT_EQ(Flags(1), "true 1.5");
  runtime->Step(0.125);
  EXPECT_EQ(Flags(1), "false 1.5");
  EXPECT_EQ(Next(3), (Calls{"StopPlay @worker", "Download http://127.0.0.1:9/voice/9_1.amr 9_1.amr @worker",
                            "StartPlay " + Folder() + "/9_1.amr @worker"}));
  EXPECT_EQ(Flags(2), "true 1.0");
  // The first playback's finish after all: the second goes on alone, the third waits.
  Announce(Spoken(3, "10_1.amr", 1.0));
  // The second argument picks the first playback, which was already given up. If its finish were
  // taken for the current one, seat 2 would turn false and the queued message would start early.
  sdk->FinishPlay(0, 0);
  Next(0);
  EXPECT_EQ(Flags(2), "true 1.0");
  EXPECT_EQ(Speech()->QueuedSpeeches(), 1u);
  // Without a second argument the finish belongs to the current playback, so the third message may
  // now start.
  sdk->FinishPlay(0);
  EXPECT_EQ(Next(2), (Calls{"Download http://127.0.0.1:9/voice/10_1.amr 10_1.amr @worker",
                            "StartPlay " + Folder() + "/10_1.amr @worker"}));
  EXPECT_EQ(Flags(2), "false 1.0");
  EXPECT_EQ(Flags(3), "true 1.0");
}

// Bad input falls into two groups. A bad file name or address drops the whole message with a
// warning. A bad duration or seat still lets it play: the duration is brought into the range 0 to
// 10, so 1e9 becomes 10.0 and -4.0 or a text becomes 0.0, and a seat that isn't a whole index of
// the table flags nobody.
TEST_F(SpeechTest, HostileAnnouncementsWriteNothingOutsideTheFolderAndTheQueueGoesOn) {
  Logged();
  // Each is followed by a good message from seat 3, which must play next.
  struct Case {
    const char* name;
    JsonObjectPtr speech;
    const char* played;  // the file fetched and played, or null when dropped
    int seat;            // whose flags it sets, -1 for none
    const char* flags;
  };
  // Starts from a valid message and replaces one member, so each row tests that member alone.
  auto with = [](const char* member, JsonValue value) {
    JsonObjectPtr speech = Spoken(1, "8_2.amr", 1.5);
    speech->Set(member, std::move(value));
    return speech;
  };
  const Case cases[] = {
      {"a parent folder", with("fileName", "../evil.amr"), nullptr, -1, nullptr},
      {"the parent itself", with("fileName", ".."), nullptr, -1, nullptr},
      {"the folder itself", with("fileName", "."), nullptr, -1, nullptr},
      {"an empty name", with("fileName", ""), nullptr, -1, nullptr},
      {"a hidden name", with("fileName", ".amr"), nullptr, -1, nullptr},
      {"a sub-folder", with("fileName", "a/b.amr"), nullptr, -1, nullptr},
      {"a back-slash", with("fileName", "a\\b.amr"), nullptr, -1, nullptr},
      {"an absolute path", with("fileName", "/tmp/evil.amr"), nullptr, -1, nullptr},
      {"a number", with("fileName", 12), nullptr, -1, nullptr},
      {"no name", with("fileName", JsonValue()), nullptr, -1, nullptr},
      {"a file address", with("url", "file:///etc/passwd"), nullptr, -1, nullptr},
      {"an ftp address", with("url", "ftp://127.0.0.1/8_2.amr"), nullptr, -1, nullptr},
      {"no address", with("url", JsonValue()), nullptr, -1, nullptr},
      {"not a number", with("duration", "3"), "8_2.amr", 1, "true 0.0"},
      {"too long", with("duration", 1e9), "8_2.amr", 1, "true 10.0"},
      {"negative", with("duration", -4.0), "8_2.amr", 1, "true 0.0"},
      {"no seat", with("index", -1), "8_2.amr", -1, nullptr},
      {"past the seats", with("index", 7), "8_2.amr", -1, nullptr},
      {"a text seat", with("index", "1"), "8_2.amr", -1, nullptr},
      {"a fractional seat", with("index", 1.5), "8_2.amr", -1, nullptr},
  };
  int good = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error;
    // A file that is already in the folder is played without a download, so the one from an
    // earlier row is removed. The error argument keeps a missing file from throwing.
    fs::remove(Folder() + "/8_2.amr", error);
    log.Clear();
    // Each good message gets a fresh name, for otherwise its file would already be there and the
    // expected download would not happen.
    const std::string next = "10_" + std::to_string(++good) + ".amr";
    Announce(c.speech);
    Announce(Spoken(3, next, 1.0));
    Calls expected;
    if (c.played) {
      expected = {std::string("Download http://127.0.0.1:9/voice/") + c.played + " " + c.played + " @worker",
                  std::string("StartPlay ") + Folder() + "/" + c.played + " @worker"};
      EXPECT_EQ(Next(2), expected);
      // All four seats are checked, so a flag written to the wrong one is noticed.
      for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(Flags(seat), seat == c.seat ? c.flags : "-") << seat;
      // An index such as 7 must not make the store extend the list of players.
      EXPECT_EQ(Store::Root()->GetArray(StorePath::BOARD_PLAYERS)->size(), 4u);
      sdk->FinishPlay(0);
      Next(0);
      // Replaces the seat to remove its speaking flags, so that later rows again find "-" there.
      if (c.seat >= 0) Store::Root()->Set(Seat(c.seat), MakeObject({{"uid", 8}}));
    } else {
      // No frame is needed first: the message is refused while it is being announced.
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, "dropped"), 1u);
    }
    EXPECT_EQ(Next(2), (Calls{"Download http://127.0.0.1:9/voice/" + next + " " + next + " @worker",
                              "StartPlay " + Folder() + "/" + next + " @worker"}));
    sdk->FinishPlay(0);
    Next(0);
    Store::Root()->Set(Seat(3), MakeObject({{"uid", 10}}));
  }
  // Every file written is a message in the folder.
  for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
    // Files directly in the temporary folder are not counted. A name such as "../evil.amr" would
    // end up in "cache", one level further down, which this walk does check.
    if (!entry.is_regular_file() || entry.path().parent_path() == temp.path()) continue;
    EXPECT_EQ(entry.path().parent_path().string(), Folder()) << entry.path();
  }
}

// The platform is switched before the controller is first asked for, so no SDK is made. Logged
// can't be used here because it reads from sdk. A press gives a warning, and an announcement
// leaves both the queue and the seat untouched.
TEST_F(SpeechTest, AwayFromThePhonePlatformsNothingIsRecordedOrQueued) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  Speech();
  EXPECT_EQ(sdk, nullptr);
  Press();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Speech is disable."), 1u);
  Announce(Spoken(1, "8_1.amr", 1.5));
  EXPECT_EQ(Speech()->QueuedSpeeches(), 0u);
  EXPECT_EQ(Flags(1), "-");
  EXPECT_FALSE(Recording());
}

}  // namespace
}  // namespace qemo::test
