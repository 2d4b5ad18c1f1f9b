// The connection controller against testserver/: the gate, the connector entry, the
// queue, reconnection after the server went away, and the server change push.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "support/data_folder_test.h"
#include "support/patch_loader.h"
#include "support/shown_boxes.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo {
namespace {

// Runs the connection controller against a running TestServer and checks both ends: the
// controller's state on one side, the server's own counters and session lists on the other. The
// fixture packs the content and starts the server before it fetches the controller. Each test then
// calls ConnectWithGate and drives the runtime through Until, which every later expectation about
// the connection depends on. Shown boxes collect in one list for the whole test, so a test can
// also tell that none appeared.
class LaunchIntegrationTest : public engine::test::DataFolderTest {
 protected:
  LaunchIntegrationTest() : DataFolderTest("launch_integration") {
    // The content is packed before the server starts because the server is given this folder as an
    // argument. EXPECT is used since GoogleTest's ASSERT macros cannot return from a constructor.
    EXPECT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), content.string()), "");
    server = std::make_unique<test::TestServer>(ServerArguments());
    Loom::Instantiate();
    controller = NetworkController::Instance();
    test::RecordShownBoxes(boxes);
  }
  // The runtime goes first, while the server and the list of boxes still exist; left to the base
  // class, it would outlive these members.
  ~LaunchIntegrationTest() override { runtime.reset(); }

  bool Until(const std::function<bool()>& condition, double realSeconds = 15) {
    return test::StepUntil(*runtime, condition, realSeconds, 0.01);
  }
  std::string GateUrl() const { return server->Url("http") + "/gate/entry"; }
  bool Connected() const { return controller->State() == NetworkState::Connected; }
  size_t Sessions(int port) const {
    JsonObjectPtr connector = server->Connector(port);
    JsonArrayPtr sessions = JsonUtil::GetArray(connector, "sessions");
    // A missing "sessions" array also counts as 0, so a 0 alone does not show that the connector
    // exists.
    return sessions ? sessions->size() : 0;
  }

  // The gate answer names the content host, which serves the packed bundles of testserver/.
  std::vector<std::string> ServerArguments(std::optional<int> connectorPort = std::nullopt) const {
    std::vector<std::string> arguments = {"--heartbeat", "1", "--content", content.string()};
    // Given a port, the new server listens where an earlier one did, so a client that kept the old
    // address can find it.
    if (connectorPort) arguments.insert(arguments.end(), {"--connector-port", std::to_string(*connectorPort)});
    return arguments;
  }

  // The order of these members matters: content is built from folder, and the server is destroyed
  // before the folder it was given.
  test::TempFolder folder{"launch_integration_content"};
  std::filesystem::path content = folder.path() / "content";
  std::unique_ptr<test::TestServer> server;
  NetworkController* controller = nullptr;
  test::ShownBoxes boxes;
};

TEST_F(LaunchIntegrationTest, TheLaunchAsksTheGateEntersTheConnectorAndThenSendsTheQueue) {
  JsonObjectPtr echo;
  // Requested before any connection exists, so it has to wait in the queue; the callback checks
  // that the answer arrives only once the controller is connected.
  controller->Request(
      "connector.handler.echo", MakeObject({{"text", "queued"}}),
      [&](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        EXPECT_TRUE(Connected());
        echo = answer;
      },
      false, false, true);
  test::UseThePatchLoader();
  controller->ConnectWithGate(GateUrl());
  EXPECT_EQ(controller->State(), NetworkState::Connecting);
  ASSERT_TRUE(Until([&] { return echo != nullptr; }));
  EXPECT_TRUE(Connected());
  EXPECT_EQ(WriteJson(echo->Get("echo")), R"({"text":"queued"})");

  JsonObjectPtr stats = server->Control("stats");
  EXPECT_EQ(JsonUtil::Get<int32_t>(stats, "gateRequests"), 1);
  JsonObjectPtr posted = JsonUtil::Get<JsonObjectPtr>(stats, "lastGateRequest");
  ASSERT_TRUE(posted);
  std::string names;
  // Joining the names in the order they arrive checks the order of the form's fields as well as
  // their presence.
  for (const auto& [name, value] : *posted) names += name + " ";
  EXPECT_EQ(names, "app device version packageVersion resourceVersion channel deviceId scene token ");
  EXPECT_EQ(JsonUtil::Get<std::string>(posted, "version"), "10800");
  EXPECT_EQ(JsonUtil::Get<std::string>(posted, "device"), "Android");

  JsonObjectPtr connector = server->Connector(server->Port("connector"));
  ASSERT_TRUE(connector);
  EXPECT_EQ(WriteJson(connector->Get("handshakes")), R"([{"tag":"test"}])");
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::Get<JsonObjectPtr>(connector, "requests"), "connector.handler.entry"), 1);
  // Before connecting, the content host gave the manifest, the "Init" scene and the patch loader.
  const JsonObjectPtr fetches = server->Control("contentFetches");
  ASSERT_TRUE(fetches);
  const std::string fetched = WriteJson(fetches->Get("fetches"));
  EXPECT_EQ(fetched, R"({"Android/Android":1,"Android/scenes/init":1,"Android/hotfix/hotfixloader":1})");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LaunchIntegrationTest, AfterTheServerStopsOneBoxIsShownAndItsButtonReconnects) {
  Store::Root()->Set("resource.autoReconnectCount", 1);
  test::UseThePatchLoader();
  controller->ConnectWithGate(GateUrl());
  ASSERT_TRUE(Until([&] { return Connected(); }));
  // Read while the server still runs, because its replacement must be started on the same port.
  const int port = server->Port("connector");

  server->Stop();
  // One automatic reconnection to the same server, refused, then the box.
  ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
  EXPECT_EQ(controller->State(), NetworkState::Errored);
  EXPECT_EQ(controller->CurrentAutoReconnectCount(), 1);
  Until([] { return false; }, 1);  // a while longer: still one box
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message, "服务器出了一个问题，重新连接。");
  ASSERT_EQ(boxes[0]->Buttons.size(), 1u);
  EXPECT_EQ(boxes[0]->Buttons[0]->Text, "确定");

  // The new server is constructed before the assignment destroys the old one, which works on the
  // same port because the old one was stopped above.
  server = std::make_unique<test::TestServer>(ServerArguments(port));
  boxes[0]->Buttons[0]->Click();
  EXPECT_EQ(controller->State(), NetworkState::Connecting);
  ASSERT_TRUE(Until([&] { return Connected(); }));
  EXPECT_EQ(JsonUtil::Get<int32_t>(server->Control("stats"), "gateRequests"), 0);  // the same game server
  EXPECT_EQ(Sessions(port), 1u);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LaunchIntegrationTest, AServerChangePushMovesTheClientToTheOtherServer) {
  test::UseThePatchLoader();
  controller->ConnectWithGate(GateUrl());
  ASSERT_TRUE(Until([&] { return Connected(); }));
  const int first = server->Port("connector");
  const int second = server->Port("connectorProtobuf");
  ASSERT_EQ(Sessions(first), 1u);

  auto push = MakeObject({{"route", "onChangeGameServer"},
                          {"msg", MakeObject({{"ip", "127.0.0.1"}, {"port", second}, {"tag", "second"}})}});
  ASSERT_EQ(JsonUtil::Get<int32_t>(server->Control("push", push), "sent"), 1);
  // Waits for Connecting first: the old connection still counts as Connected, so waiting for that
  // at once could succeed before the move began.
  ASSERT_TRUE(Until([&] { return controller->State() == NetworkState::Connecting; }));
  ASSERT_TRUE(Until([&] { return Connected(); }));
  // The old server may notice the closed session later than the client reaches the new one, so
  // this is waited for and not checked at once.
  ASSERT_TRUE(Until([&] { return Sessions(first) == 0; }));
  EXPECT_EQ(Sessions(second), 1u);
  const JsonObjectPtr moved = server->Connector(second);
  ASSERT_TRUE(moved);
  EXPECT_EQ(WriteJson(moved->Get("handshakes")), R"([{"tag":"second"}])");
  EXPECT_EQ(JsonUtil::Get<int32_t>(controller->SocketInfo(), "port"), second);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace qemo
