/*
 * Checks how command lines become settings or a one-line error, how platform names map to
 * platforms, and how folders are made ready. Most tests are tables: a row's arguments go through
 * ParseAppOptions, the outcome is flattened into one string, and that string is held against the
 * row's text. A row's arguments are traced, so a failure shows which row it was. The platform test
 * changes a process-wide setting that its fixture puts back, and the folder test works on real
 * files in a temporary folder.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_util.h"
#include "core/json_util.h"
#include "engine/runtime/application.h"
#include "net/session/network_controller.h"
#include "support/data_folder_test.h"
#include "support/temp_folder.h"

namespace qemo::app {
namespace {

namespace fs = std::filesystem;

// Every field, so that a table row states the whole outcome.
std::string Describe(const AppOptions& o) {
  // The buffer has room to spare: the labels take 35 characters, each %g at most 13, the frame
  // count at most 20 and the play digit 1, so 95 in all. Frames and the dump interval print as -1
  // when not given, which no accepted value can be, since both must be above 0.
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "seconds=%g frames=%lld dump=%g play=%d speed=%g", o.seconds,
                o.frames ? static_cast<long long>(*o.frames) : -1LL, o.dumpEvery.value_or(-1), o.play ? 1 : 0, o.speed);
  // The platform prints as its enum number, so the rows also pin those numbers: IPhonePlayer is 1
  // and LinuxPlayer is 10. Data and cache are plain strings and print as nothing when not given.
  return "gate=" + o.gate.value_or("-") + " data=" + o.data + " cache=" + o.cache +
         " platform=" + std::to_string(o.platform ? static_cast<int>(*o.platform) : -1) + " " + numbers +
         " help=" + std::to_string(o.help);
}

// A row without arguments pins the defaults: 10 seconds at speed 1. The row with --frames 5 still
// shows seconds=10, because the default stays in place beside a frame count; only giving both
// options is an error.
TEST(AppOptionsTest, GoodCommandLinesGiveTheirSettings) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "gate=- data= cache= platform=-1 seconds=10 frames=-1 dump=-1 play=0 speed=1 help=0"},
      {{"--gate", "http://127.0.0.1:9/gate/entry", "--data", "/d", "--cache", "/c", "--platform", "IPhonePlayer",
        "--seconds", "6", "--dump-every", "0.5"},
       "gate=http://127.0.0.1:9/gate/entry data=/d cache=/c platform=1 seconds=6 frames=-1 dump=0.5 play=0 speed=1 help=0"},
      {{"--frames", "5", "--platform", "LinuxPlayer", "--gate", "https://gate.example/gate/entry"},
       "gate=https://gate.example/gate/entry data= cache= platform=10 seconds=10 frames=5 dump=-1 play=0 speed=1 help=0"},
      {{"--seconds", "2.25"}, "gate=- data= cache= platform=-1 seconds=2.25 frames=-1 dump=-1 play=0 speed=1 help=0"},
      {{"--help"}, "gate=- data= cache= platform=-1 seconds=10 frames=-1 dump=-1 play=0 speed=1 help=1"},
      // A value that looks like an option is still the value.
      {{"--data", "--cache"}, "gate=- data=--cache cache= platform=-1 seconds=10 frames=-1 dump=-1 play=0 speed=1 help=0"},
      {{"--play", "--speed", "4", "--seconds", "60"},
       "gate=- data= cache= platform=-1 seconds=60 frames=-1 dump=-1 play=1 speed=4 help=0"},
      {{"--speed", "0.5"}, "gate=- data= cache= platform=-1 seconds=10 frames=-1 dump=-1 play=0 speed=0.5 help=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(Describe(parsed.options), c.expected);
  }
}

// Each fragment may stand anywhere in the message. Short ones such as "not '-3'" check that the
// refused value is quoted back, while the longer ones pin the wording.
TEST(AppOptionsTest, BadCommandLinesGiveOneLineNamingTheFault) {
  struct Case {
    std::vector<std::string> arguments;
    std::string fragment;
  };
  // Numbers must be used up whole and be finite: 6s, nan and inf are refused, and so is
  // 99999999999999999999, which is beyond 64 bits. An option and its value are separate arguments,
  // so --gate=http... counts as one unknown option. A single dash does not make an option, so -h
  // is reported as an unexpected argument.
  const Case cases[] = {
      {{"--gate"}, "--gate needs a value"},
      {{"--gate", "127.0.0.1:6088/gate/entry"}, "--gate needs an http:// or https:// address, not '127.0.0.1:6088"},
      {{"--gate", "ftp://127.0.0.1/gate"}, "--gate needs an http"},
      {{"--data", ""}, "--data needs a folder"},
      {{"--cache"}, "--cache needs a value"},
      {{"--platform", "android"}, "unknown platform 'android' (known: Android, IPhonePlayer,"},
      {{"--platform", ""}, "unknown platform ''"},
      {{"--seconds", "0"}, "--seconds needs a number of seconds above 0, not '0'"},
      {{"--seconds", "-3"}, "not '-3'"},
      {{"--seconds", "6s"}, "not '6s'"},
      {{"--seconds", "nan"}, "not 'nan'"},
      {{"--seconds", "inf"}, "not 'inf'"},
      {{"--seconds", ""}, "--seconds needs a number"},
      {{"--frames", "1.5"}, "--frames needs a whole number above 0, not '1.5'"},
      {{"--frames", "0"}, "not '0'"},
      {{"--frames", "99999999999999999999"}, "not '99999999999999999999'"},
      {{"--dump-every", "-1"}, "--dump-every needs a number of seconds above 0"},
      {{"--seconds", "6", "--frames", "5"}, "--seconds and --frames exclude each other"},
      {{"--data", "/a", "--data", "/b"}, "--data is given twice"},
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"--gate=http://127.0.0.1:9/gate/entry"}, "unknown option '--gate=http"},
      {{"--location", "[31.2, 121.5]"}, "--location needs a JSON object"},
      {{"--location", "{\"latitude\": 31.2"}, "--location needs a JSON object"},
      {{"-h"}, "unexpected argument '-h'"},
      {{"--frames", "5", "extra"}, "unexpected argument 'extra'"},
      {{"--speed", "0"}, "--speed needs a number above 0, not '0'"},
      {{"--speed", "fast"}, "--speed needs a number above 0, not 'fast'"},
      {{"--speed"}, "--speed needs a value"},
      {{"--play", "--play"}, "--play is given twice"},
      {{"--pay", "yes"}, "--pay needs approve, cancel, fail or none, not 'yes'"},
      {{"--play", "--replay", "round.json"}, "--play and --replay exclude each other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << parsed.error;
    // The error has to stay on one line, even when it quotes what the user typed.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

TEST(AppOptionsTest, DumpPathsAreSplitAtCommasAndTheTapIsKept) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // the paths joined by '|', then the tap; or the error's fragment
  };
  // A hold is read from its end: in Odd:name:2 the part before the last number is no number, so it
  // stays in the object's name and the upward drag is 0. Voice:0:-40 shows that zero seconds and a
  // negative drag are accepted, while Voice:-1 shows that negative seconds are not.
  const Case cases[] = {
      {{}, " tap=-"},
      {{"--dump-paths", "user,board,resource.enables"}, "user|board|resource.enables tap=-"},
      {{"--dump-paths", "board.players[0].cards", "--tap", "Login Root/LoginButtons/GuestLogin"},
       "board.players[0].cards tap=Login Root/LoginButtons/GuestLogin"},
      {{"--dump-paths", ""}, "error: --dump-paths needs store paths separated by commas, not ''"},
      {{"--dump-paths", "user,,board"}, "error: --dump-paths needs store paths separated by commas, not 'user,,board'"},
      {{"--dump-paths", "user,"}, "error: --dump-paths needs store paths"},
      {{"--dump-paths", "a", "--dump-paths", "b"}, "error: --dump-paths is given twice"},
      {{"--tap", ""}, "error: --tap needs the name or path of a scene object"},
      // Taps are kept in order.
      {{"--tap", "A", "--tap", "B/C"}, " tap=A|B/C"},
      // Typing goes in order with the taps; the object ends at the first '=', the text may be empty.
      {{"--tap", "A", "--type", "W/Code=ab=c", "--tap", "B", "--type", "W/Answer="},
       " tap=A|W/Code<-ab=c|B|W/Answer<-"},
      {{"--type", "Code=中文 text"}, " tap=Code<-中文 text"},
      {{"--type", "Code"}, "error: --type needs OBJECT=TEXT"},
      {{"--type", "=text"}, "error: --type needs OBJECT=TEXT"},
      // Holds go in order with them: seconds, then an upward drag.
      {{"--tap", "A", "--hold", "Hud/Voice:2", "--tap", "B", "--hold", "Hud/Voice:1.5:150"},
       " tap=A|Hud/Voice hold 2 0|B|Hud/Voice hold 1.5 150"},
      {{"--hold", "Voice:0:-40"}, " tap=Voice hold 0 -40"},
      {{"--hold", "Odd:name:2"}, " tap=Odd:name hold 2 0"},
      {{"--hold", "Voice"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      {{"--hold", "Voice:"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      {{"--hold", ":2"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      {{"--hold", "Voice:-1"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      {{"--hold", "Voice:2:up"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      {{"--hold", "Voice:inf"}, "error: --hold needs OBJECT:SECONDS[:UP]"},
      // Drags go in order with them: one whole drag by both numbers after the last ':'.
      {{"--tap", "A", "--drag", "Win/Scroll View:0,-120.5", "--drag", "Odd:name:3,4"},
       " tap=A|Win/Scroll View drag 0 -120.5|Odd:name drag 3 4"},
      {{"--drag", "List:0"}, "error: --drag needs OBJECT:DX,DY"},
      {{"--drag", "List:0,"}, "error: --drag needs OBJECT:DX,DY"},
      {{"--drag", ":1,2"}, "error: --drag needs OBJECT:DX,DY"},
      {{"--drag", "List:1,2,3"}, "error: --drag needs OBJECT:DX,DY"},
      {{"--drag", "List:nan,2"}, "error: --drag needs OBJECT:DX,DY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    std::string got;
    if (!parsed.error.empty()) {
      got = "error: " + parsed.error;
    } else {
      // Empty paths are refused by the parser, so an empty string here means that no path has been
      // added yet and no separator is due.
      for (const std::string& path : parsed.options.dumpPaths) got += (got.empty() ? "" : "|") + path;
      std::string taps;
      for (const InputStep& step : parsed.options.inputs) {
        // The text is optional rather than just empty: W/Answer= types an empty text and prints as
        // W/Answer<-, while a plain tap on the same object would print its name alone.
        taps += (taps.empty() ? "" : "|") + step.object + (step.text ? "<-" + *step.text : "");
        if (step.hold) {
          // Up to 15 significant digits keep the row's numbers as they were written: 1.5 stays 1.5
          // and 2 has no trailing zeros.
          taps += " hold " + DataUtil::FormatGeneral(step.hold->seconds, 15) + " " +
                  DataUtil::FormatGeneral(step.hold->up, 15);
        }
        if (step.drag) {
          taps += " drag " + DataUtil::FormatGeneral(step.drag->dx, 15) + " " + DataUtil::FormatGeneral(step.drag->dy, 15);
        }
      }
      got += " tap=" + (taps.empty() ? std::string("-") : taps);
    }
    // Only as much of the outcome as the row spells out is compared, so an error row may stop
    // partway through the message. An outcome shorter than the row is left whole by substr and
    // fails.
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << got;
  }
}

TEST(AppOptionsTest, VoiceFailuresAreCallNamesInOrderAndAnUnknownOneIsNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // the calls as numbers joined by ',', or the error's fragment
  };
  using Call = LocalVoiceSdk::Call;
  // Expected values are built from the enumerators, so renumbering the calls does not break this
  // table.
  auto number = [](Call c) { return std::to_string(static_cast<int>(c)); };
  // The words differ from the enumerators in places: record means StartRecord and stop means
  // StopRecord. They are case-sensitive, and a repeated call is kept, so upload,login,upload gives
  // three entries in that order.
  const Case cases[] = {
      {{}, ""},
      {{"--voice-fail", "login"}, number(Call::Login)},
      {{"--voice-fail", "upload,login,upload"}, number(Call::Upload) + "," + number(Call::Login) + "," +
                                                    number(Call::Upload)},
      {{"--voice-fail", "init,record,stop,download,play"},
       number(Call::Init) + "," + number(Call::StartRecord) + "," + number(Call::StopRecord) + "," +
           number(Call::Download) + "," + number(Call::Play)},
      {{"--voice-fail", "Login"}, "error: --voice-fail: unknown call 'Login' (known: init, login, record"},
      {{"--voice-fail", "login,"}, "error: --voice-fail needs call names separated by commas"},
      {{"--voice-fail", "login", "--voice-fail", "play"}, "error: --voice-fail is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    std::string got;
    if (!parsed.error.empty()) {
      got = "error: " + parsed.error;
    } else {
      for (Call call : parsed.options.voiceFailures) got += (got.empty() ? "" : ",") + number(call);
    }
    // The prefix check would accept anything for an empty expectation, since substr(0, 0) is
    // always empty. The row without arguments therefore needs an exact comparison.
    if (c.expected.empty()) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << got;
    }
  }
}

TEST(AppOptionsTest, TheAdvertOutcomeIsOneOfFourNames) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // the outcome's number, "unset", or the error's fragment
  };
  // The outcomes are written as plain numbers, so reordering the enum fails these rows. "unset"
  // keeps a missing option apart from none, which is a value of its own, 0.
  const Case cases[] = {
      {{}, "unset"},
      {{"--ads", "none"}, "0"},
      {{"--ads", "fail"}, "1"},
      {{"--ads", "skip"}, "2"},
      {{"--ads", "finish"}, "3"},
      {{"--ads", "Finish"}, "error: --ads needs none, fail, skip or finish, not 'Finish'"},
      {{"--ads"}, "error: --ads needs a value"},
      {{"--ads", "skip", "--ads", "finish"}, "error: --ads is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    // The error is looked at first; the options count only when parsing succeeded.
    const std::string got = !parsed.error.empty() ? "error: " + parsed.error
                            : parsed.options.ads ? std::to_string(static_cast<int>(*parsed.options.ads))
                                                 : "unset";
    EXPECT_EQ(got, c.expected);
  }
}

TEST(AppOptionsTest, ThePlayersSeedIsAWholeNumberBesidePlay) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // "seed=<n>" or "seed=-", or the error's fragment
  };
  // The bounds are those of a 32-bit unsigned number: 4294967295 is the largest accepted and one
  // more is refused. Seed 0 is a real seed and differs from no seed. The third row puts the seed
  // before --play, so the check that they go together cannot depend on their order.
  const Case cases[] = {
      {{"--play"}, "seed=-"},
      {{"--play", "--play-seed", "0"}, "seed=0"},
      {{"--play-seed", "4294967295", "--play"}, "seed=4294967295"},
      {{"--play-seed", "7"}, "error: --play-seed goes with --play"},
      {{"--play", "--play-seed", "4294967296"}, "error: --play-seed needs a whole number from 0 to 4294967295, not '4294967296'"},
      {{"--play", "--play-seed", "-1"}, "error: --play-seed needs a whole number"},
      {{"--play", "--play-seed", "7x"}, "error: --play-seed needs a whole number"},
      {{"--play", "--play-seed", "1", "--play-seed", "2"}, "error: --play-seed is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedOptions parsed = ParseAppOptions(c.arguments);
    const std::optional<uint32_t> seed = parsed.options.playSeed;
    const std::string got = !parsed.error.empty() ? "error: " + parsed.error
                                                  : "seed=" + (seed ? std::to_string(*seed) : std::string("-"));
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << got;
  }
}

TEST(AppOptionsTest, TheUsageNamesEveryOption) {
  const std::string usage = AppUsage();
  // Each option that takes a value is looked for with its placeholder, so the usage must show the
  // form of the value too. WebGLPlayer is no option; it checks that platform names are listed.
  for (const char* option : {"--gate URL", "--data DIR", "--cache DIR", "--platform NAME", "--seconds S", "--frames N",
                             "--dump-every S", "--dump-paths P,Q", "--tap OBJECT", "--type OBJECT=TEXT",
                             "--hold OBJECT:SECONDS[:UP]", "--drag OBJECT:DX,DY", "--voice-fail C,D", "--play", "--play-seed N", "--speed F", "--help",
                             "WebGLPlayer"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The names are those the gate request sends as the device.
class PlatformNameTest : public engine::test::DataFolderTest {
 protected:
  PlatformNameTest() : DataFolderTest("platform_name") {}
  // The platform outlives the test, whose loop ends on LinuxPlayer. Resetting it in the destructor
  // also covers a test that an ASSERT leaves early.
  ~PlatformNameTest() override { engine::Application::SetPlatform(engine::RuntimePlatform::Android); }
};

TEST_F(PlatformNameTest, EveryPlatformByTheNameTheGateRequestSends) {
  for (const char* name : {"Android", "IPhonePlayer", "WindowsPlayer", "WindowsEditor", "WSAPlayerX86", "WSAPlayerX64",
                           "WSAPlayerARM", "OSXPlayer", "OSXEditor", "WebGLPlayer", "LinuxPlayer"}) {
    SCOPED_TRACE(name);
    const std::optional<engine::RuntimePlatform> platform = engine::Application::PlatformByName(name);
    // This has to stop the test, because the next line dereferences the result.
    ASSERT_TRUE(platform);
    engine::Application::SetPlatform(*platform);
    // Closes the circle: the name that chose the platform must come back as the device in the
    // client info.
    EXPECT_EQ(JsonUtil::Get<std::string>(NetworkController::GetClientInfo(), "device"), name);
  }
  // Names match exactly, so neither another case nor a trailing space is forgiven.
  for (const char* name : {"", "Unknown", "android", "Android "}) EXPECT_FALSE(engine::Application::PlatformByName(name)) << name;
}

TEST(PrepareFolderTest, MakesMissingFoldersAndRefusesFilesInTheWay) {
  test::TempFolder temp("prepare_folder");
  const fs::path file = temp.path() / "file";
  // The temporary stream closes at the end of this statement, so the file is complete before any
  // folder is prepared.
  std::ofstream(file) << "x";
  struct Case {
    fs::path path;
    std::string fragment;  // empty: usable
  };
  // The order matters: the first row expects the temporary folder to hold one entry, "file", and
  // would count two if the row that makes "new" ran before it. The last row asks for a folder
  // beneath a plain file, which the system cannot create.
  const Case cases[] = {
      {temp.path(), ""},
      {temp.path() / "new" / "deeper", ""},
      {file, file.string() + " is not a folder"},
      {file / "below", "cannot create " + (file / "below").string() + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string why = PrepareFolder(c.path.string());
    if (c.fragment.empty()) {
      EXPECT_EQ(why, "");
      EXPECT_TRUE(fs::is_directory(c.path));
      // The probe is gone again.
      EXPECT_EQ(std::distance(fs::directory_iterator(c.path), fs::directory_iterator()),
                c.path == temp.path() ? 1 : 0);  // "file" only
    } else {
      EXPECT_NE(why.find(c.fragment), std::string::npos) << why;
    }
  }
  // Root writes anywhere; for anyone else a read-only folder is refused.
  if (::geteuid() != 0) {
    const fs::path locked = temp.path() / "locked";
    fs::create_directory(locked);
    // Reading and entering stay allowed and only writing is taken away, so the folder exists and
    // can be listed, and the refusal must come from the attempt to write.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(PrepareFolder(locked.string()), "cannot write in " + locked.string());
    // An EXPECT does not end the test, so the rights come back even when the check above fails.
    fs::permissions(locked, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace qemo::app
