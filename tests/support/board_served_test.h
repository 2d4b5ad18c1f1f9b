// The board against testserver/ without the table's screens: the served content with a
// bare table scene where the server's "goto" leads, a connection through the gate and a
// logged-in player. No table push may reach the client once its runtime is gone: the
// player's table falls silent and what is already on the way is taken in.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json_util.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "support/data_folder_test.h"
#include "support/patch_loader.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo::test {

class BoardServedTest : public engine::test::DataFolderTest {
 protected:
  // `tableScene` is the scene the server's "goto" leads to (in the bundle of its name in
  // lower case), `sceneId` the main scene's context.
  BoardServedTest(const std::string& tag, const std::string& tableScene, const std::string& sceneId)
      : DataFolderTest(tag), folder(tag + "_content") {
    std::string bundle = tableScene;
    for (char& c : bundle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::copy(TestServer::ContentSources(), sources, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(sources / "scenes" / bundle);
    FileUtil::WriteString((sources / "scenes" / bundle / "bundle.json").string(),
                          R"({"name": "scenes/)" + bundle + R"(", "assets": [{"name": ")" + tableScene +
                              R"(", "kind": "scene", "path": ")" + tableScene + R"(.json"}]})");
    FileUtil::WriteString((sources / "scenes" / bundle / (tableScene + ".json")).string(),
                          R"({"roots": [{"name": "Table Root"}]})");
    EXPECT_EQ(TestServer::PackContent(sources.string(), content.string()), "");
    server = std::make_unique<TestServer>(std::vector<std::string>{"--heartbeat", "1", "--content", content.string()});
    Loom::Instantiate();
    controller = NetworkController::Instance();
    board = BoardController::Instance();
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", sceneId}}));
  }
  ~BoardServedTest() override { runtime.reset(); }

  void SetUp() override {
    UseThePatchLoader();
    controller->ConnectWithGate(server->Url("http") + "/gate/entry");
    ASSERT_TRUE(Until([&] { return controller->State() == NetworkState::Connected; }));
    auto logined = std::make_shared<Operation>();
    logined->SetState(OperationState::Successful);
    Store::Root()->Do("user.logined", Context(logined));
  }
  void TearDown() override {
    if (uid == 0) return;
    server->Control("tableSilence", MakeObject({{"uid", uid}}));
    Until([] { return false; }, 0.3);
  }

  bool Until(const std::function<bool()>& condition, double realSeconds = 15) {
    return StepUntil(*runtime, condition, realSeconds, 0.01);
  }

  TempFolder folder;
  std::filesystem::path sources = folder.path() / "sources";
  std::filesystem::path content = folder.path() / "content";
  std::unique_ptr<TestServer> server;
  NetworkController* controller = nullptr;
  BoardController* board = nullptr;
  int32_t uid = 0;
};

}  // namespace qemo::test
