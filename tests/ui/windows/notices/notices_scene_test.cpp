// A whole notices screen, headless: a window controller under the interface root, the kept
// listener, a toast area and a marquee, driven through the store keys the rest of the
// client uses and looked at through the tree dump a player would see.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/dump_tree.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store.h"
#include "support/window_test_util.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/notices/game_broadcast_data.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast_controller.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"

namespace qemo {
namespace {

using engine::GameObject;

// The lines of the dump that contain the fragment, without their indentation.
std::vector<std::string> LinesWith(const std::string& dump, const std::string& fragment) {
  std::vector<std::string> found;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(fragment) != std::string::npos) found.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return found;
}

// How deep the first line naming the object sits (two blanks a level); -1 when absent.
int IndentOf(const std::string& dump, const std::string& name) {
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, name.size() + 1, name + " ") == 0) {
      return static_cast<int>(start / 2);
    }
    if (start != std::string::npos && line.substr(start) == name) return static_cast<int>(start / 2);
  }
  return -1;
}

class NoticesSceneTest : public test::WindowTest {
 protected:
  NoticesSceneTest() {
    engine::BuiltinResources::Add(engine::ResourceKind::Window, "NoticeWindow", ParseJson(R"({"name": "NoticeWindow",
        "components": [{"class": "Engine.Panel", "fields": {"depth": 0}},
                       {"class": "Qemo.UIWindow", "fields": {"WindowName": "NoticeWindow", "Duration": 0.2,
                                                             "WindowPanel": {"$ref": ":Engine.Panel"}}}],
        "children": [{"name": "Title", "components": [{"class": "Engine.Label", "fields": {"text": "公告", "depth": 2}}]}]})"));

    // The kept listener and the interface root with a controller that is not enabled yet;
    // the built-in toast area and marquee go under the root as templates of their own.
    engine::SceneData::InstantiateScene(ParseJson(R"({"roots": [
        {"name": "Listener", "components": [{"class": "Qemo.UIGameEventListenerAcrossScenes"}]},
        {"name": "UI Root", "children": [
          {"name": "WindowController", "active": false,
           "components": [{"class": "Qemo.UIWindowController", "fields": {"LoadFromResource": true}}]}]}]})"));
    for (const char* part : {"ToastArea", "Marquee"}) {
      if (std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow(part)) {
        engine::SceneData::Instantiate(*tree, runtime.Find("UI Root"));
      }
    }
  }
  ~NoticesSceneTest() override { engine::BuiltinResources::Reset(); }

  std::string Dump(const char* moment) {
    const std::string dump = engine::DumpTree();
    std::cout << "---- " << moment << " ----\n" << dump << std::flush;
    return dump;
  }
};

TEST_F(NoticesSceneTest, BoxesWindowsToastsAndTheMarqueeShareOneScreen) {
  for (const char* part : {"Listener", "ToastArea", "Marquee", "UI Root"}) ASSERT_NE(runtime.Find(part), nullptr) << part;
  ASSERT_NE(runtime.Find("Listener")->GetComponent<UIGameEventListenerAcrossScenes>(), nullptr);
  ASSERT_NE(runtime.Find("ToastArea")->GetComponent<UIGameToastController>(), nullptr);
  ASSERT_NE(runtime.Find("Marquee")->GetComponent<UIScrollMessageController>(), nullptr);

  int retries = 0;
  auto retry = ButtonData::Create("重新连接", [&retries] { ++retries; });
  auto later = ButtonData::Create("稍后", nullptr);
  later->Level = -1;
  auto box = MessageBox::Create("网络已断开", false, {retry, later});
  box->Title = "提示";
  MessageBoxController::Instance()->Show(box);
  Steps(2);
  EXPECT_EQ(IndentOf(Dump("box asked for, no controller yet"), "MessageBox"), -1);

  GameObject* controller = runtime.Find("UI Root")->FindChild("WindowController");
  ASSERT_NE(controller, nullptr);
  controller->SetActive(true);
  runtime.Step(0.1);
  EXPECT_EQ(IndentOf(Dump("first frame with a controller"), "MessageBox"), 2);

  Store::Root()->Do("window.show", ParseJson(R"({"name": "NoticeWindow", "context": {"id": 1}})"));
  UIGameToastController::AddToast(std::make_shared<GameToastData>("欢迎回来"));
  auto broadcast = std::make_shared<GameBroadcastData>();
  broadcast->Text = "系统维护通知";
  UIScrollMessageController::AddMessage(broadcast);
  Steps(10);
  const std::string dump = Dump("one second later");

  // The box first, the window above it, both under the controller; toast and marquee texts.
  EXPECT_EQ(IndentOf(dump, "WindowController"), 1);
  EXPECT_EQ(IndentOf(dump, "MessageBox"), 2);
  EXPECT_EQ(IndentOf(dump, "NoticeWindow"), 2);
  EXPECT_LT(dump.find("MessageBox ["), dump.find("NoticeWindow ["));
  const char* shown[] = {
      "MessageBox [panel depth=1 alpha=1]",
      "Title [label \"提示\"]",
      "Content [label \"[5B3821FF]网络已断开\"]",
      "Btn0 [sprite Common_Button_O] [button on]",
      "Label [label \"重新连接\"]",
      "Btn1 [sprite Common_Button_W] [button on]",
      "Label [label \"稍后\"]",
      "NoticeWindow [panel depth=2 alpha=1]",
      "Title [label \"公告\"]",
      "Content [label \"欢迎回来\"]",
      "Text [label \"系统维护通知\"]",
  };
  for (const char* line : shown) {
    const std::vector<std::string> found = LinesWith(dump, line);
    EXPECT_EQ(found, std::vector<std::string>{line});
  }
  EXPECT_TRUE(LinesWith(dump, "Btn2").empty());

  GameObject* btn0 = controller->FindChild("MessageBox/ButtonGrid/Btn0");
  ASSERT_NE(btn0, nullptr);
  engine::Input::Tap(btn0);
  engine::Input::Tap(btn0);
  runtime.Step(0.1);
  engine::Input::Tap(btn0);
  Steps(10);
  EXPECT_EQ(retries, 1);  // one action per box, however often it is tapped
  const std::string after = Dump("after the taps");
  EXPECT_EQ(IndentOf(after, "MessageBox"), -1);
  EXPECT_EQ(IndentOf(after, "NoticeWindow"), 2);
}

}  // namespace
}  // namespace qemo
