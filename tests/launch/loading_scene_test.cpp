// The loading screen while the table scene waits for its board: the time-out box appears
// over it and its button leads back to the lobby; a box still open there when the table
// shows comes back in the table scene; a navigation without such a wait keeps boxes for
// the scene it opens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/label.h"
#include "launch/loading_scene.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/fake_pomelo_client.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_message_box.h"

namespace qemo {
namespace {

using engine::GameObject;

constexpr const char* kBoxPath = "Loading Root/WindowController/MessageBox";

// One run of the client from the lobby: the kept listener, the services the table road
// uses, and stand-ins for the lobby, table and mail scenes, each with its window
// controller as the scenes hold theirs. "Loading" is the built-in loading scene.
class LoadingClient {
 public:
  LoadingClient() {
    Loom::Instantiate();
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    for (const char* name : {"Lobby", "GameTable", "Mail"}) {
      engine::BuiltinResources::Add(engine::ResourceKind::Scene, name,
                                    ParseJson(std::string(R"({"roots": [{"name": ")") + name + R"( Root", "layer": 5,
        "children": [{"name": "WindowController",
                      "components": [{"class": "Qemo.UIWindowController", "fields": {"LoadFromResource": true}}]}]}]})"));
    }
    GameObject* listener = runtime.CreateObject("Listener");
    listener->AddComponent<UIGameEventListenerAcrossScenes>();
    runtime.DontDestroyOnLoad(listener);
    BoardController::Instance();
    CommandController::Instance();
    MessageBoxController::Instance();
    Store::Root()->Register(this, StorePath::USER_GO_BACK_LOBBY, [this](Store*, ObserverCallbackEventArgs& e) {
      backToLobby.push_back(JsonUtil::GetIdentity(e.Context.Object()));
    });
    engine::SceneLoader::LoadScene("Lobby");
    runtime.Step(0.125);
  }
  ~LoadingClient() {
    NetworkController::UseClientFactory({});
    engine::BuiltinResources::Reset();
  }

  void Goto(const std::string& scene) {
    CommandController::Instance()->ProcessCommand(std::string_view("goto://scene=" + scene + "/sceneId=qemo"));
  }
  // Frames of 0.125 s until the condition holds, at most seconds; whether it held.
  bool Until(const std::function<bool()>& condition, double seconds = 5) {
    for (double t = 0; t <= seconds; t += 0.125) {
      if (condition()) return true;
      runtime.Step(0.125);
    }
    return condition();
  }
  bool Shown(const std::string& path) const {
    GameObject* object = runtime.Find(path);
    return object && object->ActiveInHierarchy() && !object->IsDestroyed();
  }
  static std::string Active() { return engine::SceneLoader::ActiveSceneName(); }
  // The records of the open boxes, with the scene root each is shown under.
  static std::vector<std::string> OpenBoxes() {
    std::vector<std::string> boxes;
    for (UIMessageBox* box : UIMessageBox::MessageBoxes()) {
      const GameObject* root = box->gameObject();
      while (root->Parent()) root = root->Parent();
      boxes.push_back(root->Name() + ": " + (box->CurrentData() ? box->CurrentData()->Message : "<none>"));
    }
    return boxes;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  test::FakeClients clients;
  std::vector<int32_t> backToLobby;
};

TEST(LoadingSceneBoxTest, ATableThatNeverGetsItsBoardShowsTheTimeOutOverTheLoadingScreenAndItsButtonLeadsBack) {
  struct Case {
    const char* name;
    std::function<void(LoadingClient&)> toTheTable;
  };
  const Case cases[] = {
      {"a goto to the table with no table message after it", [](LoadingClient& c) { c.Goto("GameTable"); }},
      {"an empty replay", [](LoadingClient&) { BoardController::Instance()->Replay(MakeArray(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadingClient client;
    c.toTheTable(client);
    ASSERT_TRUE(client.Until([] { return Navigation::Instance()->IsPostloading(); }));
    ASSERT_EQ(LoadingClient::Active(), "Loading");
    const double held = client.runtime.UnscaledTime();

    // Strictly more than 10 s of the table's wait, then the box, over the loading screen.
    ASSERT_TRUE(client.Until([&] { return client.runtime.UnscaledTime() - held >= 9.875; }, 11));
    EXPECT_FALSE(client.Shown(kBoxPath));
    ASSERT_TRUE(client.Until([&] { return client.Shown(kBoxPath); }, 0.5));
    EXPECT_EQ(LoadingClient::Active(), "Loading");
    EXPECT_EQ(LoadingClient::OpenBoxes(), std::vector<std::string>{"Loading Root: 牌桌加载超时。"});
    auto* label = client.runtime.Find(std::string(kBoxPath) + "/ButtonGrid/Btn0/Label")->GetComponent<engine::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "确定");
    EXPECT_NE(client.runtime.Find("Loading Root/Progress")->GetComponent<engine::Label>()->Text().find("载入中（"),
              std::string::npos);

    // The button asks for the lobby; the answer lets the table scene through, and the
    // server's goto that comes with it opens the lobby.
    engine::Input::Tap(std::string(kBoxPath) + "/ButtonGrid/Btn0");
    client.runtime.Step(0.125);
    ASSERT_EQ(client.backToLobby.size(), 1u);
    EXPECT_TRUE(LoadingClient::OpenBoxes().empty());
    client.runtime.Step(1);
    EXPECT_EQ(LoadingClient::Active(), "Loading");  // the table waits for the answer
    Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, JsonUtil::CreateIdentity(client.backToLobby[0]));
    client.Goto("Lobby");
    ASSERT_TRUE(client.Until([] { return LoadingClient::Active() == "Lobby"; }));
    EXPECT_FALSE(Navigation::Instance()->IsPostloading());
    EXPECT_TRUE(LoadingClient::OpenBoxes().empty());
    EXPECT_EQ(client.log.Count(engine::LogLevel::Exception), 0u);
  }
}

TEST(LoadingSceneBoxTest, ABoxStillOpenOverTheLoadingScreenWhenTheTableShowsIsShownAgainInTheTableScene) {
  LoadingClient client;
  client.Goto("GameTable");
  ASSERT_TRUE(client.Until([] { return Navigation::Instance()->IsPostloading(); }));
  auto kept = MessageBox::Create("网络不稳定", nullptr);
  auto closed = MessageBox::Create("已读", nullptr);
  MessageBoxController::Instance()->Show(kept);
  MessageBoxController::Instance()->Show(closed);
  client.runtime.Step(0.125);
  EXPECT_EQ(LoadingClient::OpenBoxes(), (std::vector<std::string>{"Loading Root: 网络不稳定", "Loading Root: 已读"}));
  MessageBoxController::Instance()->Close(closed);
  client.runtime.Step(0.125);

  // The table's first message arrives: the table scene shows, with the box still open.
  BoardController::Instance()->Replay(ParseJson(R"([{"init": true, "id": "r1", "seats": [{"id": 1, "uid": 9}],
      "controls": {"playingState": 10}}])").Array(), 0);
  ASSERT_TRUE(client.Until([] { return LoadingClient::Active() == "GameTable"; }));
  client.runtime.Step(0.125);
  EXPECT_EQ(LoadingClient::OpenBoxes(), std::vector<std::string>{"GameTable Root: 网络不稳定"});
  EXPECT_TRUE(client.Shown("GameTable Root/WindowController/MessageBox"));
  // Shown once more only: closing its record closes it.
  MessageBoxController::Instance()->Close(kept);
  client.runtime.Step(1);
  EXPECT_TRUE(LoadingClient::OpenBoxes().empty());
  EXPECT_FALSE(client.Shown("GameTable Root/WindowController/MessageBox"));
  EXPECT_EQ(UIGameEventListenerAcrossScenes::Current()->WaitingCount(), 0u);
}

TEST(LoadingSceneBoxTest, WithoutAWaitingSceneTheLoadingScreenTakesNoBoxAndTheNextSceneShowsIt) {
  LoadingClient client;
  client.Goto("Mail");
  ASSERT_TRUE(client.Until([] { return LoadingClient::Active() == "Loading"; }));
  auto box = MessageBox::Create("邮件", nullptr);
  MessageBoxController::Instance()->Show(box);
  client.runtime.Step(0.125);
  EXPECT_TRUE(LoadingClient::OpenBoxes().empty());
  auto* loading = client.runtime.Find("Loading Root")->GetComponent<LoadingScene>();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->WindowController(), nullptr);
  ASSERT_TRUE(client.Until([] { return LoadingClient::Active() == "Mail"; }));
  client.runtime.Step(0.125);
  EXPECT_EQ(LoadingClient::OpenBoxes(), std::vector<std::string>{"Mail Root: 邮件"});
}

}  // namespace
}  // namespace qemo
