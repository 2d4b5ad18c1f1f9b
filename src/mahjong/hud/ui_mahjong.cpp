/*
 * Shows one tile face as a sprite. Both SetData overloads reduce their input to a tile code and
 * pass it to ShowCode, which sets the sprite's name and then its size.
 */
#include "mahjong/hud/ui_mahjong.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UIMahjong

namespace qemo::mahjong {

void UIMahjong::Bind(engine::ClassBinder<UIMahjong>& c) {
  c.Field("BG", &UIMahjong::BG).Field("View", &UIMahjong::View);
}

void UIMahjong::ShowCode(int32_t code) {
  PATCHABLE_VOID(ShowCode, code);
  engine::Sprite* view = View.Get();
  if (!view) return;
  view->SetSpriteName(SPRITE_PREFIX + std::to_string(code));
  // Has to follow the name, because the size is taken from the sprite now set.
  view->MakePixelPerfect();
}

void UIMahjong::SetData(int32_t id) {
  PATCHABLE_VOID(SetData, id);
  // Integer division drops the last digit, so ids 250 to 259 all show code 25.
  ShowCode(id / 10);
}

void UIMahjong::SetData(const Card& card) {
  PATCHABLE_VOID(SetData/card, card);
  ShowCode(Code(card));
}

int32_t UIMahjong::Code(const Card& card) {
  PATCHABLE_STATIC(Code, card);
  int32_t base = 40;
  switch (card.Type()) {
    case CardType::Characters: base = 10; break;
    case CardType::Dots: base = 20; break;
    case CardType::Bamboo: base = 30; break;
    default: break;
  }
  const auto n = static_cast<int32_t>(card.Number());
  // A dots tile numbered 5 gives 20 + 5 = 25. A number outside the three ranges adds 0 and leaves
  // the bare base.
  int32_t add = 0;
  if (n >= 1 && n <= 9) add = n;                                                    // One to Nine
  else if (n >= static_cast<int32_t>(CardNumber::East) && n <= static_cast<int32_t>(CardNumber::North)) add = n - 9;
  else if (n >= static_cast<int32_t>(CardNumber::Red) && n <= static_cast<int32_t>(CardNumber::White)) add = n - 9;
  return base + add;
}

}  // namespace qemo::mahjong
