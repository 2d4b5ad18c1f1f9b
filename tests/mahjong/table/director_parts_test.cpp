// The director's parts one at a time: the camera presets, the initiation's cases, the
// meld kinds and their call-outs, the round's end with and without bonuses, payloads
// that lack tiles or dice, and the life of its registrations.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "chat/setting_controller.h"
#include "engine/platform/preferences.h"
#include "engine/runtime/log_capture.h"
#include "mahjong/table/director_fixture.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::mahjong::test {
namespace {

using engine::AudioMixer;
using engine::Vector3;

// Raises board events by hand on the scene of DirectorTest, so that a test chooses the payload and
// the number of frames that follow. The board under "board" and the event's context are separate:
// a test that needs both to agree sets both.
class DirectorPartsTest : public DirectorTest {
 protected:
  // The board is set before the scene is built, so that the first frame finds one. BuildScene
  // contains a fatal assertion, which would only leave that function: the wrapper ends the set-up
  // too.
  void SetUp() override {
    SetBoard(R"({"state": 30, "total": 136, "players": [{"uid": 9}, {"uid": 5}, {"uid": 7}, {"uid": 3}]})");
    ASSERT_NO_FATAL_FAILURE(BuildScene());
    runtime.Step(0.05);  // the first frame: the store asks for the board, which answers
    runtime.Step(0.05);
    // Reading the record also empties it, so the tests start without the entries of the first
    // frames.
    Record();
  }
  // A board event as the board raises it, run until its handlers end.
  void Raise(const std::string& key, const std::string& context, double seconds = 0) {
    // The store calls back once no handler holds the event any more. With no seconds given no
    // frame runs, so done is then true only if the handlers ended within the call itself.
    done = false;
    Store::Root()->Do(key, ParseJson(context), [this] { done = true; });
    // The small margin keeps a rounding error in the sum of the 0.05 steps from adding a frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) runtime.Step(0.05);
  }
  void SetBoard(const std::string& json) { Store::Root()->Set("board", ParseJson(json)); }
  bool done = false;
};

// Ratios of 4:3 and 3:2 get the steeper view, and the ratios 1.34 and 1.51 themselves already get
// the ordinary one. 16:10 differs from the ordinary view only in its field of view, 21 instead of
// 20.
TEST_F(DirectorPartsTest, TheCamerasFollowTheScreensAspectRatio) {
  struct Case {
    int width, height;
    float fieldOfView;
    Vector3 position, rotation;
    float size;
    Vector3 hand, out;
  };
  // The ordinary placement: the table camera is tilted by 40 degrees. The second set brings it
  // nearer and tilts it by 60, and also moves the hand camera and the discard areas.
  const Vector3 p1{0, 100, -119}, r1{40, 0, 0}, h1{2.01f, 0, 0}, o1{0, 0.015f, 0.024f};
  const Vector3 p2{0, 100, -60}, r2{60, 0, 0}, h2{2.01f, 0.03f, 0}, o2{0, 0.015f, 0.005f};
  const Case cases[] = {
      {1024, 768, 36, p2, r2, 16, h2, o2},   // 4:3
      {1500, 1000, 36, p2, r2, 16, h2, o2},  // 3:2
      {1340, 1000, 20, p1, r1, 13, h1, o1},  // exactly 1.34: outside the open band
      {1510, 1000, 20, p1, r1, 13, h1, o1},  // exactly 1.51
      {1920, 1200, 21, p1, r1, 13, h1, o1},  // 16:10
      {1920, 1080, 20, p1, r1, 13, h1, o1},  // 16:9
      {2340, 1080, 20, p1, r1, 13, h1, o1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine::Screen::SetResolution(c.width, c.height);  // the resize notification refits
    EXPECT_FLOAT_EQ(tableCamera->FieldOfView(), c.fieldOfView);
    ExpectNear(tableCamera->gameObject()->LocalPosition(), c.position);
    ExpectNear(tableCamera->gameObject()->LocalEulerAngles(), c.rotation);
    EXPECT_FLOAT_EQ(handCamera->OrthographicSize(), c.size);
    ExpectNear(handCamera->gameObject()->LocalPosition(), c.hand);
    ExpectNear(outAreas->LocalPosition(), c.out);
    ExpectNear(timeLabel->LocalPosition(), {-1.6f, 0.1f, 1.95f});
    const Vector3 label = timeLabel->LocalRotation().EulerAngles();
    // The label turns with the table camera: it takes the camera's tilt and half a turn about y.
    const engine::Quaternion expected = engine::Quaternion::Euler({c.rotation.x, 180, 0});
    const engine::Quaternion actual = timeLabel->LocalRotation();
    // A quaternion and its negative are the same rotation, so the size of their dot product is
    // compared with 1. Euler angles could differ for equal rotations and serve only as the failure
    // text.
    EXPECT_NEAR(std::abs(expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w),
                1.0, 1e-4)
        << label.x << " " << label.y << " " << label.z;
  }
}

TEST_F(DirectorPartsTest, TheFirstFrameAppliesTheAudioSettingsAndTheTestSwitchLogsTheScreenOnce) {
  // The stored settings reach the mixer again, whatever it was left at.
  engine::Preferences::SetInt(SettingController::MUSIC_ENABLE_CACHE_KEY, 0);
  // Set to the opposite of the stored setting, so that a muted mixer can only come from the
  // director's first frame.
  AudioMixer::MuteAllPlaylists(false);
  // The scene's own director had its first frame in SetUp, so a second one is needed to see that
  // frame again.
  engine::GameObject* other = runtime.CreateObject("Director2", sceneRoot);
  auto* second = other->AddComponent<GameTableController>();
  second->Test = true;
  runtime.Step(0.05);
  runtime.Step(0.05);
  EXPECT_TRUE(AudioMixer::PlaylistsMuted());
  // The stored setting and the mixer outlive the scene and would carry over into later tests.
  engine::Preferences::DeleteKey(SettingController::MUSIC_ENABLE_CACHE_KEY);
  AudioMixer::Reset();
  // Two frames have run and the line was logged once, because the switch turns itself off.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "1920  1080"), 1u);
  EXPECT_FALSE(second->Test);
}

TEST_F(DirectorPartsTest, TheInitiationRebuildsTheTableExceptWhileDealing) {
  // Dealing: the deal that follows lays the table out; nothing is reset.
  table.view->ShowMahjongsWall(7, 0, 136);
  // Lets the wall finish its build-up, so that the count of standing tiles below is that of a
  // table at rest.
  Run(1);
  Record();
  SetBoard(R"({"state": 20, "total": 136})");
  // Raise runs no frame here, so the time read before it is the time of both entries.
  std::string at = Clock();
  Raise(BoardKeys::INITED, R"({"state": 20})");
  EXPECT_TRUE(done);
  EXPECT_EQ(Record(), "OnSetInviteButton at " + at + "\nWinPrompt at " + at + "\n");
  EXPECT_NE(Dump().find("standing 136"), std::string::npos) << Dump();

  // Playing: the table is rebuilt from the snapshot and the deal counts as over one frame later.
  SetBoard(R"({"state": 30, "total": 136, "bankerIndex": 0, "remain": 83, "players": [
      {"uid": 9, "dices": [3, 4], "cards": [111, 121, 131]}, {"uid": 5, "cards": [0, 0]}]})");
  Raise(BoardKeys::INITED, WriteJson(Store::Root()->GetObj("board")));
  // The rebuilt hand is there already, but the event is held until the next frame, in which all
  // three keys are raised. The time is therefore read after that step.
  EXPECT_FALSE(done);
  EXPECT_NE(Dump().find("seat 0 (me) hand 3"), std::string::npos) << Dump();
  runtime.Step(0.05);
  EXPECT_TRUE(done);
  at = Clock();
  EXPECT_EQ(Record(), "OnSendCardsFinished at " + at + "\nOnSetInviteButton at " + at + "\nWinPrompt at " + at + "\n");
}

// The kind of meld, the spoken call, the logged words and the win prompt are checked together for
// each type code. The meld has the same tiles and giver in each case, so only the code makes the
// difference.
TEST_F(DirectorPartsTest, MeldKindsAreLaidOutWithTheirWordsAndCallOuts) {
  struct Case {
    int type;
    // Null stands for a win, which goes to the won tiles and not to the melds. An empty call means
    // that no voice is heard, and a null word that no log line is looked for.
    const char* laidOut;
    const char* said;
    const char* word;
    bool prompt;
  };
  const Case cases[] = {
      {101, "[Chi #7 @0:", "f_chi", nullptr, true},
      {201, "[Peng #7 @0:", "f_peng", "碰二万", true},
      {301, "[AnGang #7 @0:", "f_gang", "暗杠二万", true},
      {302, "[Gang #7 @0:", "f_gang", "明杠二万", true},
      {304, "[Chi #7 @0:", "f_gang", nullptr, true},  // another kong code: a chow with the kong call
      {801, "[QiangGang #7 @0:", "", "抢杠二万", true},  // a robbed kong: no call-out
      {901, "[Chi #7 @0:", "", nullptr, true},         // unnamed: a chow, silent
      {401, nullptr, "f_hu", "胡二万", false},
  };
  // Sex 2 gives seat 0 the voices whose names begin with f_.
  SetBoard(R"({"state": 30, "total": 136, "players": [{"uid": 9, "sex": 2}, {"uid": 5}]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The cases share one scene, so the table, the sounds, the log and the record are all emptied
    // before each.
    table.view->ResetTable();
    AudioMixer::Clear();
    log.Clear();
    Record();
    const std::string at = Clock();
    Raise(BoardKeys::DECLARED,
          R"({"index": 0, "meld": {"id": 7, "type": )" + std::to_string(c.type) +
              R"(, "card": 121, "cards": [121, 122, 123], "originIndex": 1}})",
          0.1);
    EXPECT_TRUE(done);
    const std::string dump = Dump();
    if (c.laidOut) {
      EXPECT_NE(dump.find(std::string("seat 0 melds: ") + c.laidOut), std::string::npos) << dump;
    } else {
      EXPECT_NE(dump.find("seat 0 wins: 二万"), std::string::npos) << dump;
    }
    std::string voices;
    // Only names with a voice prefix are joined and other sounds are passed over. The joined text
    // must equal the one expected name, so a second call or one in the other voice fails the case.
    for (const auto& played : AudioMixer::Played()) {
      if (played.name.rfind("f_", 0) == 0 || played.name.rfind("m_", 0) == 0) voices += played.name;
      if (played.name == c.said) {
        // Dividing by 100 gives the family of the code: 401 / 100 = 4, a win, is called 0.57 s
        // after the event, the other kinds after 0.42 s.
        EXPECT_FLOAT_EQ(played.delay, c.type / 100 == 4 ? 0.57f : 0.42f);
      }
    }
    EXPECT_EQ(voices, c.said);
    EXPECT_EQ(c.word ? log.Count(engine::LogLevel::Log, c.word) : 0u, c.word ? 1u : 0u);
    EXPECT_EQ(Record(), c.prompt ? "WinPrompt at " + at + "\n" : "");
  }
}

// The reveal takes 2.7 s and the bonus window adds 2 s, hence 4.7 s. A viewer who is already ready
// gets the result at once, even when there are bonuses.
TEST_F(DirectorPartsTest, TheResultWindowWaitsForTheRevealAndTheBonusWindowUnlessTheViewerIsReady) {
  struct Case {
    const char* players;
    std::vector<std::string> windows;
    double resultAfter;
  };
  const Case cases[] = {
      {R"([{"cards": [111]}, {"result": {"bonuses": [{"type": 1}]}}])", {"BonusWindow [2 players]", "ResultWindow {board}"}, 4.7},
      {R"([{"cards": [111]}, {"result": {"bonuses": []}}])", {"ResultWindow {board}"}, 2.7},
      {R"([{"ready": true}, {"result": {"bonuses": [{"type": 1}]}}])", {"ResultWindow {board}"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // The list of opened windows grows over the whole test, so each case empties it first.
    windows.clear();
    table.view->ResetTable();
    const double start = runtime.Time();
    Raise(BoardKeys::FINISHED, std::string(R"({"state": 40, "players": )") + c.players + "}");
    while (!done && runtime.Time() - start < 10) runtime.Step(0.05);
    EXPECT_TRUE(done);
    EXPECT_EQ(windows, c.windows);
    // Time moves in frames of 0.05 s, so the end may be seen up to one frame late.
    EXPECT_NEAR(runtime.Time() - start, c.resultAfter, 0.051);
  }
}

// After 2.75 s the bonus window has been asked for, at 2.7 s, and the result window, due at 4.7 s,
// has not.
TEST_F(DirectorPartsTest, TheBonusWindowHidesItselfTwoSecondsAfterItWasMade) {
  Raise(BoardKeys::FINISHED, R"({"state": 40, "players": [{"cards": [111]}, {"result": {"bonuses": [1]}}]})", 2.75);
  ASSERT_EQ(windows, std::vector<std::string>{"BonusWindow [2 players]"});
  ASSERT_EQ(created.size(), 1u);
  engine::GameObject* object = runtime.CreateObject("BonusWindow");
  auto* window = object->AddComponent<UIWindow>();
  // The test plays the part of the window controller: it makes the window, shows it and hands it
  // to the kept callback. The two seconds count from that call, so the window still shows after
  // 1.9 s and is hidden after 2.05 s.
  window->SetCurrentWindowState(UIWindowState::Show);
  created[0](window);
  Run(1.9);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Show);
  Run(0.15);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Hide);
  created[0](nullptr);  // a window that could not be made
}

TEST_F(DirectorPartsTest, PayloadsWithoutTilesOrDiceAreLoggedAndPlayWhatIsThere) {
  SetBoard(R"({"state": 20, "total": 136, "players": [{"uid": 9}, {"uid": 5}]})");
  // A single die cannot be thrown as a pair: the dice and their sound are left out, while the deal
  // goes on and the hand gets its two tiles.
  Raise(BoardKeys::DEALT, R"({"cards": [111, 121], "remain": 83, "bankerIndex": 0, "dices": [5]})", 5);
  EXPECT_TRUE(done);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "board.dealt: 1 dice instead of two"), 1u);
  EXPECT_EQ(AudioMixer::Count("PlayDice"), 0);
  EXPECT_NE(Dump().find("seat 0 (me) hand 2"), std::string::npos) << Dump();

  // An empty list and a missing one are treated alike: one warning, no change to the table, and
  // the event still ends, so that the board is not held up.
  Raise(BoardKeys::DRAWN, R"({"index": 0, "cards": [], "docking": false})", 0.2);
  EXPECT_TRUE(done);
  Raise(BoardKeys::DISCARDED, R"({"index": 1})", 0.05);
  EXPECT_TRUE(done);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "board.drawn: no tile in \"cards\""), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "board.discarded: no tile in \"cards\""), 1u);
  EXPECT_NE(Dump().find("seat 0 (me) hand 2"), std::string::npos) << Dump();
}

TEST_F(DirectorPartsTest, OutsideReplaysTheGateNeverHolds) {
  SetBoard(R"({"state": 30, "total": 136, "players": [{"uid": 9}, {"uid": 5}]})");
  Raise(BoardKeys::DISCARDED, R"({"index": 1, "cards": [111]})");
  // True without a single frame, so the discard did not hold the board.
  EXPECT_TRUE(done);
  EXPECT_FALSE(director->IsBeginWaiting());
}

// Disabling takes the director off the board's events and puts the time scale, which belongs to
// the whole runtime, back to 1.
TEST_F(DirectorPartsTest, ADisabledDirectorLeavesTheBoardAndTheTimeScale) {
  director->SetReplaySpeed(GameTableController::ReplaySpeed::x4);
  EXPECT_DOUBLE_EQ(runtime.TimeScale(), 4);
  director->gameObject()->SetActive(false);
  EXPECT_DOUBLE_EQ(runtime.TimeScale(), 1);
  SetBoard(R"({"state": 30, "total": 136, "players": [{"uid": 9}, {"uid": 5}]})");
  Store::Root()->Do(BoardKeys::DISCARDED, ParseJson(R"({"index": 1, "cards": [111]})"));
  runtime.Step(0.05);
  EXPECT_EQ(Dump().find("seat 1 discards"), std::string::npos) << Dump();
  // The discard of 111 would have been called out by name, so silence shows that the event was not
  // handled.
  EXPECT_EQ(AudioMixer::Count("m_11"), 0);
  // Its reset key is gone from the table store too.
  table.view->OutMahjongs(1, Card(111));
  // The tile was laid directly on the view, and it stays because nobody answers the reset any
  // more. With the director enabled the same key clears it, as the next test shows.
  store->Do(GameTableData::ON_RESET_TABLE);
  EXPECT_NE(Dump().find("seat 1 discards"), std::string::npos);
}

TEST_F(DirectorPartsTest, TheResultWindowsResetKeyClearsTheTable) {
  table.view->OutMahjongs(1, Card(111));
  runtime.Step(0.05);
  // The selected id is static and not part of the table, so the reset has to clear it separately.
  SelectCard::SetSelectCode(111);
  store->Do(GameTableData::ON_RESET_TABLE);
  EXPECT_EQ(Dump().find("seat 1 discards"), std::string::npos) << Dump();
  // A raised id of the last round is forgotten with the table.
  EXPECT_EQ(SelectCard::SelectCode(), std::nullopt);
}

}  // namespace
}  // namespace qemo::mahjong::test
