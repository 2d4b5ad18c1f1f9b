// The lobby scene over the account service against a fake game server: a logged-in guest
// with a profile, the board for the room keys, the built-in scene "Lobby" entered through
// the navigation with a scene id, and the windows it opens from their built-in templates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_controller.h"
#include "content/navigation.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "lobby/services/user_fixture.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::test {

class LobbyTest : public UserTest {
 protected:
  static constexpr const char* PLAYER =
      R"({"uid": 7, "social": {"nickname": "Ann", "avatar": ""}, "level": {"level": 3},
          "currency": {"cash": 1200, "PkCard": 5, "luck": 2.5}})";

  LobbyTest() { BoardController::Instance(); }

  // Logged in, then the lobby of that scene id shown and started.
  void EnterLobby(const std::string& sceneId = "qemo", const std::string& player = PLAYER) {
    LoggedIn(player);
    Navigation::Instance()->Navigate("Lobby", false, MakeObject({{"sceneId", sceneId}}));
    for (int i = 0; i < 40 && engine::SceneLoader::ActiveSceneName() != "Lobby"; ++i) Frames(1);
    ASSERT_EQ(engine::SceneLoader::ActiveSceneName(), "Lobby");
    Frames(2);
    engine::GameObject* root = runtime->Find("Lobby Root");
    ASSERT_NE(root, nullptr);
    lobby = root->GetComponent<UIRoomCardLobby>();
    ASSERT_NE(lobby, nullptr);
  }
  engine::GameObject* Object(const std::string& path) const { return runtime->Find(path); }
  std::string Text(const std::string& path) const {
    engine::GameObject* object = Object(path);
    engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label ? label->Text() : "(no label at " + path + ")";
  }
  bool Shown(const std::string& path) const {
    engine::GameObject* object = Object(path);
    return object && object->ActiveInHierarchy();
  }
  void Tap(const std::string& path) {
    engine::Input::Tap(path);
    Frames(1);
  }
  // Opens the window by name and lets it arrive and take its data.
  engine::GameObject* OpenWindow(const std::string& name, const engine::Argument& data = {}) {
    UIWindowController::CreateWindow(name, UIWindowState::Show, data);
    Frames(4);
    return WindowObject(name);
  }
  // The live copy of that window under the window controller, or null.
  engine::GameObject* WindowObject(const std::string& name) const {
    engine::GameObject* controller = runtime->Find("UI Root/WindowController");
    if (!controller) return nullptr;
    for (engine::GameObject* child : controller->Children()) {
      if (child->Name() == name && !child->IsDestroyed() && child->ActiveSelf()) return child;
    }
    return nullptr;
  }
  // The texts of the open message boxes, oldest first, joined by " | ".
  static std::string Boxes() {
    std::string text;
    for (UIMessageBox* box : UIMessageBox::MessageBoxes()) {
      text += (text.empty() ? "" : " | ") + (box->CurrentData() ? box->CurrentData()->Message : "?");
    }
    return text;
  }
  // Taps the button with that caption on the newest open box.
  void TapBoxButton(const std::string& caption) {
    std::vector<UIMessageBox*> boxes = UIMessageBox::MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    engine::Grid* grid = boxes.back()->ButtonGrid();
    ASSERT_NE(grid, nullptr);
    for (engine::GameObject* button : grid->gameObject()->Children()) {
      if (!button->ActiveSelf()) continue;
      for (engine::Label* label : button->GetComponentsInChildren<engine::Label>()) {
        if (label->Text() == caption) {
          engine::Input::Tap(button);
          Frames(6);
          return;
        }
      }
    }
    FAIL() << "no button " << caption;
  }
  // Every request sent on the route, oldest first, as its JSON message.
  std::vector<std::string> SentOn(const std::string& route) {
    std::vector<std::string> messages;
    for (const auto& sent : clients.Newest().sent) {
      if (sent.route == route) messages.push_back(WriteJson(JsonValue(sent.message)));
    }
    return messages;
  }

  // The native host's calls of that method since the last Take, joined by spaces; the
  // others are dropped.
  std::string HostCalls(const std::string& method) {
    std::string all = host->Take() + " ";
    std::string kept;
    for (size_t start = 0, end; (end = all.find(' ', start)) != std::string::npos; start = end + 1) {
      const std::string call = all.substr(start, end - start);
      if (call.rfind(method + "(", 0) == 0) kept += (kept.empty() ? "" : " ") + call;
    }
    return kept;
  }

  UIRoomCardLobby* lobby = nullptr;
};

}  // namespace qemo::test
