/*
 * Passes an image address from the store to the shared loading queue. Enabling the component
 * watches Key; each value is converted to an address and handed over with the widget and cache
 * group. The picture arrives later through the listener, not through this class, so the old one
 * stays until then.
 */
#include "ui/binding/store/ui_store_texture_setter.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"

#define PATCH_CLASS UIStoreTextureSetter

namespace qemo {

ENGINE_CLASS(UIStoreTextureSetter, UIStoreSetter, "Qemo.UIStoreTextureSetter");

UIStoreTextureSetter::~UIStoreTextureSetter() = default;

void UIStoreTextureSetter::Bind(engine::ClassBinder<UIStoreTextureSetter>& c) {
  c.Field("Key", &UIStoreTextureSetter::Key)
      .Field("MakePixelPerfect", &UIStoreTextureSetter::MakePixelPerfect)
      .Field("Type", &UIStoreTextureSetter::Type)
      .Method("OnUpdated", &UIStoreTextureSetter::OnUpdated);
}

void UIStoreTextureSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (Key.empty()) return;
  Watch(Key, "OnUpdated", [this](const JsonValue& value) { OnUpdated(value); });
}

void UIStoreTextureSetter::OnUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUpdated, value);
  if (value.IsNull()) return;
  UIStoreTextureSetterListener* listener = UIStoreTextureSetterListener::Instance();
  const std::string url = SetToTarget(value);
  // Add ignores a null widget and an empty address, so neither needs a check here; a convertor can
  // return empty text to keep the current picture.
  listener->Add(Texture(), url, Type);
}

engine::TextureWidget* UIStoreTextureSetter::Texture() {
  PATCHABLE(Texture);
  if (!textureLooked) {
    // Set even when the search finds nothing, so the lookup runs once.
    textureLooked = true;
    texture = gameObject()->GetComponent<engine::TextureWidget>();
  }
  return texture.Get();
}

}  // namespace qemo
