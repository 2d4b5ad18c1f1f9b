// The client from scene "Main" against testserver/ with its packed content, as a player
// starts it: the first start shows the bundled login scene and a tap on the guest button
// logs in and enters the lobby; the second start, on the same data folder, logs in by
// itself with the kept server token; a token the server does not know is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "lobby/services/user_controller.h"
#include "net/session/network_controller.h"
#include "services/cache.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/served_client.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

class UserLoginIntegrationTest : public test::ServedClientTest {
 protected:
  UserLoginIntegrationTest() : ServedClientTest("user_login") { Serve(); }
  // The run ends while the observers' members still live.
  ~UserLoginIntegrationTest() override { End(); }

  // A start of the client on the test's data folder, from scene "Main" as qemo-client runs it.
  void Start() {
    ServedClientTest::Start();
    scenes.clear();
    entered = 0;
    Store::Root()->Register(this, Navigation::NAVIGATED, [this](Store*, ObserverCallbackEventArgs& e) {
      scenes.push_back(JsonUtil::Get<std::string>(e.Context.Object(), "currentScene"));
    });
    Store::Root()->Register(this, StorePath::USER_ENTERED_LOBBY,
                            [this](Store*, ObserverCallbackEventArgs&) { ++entered; });
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  }
  bool Saw(const std::string& scene) const { return std::find(scenes.begin(), scenes.end(), scene) != scenes.end(); }
  static std::string Tokens() { return WriteJson(JsonValue(Cache::GetJsonObject(UserController::TOKENS_KEY))); }

  std::vector<std::string> scenes;
  int entered = 0;
};

TEST_F(UserLoginIntegrationTest, AGuestTapLogsInAndTheSecondStartLogsInByItself) {
  Start();
  const std::string guest = "Login Root/LoginButtons/GuestLogin";
  ASSERT_TRUE(Until([&] { return Shown(guest); })) << Log();
  EXPECT_EQ(runtime->Find("Login Root/Built-in"), nullptr) << "the bundled scene, not the built-in one";
  EXPECT_EQ(Tokens(), "null");
  engine::Input::Tap(guest);
  ASSERT_TRUE(Until([&] { return entered == 1; })) << Log();
  const int32_t uid = UserController::Instance()->Id();
  EXPECT_GT(uid, 0);
  EXPECT_EQ(UserController::Instance()->Nickname(), "游客" + std::to_string(uid));
  const std::string tokens = Tokens();
  EXPECT_EQ(tokens.rfind(R"({"Guest":"token:)", 0), 0u) << tokens;
  // The entry's "goto" leads to the lobby scene, the bundled one.
  ASSERT_TRUE(Until([&] { return Saw("Lobby"); })) << Log();
  // The server token shows in no log line and in no file in the clear.
  const std::string secret = tokens.substr(17, 20);
  EXPECT_EQ(Log().find(secret), std::string::npos) << "the token in a log line";
  for (const char* kept : {"data", "cache"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder.path() / kept)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(FileUtil::ReadString(entry.path().string()).value_or("").find(secret), std::string::npos)
          << entry.path();
    }
  }

  Start();
  ASSERT_TRUE(Until([&] { return entered == 1; })) << Log();
  EXPECT_EQ(UserController::Instance()->Id(), uid);  // the same profile
  ASSERT_TRUE(Until([&] { return Saw("Lobby"); })) << Log();
  EXPECT_FALSE(Saw(Navigation::LOGIN_SCENE_NAME));
  EXPECT_TRUE(Saw(Navigation::INIT_SCENE_NAME));
  // Each login brings a fresh token, kept for the next start.
  EXPECT_NE(Tokens(), tokens);
  EXPECT_EQ(Tokens().rfind(R"({"Guest":"token:)", 0), 0u);
}

TEST_F(UserLoginIntegrationTest, ATokenTheServerDoesNotKnowIsDroppedAndTheLoginSceneShows) {
  Start();
  // A token of another server run: well formed, but signed with another secret.
  Cache::SetJsonObject(UserController::TOKENS_KEY, MakeObject({{"Guest", "token:eyJrZXkiOiJ4In0.c2lnbmF0dXJl"}}));
  ASSERT_TRUE(Until([&] { return Shown("Login Root/LoginButtons/GuestLogin"); })) << Log();
  EXPECT_EQ(Tokens(), "{}");
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(UserController::Instance()->User(), nullptr);
}

}  // namespace
}  // namespace qemo
