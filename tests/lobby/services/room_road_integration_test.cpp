// The road from the guest login to a table: the client starts from scene "Main" against
// testserver/, a tap on the guest button logs in and enters the lobby, a private room
// created through the board costs the account its room card (the server's "currency"
// command), the server's "goto" opens scene "GameTable" and the room's first table
// message is applied to the board, the player in the first seat.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "lobby/services/user_controller.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/served_client.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

class RoomRoadIntegrationTest : public test::ServedClientTest {
 protected:
  RoomRoadIntegrationTest() : ServedClientTest("room_road") {
    // The served content and a bare table scene, where the server's "goto" leads.
    fs::copy(test::TestServer::ContentSources(), sources, fs::copy_options::recursive);
    fs::create_directories(sources / "scenes/gametable");
    FileUtil::WriteString((sources / "scenes/gametable/bundle.json").string(),
                          R"({"name": "scenes/gametable",
                              "assets": [{"name": "GameTable", "kind": "scene", "path": "GameTable.json"}]})");
    FileUtil::WriteString((sources / "scenes/gametable/GameTable.json").string(),
                          R"({"roots": [{"name": "Table Root"}]})");
    Serve(sources.string());
    Start();
    Store::Root()->Register(this, StorePath::USER_ENTERED_LOBBY,
                            [this](Store*, ObserverCallbackEventArgs&) { ++entered; });
  }
  // The run ends while the room's store and the observers' members still live.
  ~RoomRoadIntegrationTest() override { End(); }
  void TearDown() override {
    // No table push may reach the client once its runtime is gone.
    const int32_t uid = UserController::Instance() ? UserController::Instance()->Id() : 0;
    if (uid != 0) server->Control("tableSilence", MakeObject({{"uid", uid}}));
    if (runtime) test::StepUntil(*runtime, [] { return false; }, 0.3, 0.02);
  }

  fs::path sources = folder.path() / "sources";
  int entered = 0;
  std::unique_ptr<Store> room = Store::Create("CreateRoomData");
};

TEST_F(RoomRoadIntegrationTest, AGuestCreatesARoomAndSitsAtItsTable) {
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  const std::string guest = "Login Root/LoginButtons/GuestLogin";
  ASSERT_TRUE(Until([&] { return Shown(guest); })) << Log();
  engine::Input::Tap(guest);
  ASSERT_TRUE(Until([&] { return entered == 1; })) << Log();
  ASSERT_TRUE(Until([&] { return Navigation::Instance()->CurrentSceneName() == "Lobby"; })) << Log();
  UserController* user = UserController::Instance();
  const int32_t uid = user->Id();
  const double cards = user->PkCards();
  ASSERT_GT(cards, 0);

  room->SetLocal("config", ParseJsonObject(R"({"game": "qemo", "maxRound": 2, "maxPlayers": 4, "paymentType": "aa"})"));
  Store::Root()->Do(BoardKeys::CREATE_ROOM, Context::Of<Store*>(room.get()));
  BoardController::Instance();
  ASSERT_TRUE(Until([&] {
    return Navigation::Instance()->CurrentSceneName() == BoardKeys::GAME_TABLE_SCENE_NAME &&
           BoardTree::PushCount() == 1;
  })) << Log();
  const JsonObjectPtr view = server->Control("tableView", MakeObject({{"uid", uid}}));
  const std::string code = JsonUtil::Get<std::string>(view, "room");
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(BoardTree::Id(), code);
  EXPECT_EQ(Store::Root()->GetInt("board.players[0].uid"), uid);
  EXPECT_EQ(Store::Root()->GetString("board.players[0].nickname"), user->Nickname());
  // The room card of the shared payment, from the server's "currency" command.
  EXPECT_EQ(user->PkCards(), cards - 1);
}

}  // namespace
}  // namespace qemo
