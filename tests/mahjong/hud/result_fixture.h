// The result windows built from their templates over a root store set by hand: the room
// ("board.config" as the server sends it, "board.id", "board.timestamp"), and a journal of
// the keys the windows invoke and the windows they open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"
#include "store/store.h"
#include "table_windows/table_window_fixture.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong::test {

class ResultTest : public qemo::test::TableWindowTest {
 protected:
  ResultTest() {
    windowHook = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback&) {
          journal.push_back("window " + m->Name + " " + (m->Data.Json() ? WriteJson(*m->Data.Json()) : "none"));
        });
  }
  ~ResultTest() override { UIWindowController::RemoveOnCreateWindow(windowHook); }

  // roomType 1 private, 2 gold, 3 practice; the room's code and start time too.
  static void Room(int roomType, bool replay = false) {
    TableWindowTest::Room(roomType, replay);
    Store::Root()->Set("board.id", "123456");
    Store::Root()->Set("board.timestamp", 1700000000000.0);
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

  int windowHook = 0;
};

}  // namespace qemo::mahjong::test
