// The account service against a fake game server: the transport's socket is played by the
// test, the native host is scripted, and the data folder is fresh for every test, so
// stored credentials and preferences start empty. Login events are recorded as
// "State result", and every command named "probe" that an answer carries is counted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_login_scene.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/bridge.h"
#include "store/loom.h"
#include "store/store_path.h"
#include "support/data_folder_test.h"
#include "support/fake_pomelo_client.h"
#include "support/scripted_host.h"
#include "support/step_until.h"

namespace qemo::test {

class UserTest : public engine::test::DataFolderTest {
 protected:
  UserTest() : DataFolderTest("user") { Wire(); }
  ~UserTest() override {
    runtime.reset();
    NetworkController::UseClientFactory({});
    Bridge::UseHostFactory({});
  }

  // A new run of the client on an empty data folder, for the cases of a table.
  void NewRun() {
    Restart();
    Cache::ClearCache();
    clients.clear();
    logins.clear();
    opened.clear();
    probes = 0;
    Wire();
  }

  void Wire() {
    Bridge::UseHostFactory([this] {
      auto made = std::make_unique<ScriptedHost>();
      host = made.get();
      return made;
    });
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    Loom::Instantiate();
    network = NetworkController::Instance();
    CommandController::Instance()->RegisterProcessor("probe", [this](const JsonObjectPtr&) { ++probes; });
    CommandController::Instance()->OpenBrowser = [this](const std::string& url) { opened.push_back(url); };
    Store::Root()->Register(this, StorePath::USER_LOGINED, [this](Store*, ObserverCallbackEventArgs& e) {
      const OperationPtr operation = e.Context.Operation();
      const auto* result = operation ? std::any_cast<JsonObjectPtr>(&operation->Result) : nullptr;
      logins.push_back(UILoginScene::StateName(operation->State()) + " " +
                       (result && *result ? WriteJson(JsonValue(*result)) : "null"));
    });
    Store::Root()->Register(this, StorePath::USER_LOGOUTED,
                            [this](Store*, ObserverCallbackEventArgs&) { logins.push_back("logouted"); });
    // Made before the connection, as the application object makes it.
    UserController::Instance();
  }

  UserController* User() { return UserController::Instance(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) runtime->Step(0.125);
  }
  // Stored credentials as the next start reads them.
  static void StoreTokens(const std::string& json) { Cache::SetJsonObject(UserController::TOKENS_KEY, ParseJsonObject(json)); }
  static std::string Tokens() { return WriteJson(JsonValue(Cache::GetJsonObject(UserController::TOKENS_KEY))); }

  // The game server accepts the socket and the connector entry: "network.state" is Connected.
  FakePomeloClient& Connect() {
    network->Connect(MakeObject({{"ip", "127.0.0.1"}, {"port", 3010}, {"tag", "t"}}));
    FakePomeloClient& client = clients.Newest();
    EXPECT_TRUE(client.WaitInitialised());
    client.Connect();
    client.AnswerHandshake();
    Frames(1);
    EXPECT_FALSE(client.sent.empty());
    if (!client.sent.empty()) client.Answer(0, MakeObject({{"code", 200}}));
    Frames(1);
    EXPECT_EQ(network->State(), NetworkState::Connected);
    return client;
  }
  // The index of the newest request on that route; -1 when none.
  int Sent(const std::string& route) {
    const auto& sent = clients.Newest().sent;
    for (int i = static_cast<int>(sent.size()) - 1; i >= 0; --i) {
      if (sent[i].route == route) return i;
    }
    return -1;
  }
  std::string SentMessage(const std::string& route) {
    const int index = Sent(route);
    return index < 0 ? "(not sent)" : WriteJson(JsonValue(clients.Newest().sent[index].message));
  }
  // Answers the newest request on the route; the answer reaches the caller in the next frame.
  void Answer(const std::string& route, const std::string& answer) {
    const int index = Sent(route);
    ASSERT_GE(index, 0) << route << " was not sent";
    clients.Newest().Answer(static_cast<size_t>(index), ParseJsonObject(answer));
    Frames(1);
  }
  // Connected and logged in as a guest with a profile.
  void LoggedIn(const std::string& playerInfo = R"({"uid": 7})") {
    Connect();
    User()->Login(LoginType::Guest);
    Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "token": "T", "playerInfo": )" + playerInfo + "}");
    logins.clear();
  }
  std::string Logins() {
    std::string text;
    for (const auto& l : logins) text += (text.empty() ? "" : " | ") + l;
    logins.clear();
    return text;
  }
  std::string At(const std::string& path) const { return WriteJson(Store::Root()->GetObj(path)); }
  // The scene shown once the loads have run.
  std::string SceneAfterLoads() {
    Frames(20);
    return Navigation::Instance()->CurrentSceneName();
  }
  // Every log line's text, for credential checks.
  std::string AllLog() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  ScriptedHost* host = nullptr;
  FakeClients clients;
  NetworkController* network = nullptr;
  std::vector<std::string> logins;
  std::vector<std::string> opened;
  int probes = 0;
};

}  // namespace qemo::test
