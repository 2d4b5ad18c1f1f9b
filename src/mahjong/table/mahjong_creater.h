// The tile factory: a component whose children are the tile model templates, named
// "Mahjong_" + tile code (tile id / 10; code 0 is the face-down tile). One registry serves
// the whole program: filled from the children when a factory becomes enabled (the first
// registration of a name wins), emptied when one becomes disabled. Creation while it is
// empty fails for every tile. Main thread only.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_view.h"

namespace qemo::mahjong {

class MahjongCreater : public engine::Component {
 public:
  static constexpr const char* kKeyPrefix = "Mahjong_";
  static constexpr const char* kMissingKeyError = "Has not key ";

  // "Mahjong_" + the tile code in decimal.
  static std::string KeyOf(const Card& card);
  // A view named after the tile's face (or `name` when not empty) under parent, in the pose;
  // null with the logged error "Has not key {key}." when no template exists.
  static MahjongView* CreateMahjongView(const Card& card, engine::GameObject* parent, MahjongView::MjState state,
                                        const std::string& name);
  // A copy of the template under parent at scale 1, shown; null (logged) as above.
  static engine::GameObject* CreateMahjongModel(const Card& card, engine::GameObject* parent);
  // Registers this factory's children.
  void Init();
  // Registered templates, for tests.
  static size_t RegisteredCount();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo::mahjong
