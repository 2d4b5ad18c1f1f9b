/*
 * Simulated time drives a play-time limiter here: seconds add up per tick, one box warns past 7200
 * s, another announces the limit past 10800 s, and the count restarts at a stored timestamp. A
 * test sets the clock and the stored values first, then starts the service, which loads its count
 * at that point, and then advances frames. Results are read from two cache entries and from the
 * message boxes that a store event reports. Between table cases the fixture replaces the whole
 * run, so no count or box leaks from one case into the next.
 */
#include "ui/windows/limit/overdose_preventor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/data_util.h"
#include "core/file_util.h"
#include "core/time_zone.h"
#include "engine/platform/preferences.h"
#include "services/cache.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/data_folder_test.h"

namespace qemo {
namespace {

using engine::LogLevel;

// Both texts come from the service, so the tests check which box appears and when, not its
// wording.
constexpr const char* kWarning = OverdosePreventor::WARING_TEXT;
constexpr const char* kLimit = OverdosePreventor::TIME_OVER_TEXT;
using Texts = std::vector<std::string>;

// Local dates of May 2024 in a fixed zone of UTC+8.
DateTime At(int hour, int minute = 0, int day = 1) {
  return DateTime::FromParts(2024, 5, day, hour, minute, 0, 0, DateTimeKind::Local);
}

// Expected and stored restarts are compared as text, so both have to go through this one
// conversion.
std::string Stamp(const DateTime& date) { return DataUtil::ToTimestampString(date); }

class OverdosePreventorTest : public engine::test::DataFolderTest {
 protected:
  // The zone must be fixed before Begin, which sets the wall clock from a local date.
  OverdosePreventorTest() : DataFolderTest("overdose_preventor") {
    TimeZone::SetLocal(TimeZone::Fixed(8 * 60));
    Begin(At(10));
  }
  ~OverdosePreventorTest() override {
    // The runtime goes down while the fixed zone still applies, because its shutdown still saves;
    // only then is the zone handed back.
    runtime.reset();
    TimeZone::SetLocal(nullptr);
  }

  // A run of the client from that local date, with a recorder of the boxes shown.
  void Begin(const DateTime& date) {
    boxes.clear();
    // The clock must be right before the service starts, since a stored restart is judged against
    // the coming midnight at that moment.
    runtime->SetWallClock(date);
    Loom::Instantiate();
    Store::Root()->Register(this, MessageBoxController::SHOWED, [this](Store*, ObserverCallbackEventArgs& args) {
      // Get yields a pointer to the shared pointer, so both levels are checked before the copy.
      // Holding a share keeps the record readable later.
      const auto* box = args.Context.Get<std::shared_ptr<MessageBox>>();
      ASSERT_TRUE(box && *box) << "a shown box without its record";
      boxes.push_back(*box);
    });
  }
  // A run with nothing stored, for a table's next case.
  void NewRun(const DateTime& date) {
    // Restart comes before the wipe. In the other order, the save made at shutdown could write the
    // old count back.
    Restart();
    engine::Preferences::DeleteAll();
    Begin(date);
  }
  // The server's switch and the player's identity flag; null leaves it absent.
  static void Limit(const JsonValue& enabled, const JsonValue& identitySubmitted) {
    if (!enabled.IsNull()) Store::Root()->Set("resource.enables.fcm", enabled);
    if (!identitySubmitted.IsNull()) Store::Root()->Set("user.identitySubmitted", identitySubmitted);
  }
  // The service of this run, started from that stored count.
  static OverdosePreventor* Start(std::optional<float> storedElapsed = std::nullopt) {
    // The count has to be in the cache before Instance() brings the service up. Without an
    // argument nothing is written, so a first launch or a count left by an earlier run can be
    // tested.
    if (storedElapsed) Cache::SetFloat(OverdosePreventor::ELAPSED_TIME_KEY, *storedElapsed);
    return OverdosePreventor::Instance();
  }
  // The runner's first call of a repeating action reports one interval (2 s).
  void FirstTick() { runtime->Step(0); }
  // One frame of that length, so one tick whose delta is that length.
  void Tick(double seconds) { runtime->Step(seconds); }
  // The whole gap becomes a single frame: from 10:00 to 10:05 is one tick of 300 s. The target
  // must not lie in the past, or the delta would be negative.
  void TickUntil(const DateTime& date) {
    Tick(static_cast<double>(date.ticks - runtime->Now().ticks) / DateTime::kTicksPerSecond);
  }

  // The fallback −1 marks a missing entry, which cannot be mistaken for a count of 0.
  static float StoredElapsed() { return Cache::GetFloat(OverdosePreventor::ELAPSED_TIME_KEY, -1); }
  static std::string StoredReset() { return Cache::GetString(OverdosePreventor::RESET_TIMESTAMP_KEY, "none"); }
  // The texts of the boxes shown since the last call.
  Texts Shown() {
    Texts texts;
    for (const auto& box : boxes) texts.push_back(box->Message);
    boxes.clear();
    return texts;
  }

  // In order of showing. Shown and Begin empty it, so a test that inspects the fields of a box
  // does so before calling Shown.
  std::vector<std::shared_ptr<MessageBox>> boxes;
};

// Both thresholds are strict: 7198 + 2 lands on 7200 without a box, and the next 2 s bring the
// warning.
TEST_F(OverdosePreventorTest, WarnsOnceAfterTwoHoursAndShowsTheLimitOnceByTickAndOnEveryRoomAttempt) {
  Limit(true, nullptr);
  OverdosePreventor* preventor = Start(7198);
  FirstTick();
  ASSERT_EQ(StoredElapsed(), 7200);
  EXPECT_EQ(Shown(), Texts{});

  Tick(2);
  EXPECT_EQ(Shown(), Texts{kWarning});
  Tick(2);
  Tick(100);
  EXPECT_EQ(Shown(), Texts{});

  // The count is 7304 here, so this tick of 3496 s lands exactly on 10800, where a room attempt is
  // still let through.
  Tick(10800 - StoredElapsed());
  ASSERT_EQ(StoredElapsed(), 10800);
  EXPECT_EQ(Shown(), Texts{});
  EXPECT_FALSE(preventor->CheckOverdosed(true));

  Tick(2);
  ASSERT_EQ(boxes.size(), 1u);
  // A plain box with the single button "确定" that does nothing else.
  const MessageBox& box = *boxes[0];
  EXPECT_EQ(box.Type, "");
  EXPECT_FALSE(box.Cancelable);
  ASSERT_EQ(box.Buttons.size(), 1u);
  EXPECT_EQ(box.Buttons[0]->Text, "确定");
  EXPECT_FALSE(box.Buttons[0]->Callback);
  EXPECT_EQ(Shown(), Texts{kLimit});

  Tick(2);
  // The argument decides whether a refusal is also shown: false answers silently, true shows the
  // box on both attempts below, unlike the tick, which shows it once.
  EXPECT_TRUE(preventor->CheckOverdosed(false));
  EXPECT_EQ(Shown(), Texts{});
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_TRUE(preventor->CheckOverdosed(true));
    EXPECT_EQ(Shown(), Texts{kLimit});
  }
}

// Overdosed weighs the count and the identity flag but not the switch, so it is true at 20000 s
// even with the switch absent. CheckOverdosed adds the switch, which must be a boolean true; for
// the identity, too, the number 1 does not count as true.
TEST_F(OverdosePreventorTest, OnlyTheBooleanSwitchAndAMissingIdentityLetTheLimitApply) {
  struct Case {
    const char* name;
    JsonValue enabled;
    JsonValue identitySubmitted;
    float elapsed;
    bool overdosed;
    bool refused;
    Texts shown;
  };
  const Case cases[] = {
      {"switch absent", nullptr, nullptr, 20000, true, false, {}},
      {"switch false", false, nullptr, 20000, true, false, {}},
      {"switch a number", 1, nullptr, 20000, true, false, {}},
      {"switch a text", "true", nullptr, 20000, true, false, {}},
      {"identity submitted", true, true, 20000, false, false, {}},
      {"identity flag absent", true, nullptr, 20000, true, true, {kLimit}},
      {"identity flag false", true, false, 20000, true, true, {kLimit}},
      {"identity flag a number", true, 1, 20000, true, true, {kLimit}},
      {"exactly three hours", true, false, 10800, false, false, {kWarning}},
      {"just over two hours", true, false, 7201, false, false, {kWarning}},
      {"exactly two hours", true, false, 7200, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(At(10));
    Limit(c.enabled, c.identitySubmitted);
    OverdosePreventor* preventor = Start(c.elapsed);
    EXPECT_EQ(preventor->Overdosed(), c.overdosed);
    // No frame runs in this test, so the boxes come from these calls and not from a tick. At 7201
    // and at 10800 the attempt is allowed and still brings the warning.
    EXPECT_EQ(preventor->CheckOverdosed(true), c.refused);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(OverdosePreventorTest, TimeIsCountedAndStoredWhereTheLimitDoesNotApply) {
  struct Case {
    const char* name;
    JsonValue enabled;
    JsonValue identitySubmitted;
  };
  const Case cases[] = {
      {"adult", true, true},
      {"switch absent", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(At(10));
    Limit(c.enabled, c.identitySubmitted);
    OverdosePreventor* preventor = Start(20000);
    FirstTick();
    Tick(10);
    // 20000, plus 2 from the first tick, plus 10. Neither flag gates the counting or the saving.
    EXPECT_EQ(StoredElapsed(), 20012);
    EXPECT_FALSE(preventor->CheckOverdosed(true));
    EXPECT_EQ(Shown(), Texts{});
  }
}

// The restart becomes the earlier of five hours from now and the coming midnight: 14:00 gives
// 19:00, while 21:00 would give 02:00 and therefore keeps midnight.
TEST_F(OverdosePreventorTest, ReachingTheLimitPullsTheRestartInToFiveHoursAtMost) {
  struct Case {
    const char* name;
    DateTime reached;
    DateTime restart;
  };
  const Case cases[] = {
      {"afternoon", At(14), At(19)},
      {"evening", At(21), At(0, 0, 2)},
      {"five hours before midnight", At(19), At(0, 0, 2)},
      {"just after midnight", At(0, 1), At(5, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun(c.reached);
    Limit(true, false);
    OverdosePreventor* preventor = Start(10800);
    // 10800 + 2 crosses the limit. The step has length 0, so the clock still shows the case's time
    // and the expected restart is exact. The warning is passed over.
    FirstTick();
    EXPECT_EQ(Shown(), Texts{kLimit});
    EXPECT_EQ(StoredReset(), Stamp(c.restart));

    // Later attempts cannot move the restart further out.
    Tick(3600);
    EXPECT_TRUE(preventor->CheckOverdosed(true));
    EXPECT_EQ(Shown(), Texts{kLimit});
    DateTime justBefore = c.restart;
    justBefore.ticks -= DateTime::kTicksPerSecond;
    TickUntil(justBefore);
    EXPECT_TRUE(preventor->CheckOverdosed(true));
    // Drops the box of this attempt, so that the last check of the case sees an empty list.
    Shown();
    EXPECT_EQ(StoredReset(), Stamp(c.restart));

    // At the restart the counter starts again and the next restart is the next midnight.
    Tick(2);
    // The crossing tick stores 0: its own 2 s are not carried into the new period.
    EXPECT_EQ(StoredElapsed(), 0);
    DateTime nextMidnight = c.restart;
    // The remainder is the time of day. After 19:00 this adds five hours; a restart that is itself
    // midnight gets a full day, so 2 May becomes 3 May.
    nextMidnight.ticks += DateTime::kTicksPerDay - nextMidnight.ticks % DateTime::kTicksPerDay;
    EXPECT_EQ(StoredReset(), Stamp(nextMidnight));
    EXPECT_FALSE(preventor->CheckOverdosed(true));
    EXPECT_EQ(Shown(), Texts{});
  }
}

TEST_F(OverdosePreventorTest, AfterARestartTheTickShowsNoBoxAgainWhileRoomAttemptsStillDo) {
  // The limit falls at 19:00:02, and five hours later is past midnight, so the restart stays at
  // midnight.
  NewRun(At(18));
  Limit(true, false);
  OverdosePreventor* preventor = Start(7198);
  FirstTick();
  Tick(2);
  Tick(3600);
  EXPECT_EQ(Shown(), (Texts{kWarning, kLimit}));
  EXPECT_EQ(StoredReset(), Stamp(At(0, 0, 2)));

  DateTime pastMidnight = At(0, 0, 2);
  pastMidnight.ticks += DateTime::kTicksPerSecond;
  TickUntil(pastMidnight);
  ASSERT_EQ(StoredElapsed(), 0);
  // 7300 passes the warning threshold and 10900 the limit, yet neither tick shows a box in this
  // second period.
  Tick(7300);
  Tick(3600);
  ASSERT_GT(StoredElapsed(), OverdosePreventor::TOTAL_TIME);
  EXPECT_EQ(Shown(), Texts{});
  EXPECT_TRUE(preventor->CheckOverdosed(true));
  EXPECT_EQ(Shown(), Texts{kLimit});
}

// The stored restart lies ten hours before this launch. Loading keeps the 12000 s, so Overdosed is
// true until the first tick compares the clock with the restart.
TEST_F(OverdosePreventorTest, ALaunchAfterTheStoredRestartRestartsTheCounterAtTheFirstTick) {
  Cache::SetString(OverdosePreventor::RESET_TIMESTAMP_KEY, Stamp(At(0)));
  Limit(true, false);
  OverdosePreventor* preventor = Start(12000);
  EXPECT_TRUE(preventor->Overdosed());

  FirstTick();
  EXPECT_EQ(StoredElapsed(), 0);
  EXPECT_EQ(StoredReset(), Stamp(At(0, 0, 2)));
  EXPECT_FALSE(preventor->CheckOverdosed(true));
  EXPECT_EQ(Shown(), Texts{});
}

TEST_F(OverdosePreventorTest, WithoutAUsableStoredRestartTheCounterRestartsAtTheComingMidnight) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    size_t warnings;
  };
  const Case cases[] = {
      {"first launch", std::nullopt, 0},
      {"empty text", "", 0},
      {"no number", "soon", 1},
      {"number and more", "1714500000000ms", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 23:59 midnight is one minute off, which a restart set 24 hours after launch would miss.
    NewRun(At(23, 59));
    if (c.stored) Cache::SetString(OverdosePreventor::RESET_TIMESTAMP_KEY, *c.stored);
    // Earlier cases may have logged the same key, so the difference counts. A missing or empty
    // entry is silent; text that is not wholly a number warns.
    const size_t before = log.Count(LogLevel::Warning, OverdosePreventor::RESET_TIMESTAMP_KEY);
    Start();
    EXPECT_EQ(log.Count(LogLevel::Warning, OverdosePreventor::RESET_TIMESTAMP_KEY) - before, c.warnings);
    // The service itself stores nothing before its first tick.
    EXPECT_EQ(Cache::Contains(OverdosePreventor::ELAPSED_TIME_KEY), false);
    EXPECT_EQ(StoredReset(), c.stored.value_or("none"));

    FirstTick();
    EXPECT_EQ(StoredElapsed(), 2);
    EXPECT_EQ(StoredReset(), Stamp(At(0, 0, 2)));
  }
}

TEST_F(OverdosePreventorTest, ARestartStoredBeyondTheComingMidnightIsPulledInToIt) {
  // Stored while the device clock ran days ahead; the clock is right again now.
  struct Case {
    DateTime stored;
    DateTime restart;
    size_t warnings;
  };
  // A restart exactly on the coming midnight is still accepted without a warning, and an earlier
  // one, 15:00, stays as it is.
  const Case cases[] = {
      {At(0, 0, 9), At(0, 0, 2), 1},
      {At(0, 0, 2), At(0, 0, 2), 0},
      {At(15), At(15), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Stamp(c.stored));
    NewRun(At(10));
    Cache::SetString(OverdosePreventor::RESET_TIMESTAMP_KEY, Stamp(c.stored));
    const size_t before = log.Count(LogLevel::Warning, "beyond the coming midnight");
    Start(100);
    EXPECT_EQ(log.Count(LogLevel::Warning, "beyond the coming midnight") - before, c.warnings);
    FirstTick();
    EXPECT_EQ(StoredReset(), Stamp(c.restart));
    EXPECT_EQ(StoredElapsed(), 102);  // the day's count is kept until the restart
  }
}

TEST_F(OverdosePreventorTest, ResumingRestoresTheCountSavedAtThePause) {
  Limit(true, false);
  Start(4998);
  FirstTick();
  ASSERT_EQ(StoredElapsed(), 5000);

  runtime->SetPause(true);
  EXPECT_EQ(StoredElapsed(), 5000);
  // Frames that still come while paused count nothing that survives the resume.
  Tick(600);
  Tick(600);
  EXPECT_EQ(StoredElapsed(), 5000);
  // The resume goes back to the saved 5000, so the next tick gives 5002. Had the paused frames
  // counted, it would be 6202.
  runtime->SetPause(false);
  Tick(2);
  EXPECT_EQ(StoredElapsed(), 5002);
  EXPECT_EQ(Shown(), Texts{});
}

TEST_F(OverdosePreventorTest, AKilledRunKeepsItsCountForTheNextRun) {
  Limit(true, false);
  Start();
  FirstTick();
  Tick(100);
  ASSERT_EQ(StoredElapsed(), 102);

  // What is on disk now is all a killed process leaves: the shutdown save must not help.
  const std::filesystem::path file = temp.path() / engine::Preferences::kFileName;
  // The order matters: copy the file while the run lives, let the shutdown save, put the copy
  // back, and only then create the runtime that reads it.
  const std::optional<std::string> onDisk = FileUtil::ReadString(file.string());
  ASSERT_TRUE(onDisk);
  runtime.reset();
  FileUtil::WriteString(file.string(), *onDisk);
  runtime.emplace();
  Begin(At(10, 30));

  Start();
  // FirstTick is left out, so this step brings the 2 s of the first call as well as its own 10 s.
  Tick(10);
  EXPECT_EQ(StoredElapsed(), 102 + 12);
  EXPECT_EQ(StoredReset(), Stamp(At(0, 0, 2)));
}

}  // namespace
}  // namespace qemo
