// The location reports under the manual clock: when the timer ticks before and after the
// server first accepts a fix, which fixes go out, and what the switch does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/resource_keys.h"
#include "lobby/services/location_controller.h"
#include "lobby/services/user_fixture.h"

namespace qemo {
namespace {

class LocationTest : public test::UserTest {
 protected:
  LocationTest() { Location(); }

  LocationController* Location() { return LocationController::Instance(); }
  // Logged in, the lobby entry answered, so that no request expires and drops the connection.
  void InLobby() {
    LoggedIn();
    Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  }
  static void Set(const char* path, const std::string& json) { Store::Root()->Set(path, ParseJson(json)); }
  // The host reports a new fix: a new object every time.
  void Fix(int n) {
    test::ScriptedHost::Send("OnLocationUpdated", R"({"errorCode": 0, "latitude": 31.)" + std::to_string(n) +
                                                      R"(, "longitude": 121.5, "city": "上海"})");
  }
  // Steps `seconds` of frames (0.125 s each); with fresh, a new fix before every frame.
  // Every upload is answered with `reply`, which the next frame hands over. The times
  // (from the start of the test) at which an upload went out.
  std::vector<double> Run(double seconds, bool fresh = true) {
    std::vector<double> times;
    for (double t = 0; t < seconds; t += 0.125) {
      if (fresh) Fix(++fixes);
      const size_t before = Uploads();
      Frames(1);
      clock += 0.125;
      if (Uploads() > before) {
        times.push_back(clock);
        clients.Newest().Answer(static_cast<size_t>(Sent(LocationController::UPDATE_ROUTE)), ParseJsonObject(reply));
      }
    }
    return times;
  }
  size_t Uploads() {
    size_t n = 0;
    for (const auto& sent : clients.Newest().sent) n += sent.route == LocationController::UPDATE_ROUTE;
    return n;
  }
  static std::vector<double> Gaps(const std::vector<double>& times) {
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    return gaps;
  }
  std::string reply = R"({"code": 500})";
  int fixes = 0;
  double clock = 0;
};

struct CycleCase {
  const char* cycle1;
  const char* cycle2;
  double searching;
  double steady;
};

TEST_F(LocationTest, TheIntervalIsTheFirstCycleUntilAnAcceptedUploadThenTheSecond) {
  const CycleCase cases[] = {
      {"null", "null", 5, 60},
      {"2000", "7000", 2, 7},
      {"-1", "0", 5, 60},
      {"1500", "null", 1.5, 60},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(std::string("GPSCycle1 ") + c.cycle1 + ", GPSCycle2 " + c.cycle2);
    NewRun();
    Location();
    InLobby();
    fixes = 0;
    clock = 0;
    reply = R"({"code": 500})";
    Set(ResourceKeys::GPS_CYCLE1_PATH, c.cycle1);
    Set(ResourceKeys::GPS_CYCLE2_PATH, c.cycle2);
    Set(ResourceKeys::GPS_PATH, "true");
    // Refused uploads keep the first cycle.
    const std::vector<double> searching = Run(c.searching * 3 + 0.1);
    ASSERT_EQ(searching.size(), 4u);
    for (double gap : Gaps(searching)) EXPECT_DOUBLE_EQ(gap, c.searching);
    // The first accepted one starts the timer again at once, with the second cycle.
    reply = R"({"code": 200})";
    const std::vector<double> steady = Run(c.searching + c.steady * 2 + 0.1);
    ASSERT_EQ(steady.size(), 4u);
    EXPECT_DOUBLE_EQ(steady[0] - searching.back(), c.searching);
    EXPECT_LE(steady[1] - steady[0], 0.25);
    EXPECT_DOUBLE_EQ(steady[2] - steady[1], c.steady);
    EXPECT_DOUBLE_EQ(steady[3] - steady[2], c.steady);
    EXPECT_TRUE(Location()->Enable());
  }
}

TEST_F(LocationTest, EachFixGoesOutOnceWithoutItsErrorCode) {
  InLobby();
  Set(ResourceKeys::GPS_CYCLE1_PATH, "1000");
  Set(ResourceKeys::GPS_PATH, "true");
  Fix(1);
  EXPECT_EQ(Run(10, false).size(), 1u);
  EXPECT_EQ(SentMessage(LocationController::UPDATE_ROUTE),
            R"({"location":{"latitude":31.1,"longitude":121.5,"city":"上海"}})");
  EXPECT_DOUBLE_EQ(Location()->Latitude(), 31.1);
  // The same numbers in a new report are a new fix.
  Fix(1);
  EXPECT_EQ(Run(1.1, false).size(), 1u);
  // A report with an error keeps the last good fix, which went out already.
  test::ScriptedHost::Send("OnLocationUpdated", R"({"errorCode": 12, "latitude": 1})");
  EXPECT_EQ(Run(3, false).size(), 0u);
}

TEST_F(LocationTest, TheSwitchStartsAndStopsTheTimerAndARepeatedOnChangesNothing) {
  InLobby();
  EXPECT_NE(host->Take().find("startLocation()"), std::string::npos) << "location updates start with the service";
  EXPECT_EQ(Run(12).size(), 0u) << "off until the server switches it on";
  Set(ResourceKeys::GPS_PATH, "true");
  EXPECT_EQ(Run(3).size(), 1u);
  Set(ResourceKeys::GPS_PATH, "true");  // no restart: the next tick stays 5 s after the first
  EXPECT_EQ(Run(1.9).size(), 0u);
  Set(ResourceKeys::GPS_PATH, "null");  // not a value: nothing changes
  EXPECT_EQ(Run(0.2).size(), 1u);
  Set(ResourceKeys::GPS_PATH, R"("yes")");  // no switch: a warning, nothing changes
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"resource.GPS\" is no switch"), 1u);
  EXPECT_TRUE(Location()->Enable());
  reply = R"({"code": 200})";
  EXPECT_EQ(Run(5).size(), 2u) << "the tick 5 s on, and at once after it was accepted";
  Set(ResourceKeys::GPS_PATH, "false");
  EXPECT_EQ(Run(130).size(), 0u);
  // Off and on again when steady: the steady interval, never the first cycle again.
  Set(ResourceKeys::GPS_PATH, "true");
  const std::vector<double> times = Run(121);
  ASSERT_EQ(times.size(), 3u);
  for (double gap : Gaps(times)) EXPECT_DOUBLE_EQ(gap, 60);
}

TEST_F(LocationTest, NothingGoesOutWhileLoggedOutAndTheAnswersCommandsRun) {
  Connect();
  Set(ResourceKeys::GPS_CYCLE1_PATH, "1000");
  Set(ResourceKeys::GPS_PATH, "true");
  EXPECT_EQ(Run(5).size(), 0u);
  EXPECT_TRUE(Store::Root()->GetObj(LocationController::LOCATION_PATH).IsNull()) << "no fix is taken while logged out";
  User()->Login(LoginType::Guest);
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "token": "T", "playerInfo": {"uid": 7}})");
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  reply = R"({"code": 500, "cmds": [{"type": "probe"}]})";
  EXPECT_EQ(Run(1.1).size(), 1u);
  EXPECT_EQ(probes, 1);
}

}  // namespace
}  // namespace qemo
