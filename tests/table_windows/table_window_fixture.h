// The table's windows built from their templates over a root store set by hand (the room's
// configuration and seats), with a journal of the keys they invoke.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/engine_test_util.h"

namespace qemo::test {

class TableWindowTest : public engine::test::EngineTest {
 protected:
  TableWindowTest() { Loom::Instantiate(); }
  ~TableWindowTest() override { Store::Root()->Unregister(this); }

  // roomType 1 private, 2 gold, 3 practice.
  static void Room(int roomType, bool replay = false) {
    Store::Root()->Set("board.config",
                       ParseJson(R"({"intData": [{"key": "roomType", "values": [)" + std::to_string(roomType) +
                                 R"(]}, {"key": "maxPlayers", "values": [4]}]})"));
    Store::Root()->Set("board.isReplay", replay);
  }
  static void Seats(const std::string& players) { Store::Root()->Set("board.players", ParseJson(players)); }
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

  std::vector<std::string> journal;
};

}  // namespace qemo::test
