// The lobby against testserver/ from scene "Main": a guest logs in, the bundled lobby
// scene shows the profile, the create-room window sends the chosen configuration, and
// the server's "goto" takes the client to the built-in scene "GameTable", whose table asks
// the board for the room's first table message.
#include <gtest/gtest.h>

#include <string>

#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/label.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "store/store.h"
#include "support/served_client.h"

namespace qemo {

namespace {

class LobbyIntegrationTest : public test::ServedClientTest {
 protected:
  LobbyIntegrationTest() : ServedClientTest("lobby_integration") {
    Serve();
    Start();
  }
  // Shown and taking taps.
  bool Shown(const std::string& path) {
    return ServedClientTest::Shown(path) && engine::Input::TakesTaps(runtime->Find(path));
  }
};

TEST_F(LobbyIntegrationTest, AGuestCreatesARoomAndSitsAtTheTable) {
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  const std::string guest = "Login Root/LoginButtons/GuestLogin";
  ASSERT_TRUE(Until([&] { return Shown(guest); })) << Log();
  engine::Input::Tap(guest);
  ASSERT_TRUE(Until([&] { return Shown("Lobby Root/Rooms/CreateRoom"); })) << Log();
  const int32_t uid = UserController::Instance()->Id();
  EXPECT_EQ(Text("Lobby Root/Player/Nickname"), "游客" + std::to_string(uid));
  const std::string cards = Text("Lobby Root/Currencies/Cards/Count");
  EXPECT_EQ(cards, UIRoomCardLobby::NumberText(UserController::Instance()->PkCards()));

  engine::Input::Tap("Lobby Root/Rooms/CreateRoom");
  const std::string create = "UI Root/WindowController/CreateRoomWindow/Create";
  ASSERT_TRUE(Until([&] { return Shown(create); })) << Log();
  engine::Input::Tap(create);
  ASSERT_TRUE(Until([&] { return engine::SceneLoader::ActiveSceneName() == "GameTable"; })) << Log();
  ASSERT_TRUE(Until([&] { return Store::Root()->GetInt("board.players[0].uid") == uid; })) << Log();
  const std::string code = Store::Root()->GetString("board.id");
  EXPECT_EQ(code.size(), 6u) << code;
  // The room's cost came as a "currency" command.
  EXPECT_LT(UserController::Instance()->PkCards(), std::stod(cards)) << Log();
}

}  // namespace
}  // namespace qemo
