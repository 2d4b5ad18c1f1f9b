// The result windows built from their templates over a root store set by hand: the room
// ("board.config" as the server sends it, "board.id", "board.timestamp"), and a journal of
// the keys the windows invoke and the windows they open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/engine_test_util.h"
#include "ui/windows/windows/ui_window_controller.h"

namespace qemo::mahjong::test {

class ResultTest : public engine::test::EngineTest {
 protected:
  ResultTest() {
    Loom::Instantiate();
    windowHook = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback&) {
          journal.push_back("window " + m->Name + " " + (m->Data.Json() ? WriteJson(*m->Data.Json()) : "none"));
        });
  }
  ~ResultTest() override {
    UIWindowController::RemoveOnCreateWindow(windowHook);
    Store::Root()->Unregister(this);
  }

  // roomType 1 private, 2 gold, 3 practice.
  static void Room(int roomType, bool replay = false) {
    Store::Root()->Set("board.config",
                       ParseJson(R"({"intData": [{"key": "roomType", "values": [)" + std::to_string(roomType) +
                                 R"(]}, {"key": "maxPlayers", "values": [4]}]})"));
    Store::Root()->Set("board.isReplay", replay);
    Store::Root()->Set("board.id", "123456");
    Store::Root()->Set("board.timestamp", 1700000000000.0);
  }
  // Records the key with its context in the journal.
  void Record(const char* key) {
    Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
      const JsonValue& json = e.Context.Json();
      journal.push_back(std::string(key) + " " + (json.IsNull() && !e.Context.IsNull() ? "(store)" : WriteJson(json)));
    });
  }
  std::string Journal() {
    std::string text;
    for (const auto& line : journal) text += (text.empty() ? "" : " | ") + line;
    journal.clear();
    return text;
  }

  // A copy of the built-in template, at the top of the scene, after its first frame.
  template <class T>
  T* Open(const char* name) {
    const auto tree = engine::BuiltinResources::FindWindow(name);
    EXPECT_TRUE(tree.has_value()) << name;
    if (!tree) return nullptr;
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    EXPECT_NE(object, nullptr);
    runtime.Step(0);
    return object ? object->GetComponent<T>() : nullptr;
  }

  static bool Shown(const engine::Component* c) { return c && c->gameObject()->ActiveSelf(); }
  static bool Shown(const engine::GameObject* o) { return o && o->ActiveSelf(); }
  // The label's text when shown, else "hidden".
  static std::string Text(const engine::Label* label) {
    if (!label) return "(none)";
    return label->gameObject()->ActiveSelf() ? label->Text() : "hidden";
  }
  // A tile slot: "-" hidden, "B" face down, else its face code ("11").
  static std::string Tile(const engine::GameObject* slot) {
    if (!slot || !slot->ActiveSelf()) return "-";
    const engine::GameObject* view = slot->FindChild("View");
    const engine::GameObject* bg = slot->FindChild("BG");
    const std::string back = bg ? bg->GetComponent<engine::Sprite>()->SpriteName() : "";
    if (!view || !view->ActiveSelf()) return back == "MahjongBack" ? "B" : "?";
    const std::string face = view->GetComponent<engine::Sprite>()->SpriteName();
    if (back != "Mahjong") return "?" + face;
    return face.rfind("card_", 0) == 0 ? face.substr(5) : "?" + face;
  }
  static std::string Tile(const engine::Component* tile) { return Tile(tile ? tile->gameObject() : nullptr); }
  // The live children of an object, active ones only.
  static std::vector<engine::GameObject*> Live(const engine::GameObject* parent) {
    std::vector<engine::GameObject*> live;
    if (!parent) return live;
    for (engine::GameObject* child : parent->Children()) {
      if (!child->IsDestroyed() && child->ActiveSelf()) live.push_back(child);
    }
    return live;
  }

  std::vector<std::string> journal;
  int windowHook = 0;
};

}  // namespace qemo::mahjong::test
