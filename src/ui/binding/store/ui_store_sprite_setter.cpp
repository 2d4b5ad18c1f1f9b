/*
 * Switches a sprite by the name held in the store. Enabling the component watches Key; each value
 * is converted by the inherited SetToTarget, and the resulting name is applied to the sprite. The
 * base's default conversion is kept, so a number needs a convertor that makes it text.
 */
#include "ui/binding/store/ui_store_sprite_setter.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UIStoreSpriteSetter

namespace qemo {

ENGINE_CLASS(UIStoreSpriteSetter, UIStoreSetter, "Qemo.UIStoreSpriteSetter");

UIStoreSpriteSetter::~UIStoreSpriteSetter() = default;

void UIStoreSpriteSetter::Bind(engine::ClassBinder<UIStoreSpriteSetter>& c) {
  c.Field("Key", &UIStoreSpriteSetter::Key)
      .Field("MakePixelPerfect", &UIStoreSpriteSetter::MakePixelPerfect)
      .Method("OnUpdated", &UIStoreSpriteSetter::OnUpdated);
}

void UIStoreSpriteSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (Key.empty()) return;
  Watch(Key, "OnUpdated", [this](const JsonValue& value) { OnUpdated(value); });
}

void UIStoreSpriteSetter::OnUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUpdated, value);
  if (value.IsNull()) return;
  std::string name = SetToTarget(value);
  engine::Sprite* target = Sprite();
  if (!target) return;
  target->SetSpriteName(std::move(name));
  // Must follow SetSpriteName, because the size is taken from the image now selected.
  if (MakePixelPerfect) target->MakePixelPerfect();
}

engine::Sprite* UIStoreSpriteSetter::Sprite() {
  PATCHABLE(Sprite);
  if (!spriteLooked) {
    // Marked before searching, so an object without a sprite is not searched again on later
    // updates.
    spriteLooked = true;
    sprite = gameObject()->GetComponent<engine::Sprite>();
  }
  return sprite.Get();
}

}  // namespace qemo
