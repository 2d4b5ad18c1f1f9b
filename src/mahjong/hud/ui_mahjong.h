// A 2D tile: the face sprite "card_" + tile code over a background. The code is the tile
// id / 10 for the server's ids; from a tile's kind and face it is 11-19 characters, 21-29
// dots, 31-39 bamboo, 41-47 winds and dragons, and 40 for any other tile (bonus tiles).
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/sprite.h"
#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class UIMahjong : public engine::Component {
 public:
  static constexpr const char* SPRITE_PREFIX = "card_";

  static void Bind(engine::ClassBinder<UIMahjong>& c);

  void SetData(int32_t id);
  void SetData(const Card& card);
  static int32_t Code(const Card& card);

  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::Sprite> View;

 private:
  void ShowCode(int32_t code);
};

}  // namespace qemo::mahjong
