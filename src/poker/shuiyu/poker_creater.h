// The 3D card factory: a component whose children are the card model templates, named
// "Poker_" + template number (card id / 100; Poker_0 for every id below 100, the face-down
// card among them). One registry serves the whole program: filled from the children each
// time a factory becomes active (the first child of a name wins, entries are never
// replaced), emptied when any factory becomes inactive; it holds references only, the
// scene owns the templates. Creation while no template of the key is registered fails with
// the logged error "Has not key " + key + "." and makes nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "poker/shuiyu/poker_view.h"

namespace qemo::poker {

class PokerCreater : public engine::Component {
 public:
  static constexpr const char* KEY_PREFIX = "Poker_";
  static constexpr const char* MISSING_KEY_ERROR = "Has not key ";

  // "Poker_" + the template number of the id.
  static std::string KeyOf(int32_t id);
  // A copy of the id's template under parent, keeping the template's local position and
  // rotation, at local scale 1; null (logged) without a template.
  static engine::GameObject* CreatePokerMesh(int32_t id, engine::GameObject* parent);
  // A new 3D card named "Poker_" + id (or `name` when not empty) under parent at its origin,
  // with the template's model, the state recorded and the id; null (logged) without a template.
  static PokerView* CreatePokerView(int32_t id, engine::GameObject* parent, PokerView::State state,
                                    const std::string& name);
  // A constant the factory exposes; 1.
  static int32_t DefaultCode();
  // Registered templates still alive, for tests.
  static size_t RegisteredCount();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo::poker
