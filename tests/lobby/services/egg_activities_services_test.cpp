// The egg game, activities, advert and badge services against a fake game server: what
// crosses the wire, which answers raise which events, what the activities cache holds
// across runs, the advert's outcomes and the badge records the server's commands write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lobby/services/activities_controller.h"
#include "lobby/services/ads_controller.h"
#include "lobby/services/badge_controller.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/services/user_fixture.h"
#include "services/cache.h"
#include "services/local_ads_sdk.h"
#include "store/store_path.h"

namespace qemo {
namespace {

// An advert SDK whose readiness the test sets and whose shows wait for the test's answer.
class ScriptedAdsSdk : public IAdsSdk {
 public:
  // Folds the mode into the recorded id, so one comparison with the plain id also proves that test
  // mode was off.
  void Initialize(const std::string& id, bool test) override { gameId = id + (test ? " test" : ""); }
  bool IsReady() override {
    ++readyAsked;
    return ready;
  }
  // Keeps the callback instead of calling it. shown[i] and answers[i] belong to the same show, so
  // a test can deliver the outcomes late and in the order it likes.
  void Show(const std::string& placementId, ShowAnswer answer) override {
    shown.push_back(placementId);
    answers.push_back(std::move(answer));
  }
  bool ready = true;
  int readyAsked = 0;
  std::string gameId;
  std::vector<std::string> shown;
  std::vector<ShowAnswer> answers;
};

// One fixture for four services. Wire() connects the fakes and recorders to them and can run again
// after a restart; the tests then drive the services through store keys, command URLs and scripted
// answers.
class EggActivitiesServicesTest : public test::UserTest {
 protected:
  EggActivitiesServicesTest() { Wire(); }
  // MakeSdk outlives the fixture and its function captures this, so it is emptied before the
  // fixture is gone.
  ~EggActivitiesServicesTest() override { AdsController::MakeSdk = {}; }

  // The factory is set before AdsController::Instance(), so that the controller gets the scripted
  // SDK.
  void Wire() {
    AdsController::MakeSdk = [this] {
      auto made = std::make_shared<ScriptedAdsSdk>();
      // A borrowed pointer: the shared_ptr goes to the caller of the factory, and a later call of
      // the factory points sdk at the newer object.
      sdk = made.get();
      return made;
    };
    GizmoController::Instance();
    ActivitiesController::Instance();
    AdsController::Instance();
    // Badge commands reach BadgeController through this hook, which the fixture has to set itself
    // for the badge cases to have an effect.
    CommandController::Instance()->ProcessBadge = [](const JsonObjectPtr& dic) {
      BadgeController::Instance()->ProcessCommand(dic);
    };
    for (const char* key : {GizmoController::INITED_EGG, GizmoController::SMASHED_EGG,
                            ActivitiesController::GOT_ACTIVITIES, AdsController::SHOWED}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json()) + " probes " +
                  std::to_string(probes);
      });
    }
  }
  // A new run of the client on the same data folder: the cache stays.
  void RunAgain() {
    // The restart comes first, then the records of the old run are dropped, then both wirings are
    // made again, the base class's before this one's. The base call is written with its class name
    // because a plain Wire() would find the one declared here.
    Restart();
    clients.clear();
    probes = 0;
    events.clear();
    test::UserTest::Wire();
    Wire();
  }
  std::string TakeEvents() { return std::exchange(events, ""); }
  // The cache entry is kept under the route's own name. With nothing cached the text is "null",
  // which the tests rely on.
  static std::string Cached() {
    return WriteJson(JsonValue(Cache::GetJsonObject(ActivitiesController::ACTIVITIES_ROUTE)));
  }
  // The server's "badge" command as a command URL.
  static void Badge(const std::string& url) { CommandController::Instance()->ProcessCommand(std::string_view(url)); }

  // Not owned. Null until the factory has run.
  ScriptedAdsSdk* sdk = nullptr;
  std::string events;
};

constexpr const char* PROBE = R"("cmds": [{"type": "probe"}])";

TEST_F(EggActivitiesServicesTest, EggEventsCarryTheCallersIdentityAndComeOnlyFor200) {
  LoggedIn();
  struct Case {
    const char* key;
    const char* context;
    const char* route;
    const char* sent;
    const char* answer;
    const char* event;  // empty: none
  };
  // The event is the caller's identity followed by the answer's members, commands included. A code
  // of 201 counts as a failure here, although the activities accept it.
  const Case cases[] = {
      {GizmoController::INIT_EGG, R"({"identity": 4})", GizmoController::INIT_EGGS_ROUTE, "null",
       R"({"code": 200, "eggs": [{"id": 2}], )",
       R"(gizmo.inited.egg {"identity":4,"code":200,"eggs":[{"id":2}],"cmds":[{"type":"probe"}]} probes 0)"},
      // The smash message is the context without its identity, nothing added.
      {GizmoController::SMASH_EGG, R"({"identity": 5, "id": 3, "times": 10, "extra": "x"})",
       GizmoController::SMASH_EGGS_ROUTE, R"({"id":3,"times":10,"extra":"x"})", R"({"code": 200, )",
       R"(gizmo.smashed.egg {"identity":5,"code":200,"cmds":[{"type":"probe"}]} probes 0)"},
      // An answer carrying an identity of its own does not take the caller's place.
      {GizmoController::SMASH_EGG, R"({"identity": 6, "id": 1, "times": 1})", GizmoController::SMASH_EGGS_ROUTE,
       R"({"id":1,"times":1})", R"({"code": 200, "identity": 99, "gains": [], )",
       R"(gizmo.smashed.egg {"identity":6,"code":200,"gains":[],"cmds":[{"type":"probe"}]} probes 0)"},
      {GizmoController::SMASH_EGG, R"({"identity": 7, "id": 1, "times": 1})", GizmoController::SMASH_EGGS_ROUTE,
       R"({"id":1,"times":1})", R"({"code": 500, "msg": "金币不足", )", ""},
      {GizmoController::INIT_EGG, R"({"identity": 8})", GizmoController::INIT_EGGS_ROUTE, "null", R"({"code": 201, )",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context + std::string(" ") + c.answer);
    probes = 0;
    // Held in a variable because the smash cases look at the same object again after the call.
    const JsonObjectPtr context = ParseJsonObject(c.context);
    Store::Root()->Do(c.key, context);
    EXPECT_EQ(SentMessage(c.route), c.sent);
    Answer(c.route, c.answer + std::string(PROBE) + "}");
    EXPECT_EQ(TakeEvents(), c.event);
    EXPECT_EQ(probes, 1) << "the commands run after the event, whatever the code";
    // Confined to the smash, since opening the eggs sends "null" and not the context. The
    // conversion to std::string makes this compare the text; two const char* would compare
    // addresses.
    if (std::string(c.key) == GizmoController::SMASH_EGG) {
      EXPECT_FALSE(context->Contains("identity")) << "the caller's context gives up its identity";
    }
  }
}

// The rows run in order on one store and one cache, so a row starts from what the one before left.
// Moving or removing a row changes the expectations after it: the badge of 5 is the 2 of one row
// plus the 3 of the next.
TEST_F(EggActivitiesServicesTest, ActivitiesAdvertsAndBadges) {
  struct Case {
    const char* what;
    std::function<void()> act;
    // The events, then what the cache, "activity.activities" or the badge hold.
    const char* events;
    std::function<std::string()> held;
    const char* expected;
  };
  // Builds a row's action. The answer is captured by copy because the action runs in the loop
  // below, long after this call's argument is gone.
  auto activities = [this](const std::string& answer) {
    return [this, answer] {
      Store::Root()->Do(ActivitiesController::GET_ACTIVITIES, MakeObject({{"identity", 3}}));
      Answer(ActivitiesController::ACTIVITIES_ROUTE, answer);
    };
  };
  // Evaluated after the row's action, so it pairs the version that was asked with and the cache as
  // the answer left it: the first row asks with 0 and leaves 5.
  auto sentVer = [this] { return SentMessage(ActivitiesController::ACTIVITIES_ROUTE) + " " + Cached(); };
  auto badge = [this] { return At("badges.activity") + " probes " + std::to_string(probes); };
  // The version moves 0, 5, 7 over the first rows: the 200 stores 5, the 201 is asked for with 5
  // and changes it to 7, and the 500 leaves 7 in place. The list stays "A" throughout, since the
  // "B" of the 201 and the "C" of the 500 are both ignored.
  const Case cases[] = {
      {"nothing cached: ver 0; a 200 is cached whole, commands included",
       activities(R"({"code": 200, "ver": 5, "activities": [{"title": "A"}], "cmds": [{"type": "probe"}]})"),
       R"(activity.got.activities {"identity":3,"activities":[{"title":"A"}]} probes 0)", sentVer,
       R"({"ver":0} {"code":200,"ver":5,"activities":[{"title":"A"}],"cmds":[{"type":"probe"}]})"},
      {"a 201 with ver 7: the cached list and its commands stand in, the cache's ver moves on",
       activities(R"({"code": 201, "ver": 7, "activities": [{"title": "B"}]})"),
       R"(activity.got.activities {"identity":3,"activities":[{"title":"A"}]} probes 0)",
       [this] { return SentMessage(ActivitiesController::ACTIVITIES_ROUTE) + " " + Cached() + " " +
                       At(ActivitiesController::ACTIVITIES_PATH) + " probes " + std::to_string(probes); },
       R"({"ver":5} {"code":200,"ver":7,"activities":[{"title":"A"}],"cmds":[{"type":"probe"}]} [{"title":"A"}] probes 1)"},
      {"an error changes nothing, its own commands run",
       activities(R"({"code": 500, "activities": [{"title": "C"}], "cmds": [{"type": "probe"}]})"), "",
       [this] { return Cached() + " probes " + std::to_string(probes); },
       R"({"code":200,"ver":7,"activities":[{"title":"A"}],"cmds":[{"type":"probe"}]} probes 1)"},
      {"a 200 without activities: an empty list", activities(R"({"code": 200, "ver": 8})"),
       R"(activity.got.activities {"identity":3,"activities":[]} probes 0)",
       [this] { return At(ActivitiesController::ACTIVITIES_PATH); }, "[]"},
      {"no advert ready: result 3 without a show",
       [this] {
         // Stays false for the rows that follow; none of them shows an advert.
         sdk->ready = false;
         Store::Root()->Do(CommandController::ADS_SHOW, MakeObject({{"identity", 11}}));
       },
       R"(ads.showed {"identity":11,"result":3} probes 0)",
       [this] { return SentMessage(AdsController::SHOWED_ROUTE) + " shows " + std::to_string(sdk->shown.size()); },
       R"({"result":3} shows 0)"},
      {"badge 2", [] { Badge("badge://key=activity/value=2/valueType=0"); }, "", badge,
       R"({"key":"activity","value":2,"style":0,"overflowCount":0,"hold":false} probes 0)"},
      {"badge +3, held", [] { Badge("badge://key=activity/value=3/valueType=1/style=1/overflowCount=99/hold=1"); }, "",
       badge, R"({"key":"activity","value":5,"style":1,"overflowCount":99,"hold":true} probes 0)"},
      {"a held badge's trigger changes nothing",
       [] { Store::Root()->Do(StorePath::BADGE_TRIGGER, MakeObject({{"identity", 1}, {"key", "activity"}})); }, "",
       [this] { return At("badges.activity.value"); }, "5"},
      {"once no longer held, the trigger zeroes it",
       [] {
         // The URL names no hold, which reads as false, and a relative 0 keeps the value at 5. The
         // trigger that follows then takes it from 5 to 0.
         Badge("badge://key=activity/value=0/valueType=1");
         Store::Root()->Do(StorePath::BADGE_TRIGGER, MakeObject({{"identity", 2}, {"key", "activity"}}));
       },
       "", [this] { return At("badges.activity.value"); }, "0"},
      {"relative from nothing", [] { Badge("badge://key=mail/value=4/valueType=1"); }, "",
       [this] { return At("badges.mail.value"); }, "4"},
  };
  // The table only holds functions up to here, so logging in now is early enough for the first
  // action.
  LoggedIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset per row, so a "probes" count in the expected text tells of that row's commands alone.
    probes = 0;
    c.act();
    EXPECT_EQ(TakeEvents(), c.events);
    EXPECT_EQ(c.held(), c.expected);
  }
}

// Three stages: a 201 with an empty cache, a 200 that fills it, and a 201 after a restart that has
// to be answered from what was kept on disk.
TEST_F(EggActivitiesServicesTest, A201AfterARestartAnnouncesTheCachedListAndA201WithNothingCachedIsNotKept) {
  LoggedIn();
  Store::Root()->Do(ActivitiesController::GET_ACTIVITIES, MakeObject({{"identity", 1}}));
  // With no cached list to stand in, the list that came with the 201 is announced.
  Answer(ActivitiesController::ACTIVITIES_ROUTE, R"({"code": 201, "ver": 9, "activities": [{"title": "S"}]})");
  EXPECT_EQ(TakeEvents(), R"(activity.got.activities {"identity":1,"activities":[{"title":"S"}]} probes 0)");
  EXPECT_EQ(Cached(), "null") << "a 201 with nothing cached caches nothing";

  Store::Root()->Do(ActivitiesController::GET_ACTIVITIES, MakeObject({{"identity", 2}}));
  Answer(ActivitiesController::ACTIVITIES_ROUTE, R"({"code": 200, "ver": 4, "activities": [{"title": "T"}]})");
  TakeEvents();
  // Ends the run but keeps the data folder, so the version 4 in the next request comes from the
  // cache and not from memory. The new run has to log in again before it can send.
  RunAgain();
  LoggedIn();
  Store::Root()->Do(ActivitiesController::GET_ACTIVITIES, MakeObject({{"identity", 3}}));
  EXPECT_EQ(SentMessage(ActivitiesController::ACTIVITIES_ROUTE), R"({"ver":4})");
  // Carries neither a list nor a version, so the announced "T" and the version 4 both come from
  // the cache.
  Answer(ActivitiesController::ACTIVITIES_ROUTE, R"({"code": 201})");
  EXPECT_EQ(TakeEvents(), R"(activity.got.activities {"identity":3,"activities":[{"title":"T"}]} probes 0)");
  EXPECT_EQ(Cached(), R"({"code":200,"ver":4,"activities":[{"title":"T"}]})") << "a 201 without ver keeps the version";
}

TEST_F(EggActivitiesServicesTest, AdvertsShowTheirPlacementAndReportEachOutcomeWithItsOwnIdentity) {
  LoggedIn();
  EXPECT_EQ(sdk->gameId, "3108002") << "the Android game id, test mode off";
  // Names no placement and so gets "rewardedVideo"; the second call names its own.
  Store::Root()->Do(CommandController::ADS_SHOW, MakeObject({{"identity", 1}}));
  Store::Root()->Do(CommandController::ADS_SHOW, MakeObject({{"identity", 2}, {"placementId", "bonus"}}));
  EXPECT_EQ(sdk->shown, (std::vector<std::string>{"rewardedVideo", "bonus"}));
  EXPECT_EQ(sdk->readyAsked, 2);
  EXPECT_EQ(TakeEvents(), "") << "nothing before the outcome";
  // Answered in reverse order on purpose: the second show finishes first. A controller that
  // remembered one identity for all shows would mix up 2 and 1 here.
  sdk->answers[1](IAdsSdk::Outcome::Finished);
  sdk->answers[0](IAdsSdk::Outcome::Skipped);
  EXPECT_EQ(TakeEvents(), R"(ads.showed {"identity":2,"result":2} probes 0 | ads.showed {"identity":1,"result":1} probes 0)");
  // Both reports are wanted in the order they were sent, so the whole record of the connection is
  // filtered by route; it also holds the login's messages.
  std::vector<std::string> reports;
  for (const auto& sent : clients.Newest().sent) {
    if (sent.route == AdsController::SHOWED_ROUTE) reports.push_back(WriteJson(JsonValue(sent.message)));
  }
  EXPECT_EQ(reports, (std::vector<std::string>{R"({"result":2})", R"({"result":1})"}));
  // One of the two reports is answered, hence one probe.
  Answer(AdsController::SHOWED_ROUTE, std::string("{\"code\": 200, ") + PROBE + "}");
  EXPECT_EQ(probes, 1) << "the report's answer runs its commands";
}

// Runs the controller with LocalAdsSdk in place of the scripted SDK, one fresh run per
// availability. The results cover 0 to 3, where 3 again means that no advert was ready.
TEST_F(EggActivitiesServicesTest, TheDesktopStandInAnswersItsOutcomeOnTheNextPassOrIsNeverReady) {
  struct Case {
    const char* name;
    bool ready;
    const char* result;  // of "ads.showed"
  };
  const Case cases[] = {{"none", false, "3"}, {"fail", true, "0"}, {"skip", true, "1"}, {"finish", true, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto availability = LocalAdsSdk::AvailabilityByName(c.name);
    ASSERT_TRUE(availability);
    // Set before the restart, so the controller of the new run is made with this case's
    // availability.
    AdsController::MakeSdk = [&] { return std::make_shared<LocalAdsSdk>(*availability); };
    Restart();
    clients.clear();
    events.clear();
    // The base wiring alone: this fixture's own Wire() would put the scripted SDK back. The
    // controller and the recorder are therefore set up by hand below.
    test::UserTest::Wire();
    AdsController::Instance();
    // Registered again in each round because the restart begins a new run. It records the bare
    // result, without key or probe count.
    Store::Root()->Register(this, AdsController::SHOWED, [this](Store*, ObserverCallbackEventArgs& e) {
      events += WriteJson(JsonValue(JsonUtil::Get<int32_t>(e.Context.Object(), "result")));
    });
    EXPECT_EQ(AdsController::Instance()->Sdk()->IsReady(), c.ready);
    Store::Root()->Do(CommandController::ADS_SHOW, MakeObject({{"identity", 1}}));
    // The outcome of a show arrives on a later pass, so frames have to run before the event can be
    // read.
    Frames(2);
    EXPECT_EQ(TakeEvents(), c.result);
  }
  // An unknown name gives no availability instead of falling back to one of the four.
  EXPECT_FALSE(LocalAdsSdk::AvailabilityByName("always"));
}

}  // namespace
}  // namespace qemo
