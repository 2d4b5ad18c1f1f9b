// The egg game, the activities and an advert against testserver/: a smash of the gold egg
// ends with the client's coins and luck equal to the server's after the deferred commands,
// the board showing the server's statistics; the activities come with the entry's badge,
// a 200 first and a 201 after a restart of the client (the cached list shown), a picture
// that arrives after a tab change is dropped; a watched advert is reported and paid.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/label.h"
#include "lobby/services/activities_controller.h"
#include "lobby/services/ads_controller.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_activities_window.h"
#include "lobby/windows/ui_smash_button.h"
#include "lobby/windows/ui_smash_egg_window.h"
#include "services/local_ads_sdk.h"
#include "store/store.h"
#include "support/served_client.h"

namespace qemo {
namespace {

constexpr const char* kEggWindow = "UI Root/WindowController/SmashEggWindow";
constexpr const char* kActivities = "UI Root/WindowController/ActivitiesWindow";

// GoogleTest builds a new fixture for each test, so each has its own scenario file and server, and
// counts such as the number of smashes start afresh. The constructor only prepares and serves; the
// client starts in ToTheLobby, which a test may therefore call twice to restart the client against
// the same server.
class EggActivitiesIntegrationTest : public test::ServedClientTest {
 protected:
  EggActivitiesIntegrationTest() : ServedClientTest("egg_activities") {
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    const JsonObjectPtr demo = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/demo.json").value());
    // Only "eggs" is taken from the demo scenario; apart from the activities set below, everything
    // else stays as in the default one.
    scenario->Set("eggs", demo->Get("eggs"));
    // The top tab's picture comes late, so that a tab change overtakes it.
    scenario->Set("activities", ParseJson(R"({"adsReward": 70, "list": [
        {"title": "late", "order": 9, "background": "http://127.0.0.1:$http/files/activity_spring.png?stall=1500",
         "content": "c"},
        {"title": "ads", "order": 2, "background": "http://127.0.0.1:$http/files/activity_ads.png",
         "buttons": [{"text": "看广告", "click": "ads://"}]}]})"));
    // The merged scenario has to be on disk before Serve, which passes its path on the server's
    // command line.
    const std::string file = (folder.path() / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    Serve(test::TestServer::ContentSources(),
          {"--scenario", file, "--files", std::string(QEMO_SOURCE_DIR) + "/testserver/files"});
    // The factory is static, so it is set before any client starts and outlives this object unless
    // it is cleared.
    AdsController::MakeSdk = [] { return std::make_shared<LocalAdsSdk>(LocalAdsSdk::Availability::Finish); };
  }
  ~EggActivitiesIntegrationTest() override {
    // The client ends while the factory is still in place; clearing it afterwards keeps the local
    // advert SDK out of later tests.
    End();
    AdsController::MakeSdk = {};
  }

  // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop there as well.
  void Tap(const std::string& path) {
    ASSERT_TRUE(Until([&] { return Shown(path) && engine::Input::TakesTaps(runtime->Find(path)); }))
        << path << "\n" << Log();
    engine::Input::Tap(path);
  }
  // A new run of the client up to the lobby.
  void ToTheLobby() {
    Start();
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
    // A later run logs in with the kept token by itself; a guest tap then logs the same guest in.
    const std::string guest = "Login Root/LoginButtons/GuestLogin";
    // Either outcome ends the wait: the lobby after a login by token, or a guest button that can
    // be tapped.
    ASSERT_TRUE(Until([&] { return Shown("Lobby Root") || engine::Input::TakesTaps(runtime->Find(guest)); })) << Log();
    if (!Shown("Lobby Root")) {
      engine::Input::Tap(guest);
    }
    // The id must be set too, because View sends it to the server as "uid".
    ASSERT_TRUE(Until([&] { return Shown("Lobby Root") && UserController::Instance()->Id() != 0; })) << Log();
  }
  // Asks the server directly for its own record of the player, so a test can compare it with what
  // the client holds. The answer is a snapshot; call it after the change under test has arrived.
  JsonObjectPtr View() {
    return server->Control("lobbyView", MakeObject({{"uid", UserController::Instance()->Id()}}));
  }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
};

TEST_F(EggActivitiesIntegrationTest, ASmashEndsWithTheServersCoinsAndLuck) {
  ASSERT_NO_FATAL_FAILURE(ToTheLobby());
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Egg"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kEggWindow) + "/Eggs/Egg1"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kEggWindow) + "/RapPanel/Buttons/Smash1"));
  UserController* user = UserController::Instance();
  // This wait comes before the one for the result window because 400 is a passing state: the price
  // is off, the winnings are not yet added.
  ASSERT_TRUE(Until([&] { return user->GoldCoins() == 400; })) << "the price first\n" << Log();
  // Waiting first for the window to appear matters: the wait for it to be gone would otherwise
  // succeed at once, before it had ever opened.
  ASSERT_TRUE(Until([&] { return Shown(std::string("UI Root/WindowController/") + UISmashButton::RESULT_WINDOW); }));
  ASSERT_TRUE(Until([&] { return !Shown(std::string("UI Root/WindowController/") + UISmashButton::RESULT_WINDOW); }))
      << Log();
  const JsonObjectPtr view = View();
  const JsonObjectPtr currency = JsonUtil::GetObject(view, "currency");
  EXPECT_EQ(user->GoldCoins(), JsonUtil::Get<double>(currency, "cash")) << WriteJson(JsonValue(view));
  EXPECT_EQ(user->Lucks(), JsonUtil::Get<double>(currency, "luck"));
  EXPECT_GT(user->GoldCoins() + user->Lucks(), 400) << "twelve smashes won something";
  const JsonObjectPtr statistics = JsonUtil::GetObject(view, "eggs");
  EXPECT_EQ(JsonUtil::Get<int32_t>(statistics, "times"), 12);
  auto* window = runtime->Find(kEggWindow)->GetComponent<UISmashEggWindow>();
  EXPECT_EQ(window->Board->SmashCount->Text(), "12");
  // Read as an integer because std::to_string of a double would add decimals, "120.000000" instead
  // of "120".
  EXPECT_EQ(window->Board->CoinCount->Text(), std::to_string(JsonUtil::Get<int32_t>(statistics, "cash")));
}

TEST_F(EggActivitiesIntegrationTest, ActivitiesAre200Then201AfterARestartAndALatePictureIsDropped) {
  ASSERT_NO_FATAL_FAILURE(ToTheLobby());
  ASSERT_TRUE(Until([&] { return Shown("Lobby Root/Menu/Activities/RedDot"); })) << "the entry's badge\n" << Log();
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Activities"));
  ASSERT_TRUE(Until([&] { return Shown(std::string(kActivities) + "/Tabs/Grid/Tab1"); })) << Log();
  EXPECT_FALSE(Shown("Lobby Root/Menu/Activities/RedDot"));
  auto* window = runtime->Find(kActivities)->GetComponent<UIActivitiesWindow>();
  EXPECT_EQ(JsonUtil::Get<std::string>(window->Shown(), "title"), "late");
  // "late" is on the first tab and "ads" on Tab1, so this tap changes tabs while the first picture
  // is still held back.
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kActivities) + "/Tabs/Grid/Tab1"));
  ASSERT_TRUE(Until([&] { return Logged("UIActivitiesWindow: the picture of \"ads\" shown"); })) << Log();
  // The width is checked only after this line is logged; before that, the late picture could still
  // arrive and replace the right one.
  ASSERT_TRUE(Until([&] { return Logged("the picture of \"late\" came after another tab; dropped"); })) << Log();
  ASSERT_NE(window->Image->MainTexture(), nullptr);
  EXPECT_EQ(window->Image->MainTexture()->Width(), 80);
  // Taken before the restart, since it builds the texts expected in the log: with version 3 the
  // request is {"ver":3} and the answer begins {"code":201,"ver":3.
  const int32_t version = JsonUtil::Get<int32_t>(Cache::GetJsonObject(ActivitiesController::ACTIVITIES_ROUTE), "ver");
  EXPECT_GT(version, 0);

  // The client again, the cache kept: the server finds it current.
  ASSERT_NO_FATAL_FAILURE(ToTheLobby());
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Activities"));
  ASSERT_TRUE(Until([&] { return Shown(std::string(kActivities) + "/Tabs/Grid/Tab1"); })) << Log();
  const std::string lines = Log();
  EXPECT_NE(lines.find("{\"ver\":" + std::to_string(version) + "}"), std::string::npos) << lines;
  // The closing brace is left out so that further fields may follow the version.
  EXPECT_NE(lines.find("{\"code\":201,\"ver\":" + std::to_string(version)), std::string::npos) << lines;
  // Looked up again because the earlier pointer belongs to the window of the previous run.
  window = runtime->Find(kActivities)->GetComponent<UIActivitiesWindow>();
  EXPECT_EQ(window->Tabs().size(), 2u);
}

TEST_F(EggActivitiesIntegrationTest, AWatchedAdvertIsReportedAndPaid) {
  ASSERT_NO_FATAL_FAILURE(ToTheLobby());
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Activities"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kActivities) + "/Tabs/Grid/Tab1"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kActivities) + "/Action"));
  UserController* user = UserController::Instance();
  // The scenario's "adsReward" of 70 on top of 1000 coins.
  ASSERT_TRUE(Until([&] { return user->GoldCoins() == 1070; })) << Log();
  const JsonObjectPtr view = View();
  EXPECT_EQ(WriteJson(view->Get("ads")), "[2]");
  // The server's own balance must agree, so the payment is not merely a number the client added
  // for itself.
  EXPECT_EQ(JsonUtil::Get<double>(JsonUtil::GetObject(view, "currency"), "cash"), 1070);
}

}  // namespace
}  // namespace qemo
