// The daily sign-in against testserver/ with the switch on: the lobby's start query opens
// the sign-in window, the server's state (set through its control endpoint) is what the
// window marks, and a sign-in pays the day's reward into "user.goldCoins" once, as the
// server's next answer confirms.
#include <gtest/gtest.h>

#include <string>

#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "store/store.h"
#include "support/served_client.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

namespace {

constexpr const char* WINDOW = "UI Root/WindowController/SignInWindow";

class SignInIntegrationTest : public test::ServedClientTest {
 protected:
  SignInIntegrationTest() : ServedClientTest("sign_in_integration") {
    UIRoomCardLobby::IsSigned = false;
    UIRoomCardLobby::PopActivities = true;
    // The default scenario with the switch on.
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    JsonUtil::GetObject(JsonUtil::GetObject(JsonUtil::GetObject(scenario, "gate"), "env"), "enables")->Set("signIn", true);
    const std::string file = (folder.path() / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    Serve(test::TestServer::ContentSources(), {"--scenario", file});
    Start();
  }
  ~SignInIntegrationTest() override {
    UIRoomCardLobby::IsSigned = false;
    UIRoomCardLobby::PopActivities = true;
  }
  // Waits for the sign-in window and returns its "mark" of each entry, "1" or "0".
  std::string WindowMarks() {
    if (!Until([&] { return Tappable(std::string(WINDOW) + "/Close"); })) return "(no window)";
    DataSource* source = runtime->Find(WINDOW)->GetComponent<DataSource>();
    std::string marks;
    const JsonArrayPtr list = JsonUtil::GetArray(JsonUtil::GetObject(source->Data, "conf"), "signConfig");
    if (!list) return "(no list)";
    for (const JsonValue& entry : *list) marks += JsonUtil::Get<bool>(entry.Object(), "mark") ? "1" : "0";
    return marks;
  }
  void Close() {
    engine::Input::Tap(std::string(WINDOW) + "/Close");
    ASSERT_TRUE(Until([&] { return runtime->Find(WINDOW) == nullptr; })) << Log();
  }
  void Reopen() {
    ASSERT_TRUE(Until([&] { return Tappable("Lobby Root/Menu/SignIn"); })) << Log();
    engine::Input::Tap("Lobby Root/Menu/SignIn");
  }
  bool Dot() { return Shown("Lobby Root/Menu/SignIn/RedDot"); }
};

TEST_F(SignInIntegrationTest, TheServersStateIsMarkedAndASignInPaysTheDayOnce) {
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  const std::string guest = "Login Root/LoginButtons/GuestLogin";
  ASSERT_TRUE(Until([&] { return Tappable(guest); })) << Log();
  engine::Input::Tap(guest);
  // The first day of a new player, opened by the lobby itself.
  EXPECT_EQ(WindowMarks(), "1000000") << Log();
  EXPECT_TRUE(Dot());
  const int32_t uid = UserController::Instance()->Id();
  ASSERT_NO_FATAL_FAILURE(Close());

  // Two days signed before today; the week's third reward is 300 coins.
  const JsonObjectPtr set = server->Control("signState", MakeObject({{"uid", uid}, {"isSign", 0}, {"signCount", 2}}));
  ASSERT_TRUE(set && set->Get("ok") == JsonValue(true)) << WriteJson(JsonValue(set));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(WindowMarks(), "0010000");
  const double coins = UserController::Instance()->GoldCoins();
  engine::Input::Tap(std::string(WINDOW) + "/SignIn");
  ASSERT_TRUE(Until([&] { return Tappable(std::string(WINDOW) + "/Signed"); })) << Log();
  ASSERT_TRUE(Until([&] { return UserController::Instance()->GoldCoins() == coins + 300; })) << Log();
  EXPECT_EQ(Store::Root()->GetInt("user.goldCoins"), static_cast<int32_t>(coins + 300));
  EXPECT_FALSE(Dot());
  EXPECT_TRUE(UIRoomCardLobby::IsSigned);
  ASSERT_NO_FATAL_FAILURE(Close());

  // The server agrees: today signed, three days, nothing marked; a second sign-in pays nothing.
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(WindowMarks(), "0000000");
  DataSource* source = runtime->Find(WINDOW)->GetComponent<DataSource>();
  EXPECT_EQ(WriteJson(source->Get("signInfo")), R"({"isSign":1,"signCount":3})");
  ASSERT_NO_FATAL_FAILURE(Close());

  // A new day opens the fourth.
  ASSERT_TRUE(server->Control("signDay", MakeObject({{"uid", uid}})));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(WindowMarks(), "0001000");
  EXPECT_TRUE(Dot());
  EXPECT_EQ(UserController::Instance()->GoldCoins(), coins + 300);
}

}  // namespace
}  // namespace qemo
