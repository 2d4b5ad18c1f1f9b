// Shows on the texture widget of its own object the image whose address is at Key, loaded
// through the shared queue (UIStoreTextureSetterListener).
#pragma once

#include <string>

#include "engine/widgets/texture_widget.h"
#include "ui/binding/store/ui_store_setter.h"

namespace qemo {

class UIStoreTextureSetter : public UIStoreSetter {
 public:
  ~UIStoreTextureSetter() override;
  static void Bind(engine::ClassBinder<UIStoreTextureSetter>& c);

  // A present value is the address (text, without convertors); an absent one leaves the
  // texture.
  void OnUpdated(const JsonValue& value);
  // Taken from the own object at first use and kept.
  engine::TextureWidget* Texture();

  std::string Key;
  bool MakePixelPerfect = false;  // kept for scene data; no operation uses it
  std::string Type;               // the memory-cache group; empty: not kept in memory

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::TextureWidget> texture;
  bool textureLooked = false;
};

}  // namespace qemo
