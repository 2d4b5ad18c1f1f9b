// Shows the sprite named by the value at Key on the sprite of its own object.
#pragma once

#include <string>

#include "engine/widgets/sprite.h"
#include "ui/binding/store/ui_store_setter.h"

namespace qemo {

class UIStoreSpriteSetter : public UIStoreSetter {
 public:
  ~UIStoreSpriteSetter() override;
  static void Bind(engine::ClassBinder<UIStoreSpriteSetter>& c);

  // A present value names the sprite (text, without convertors), which then takes its
  // image's pixel size when MakePixelPerfect is set; an absent one leaves it.
  void OnUpdated(const JsonValue& value);
  // Taken from the own object at first use and kept.
  engine::Sprite* Sprite();

  std::string Key;
  bool MakePixelPerfect = true;

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::Sprite> sprite;
  bool spriteLooked = false;
};

}  // namespace qemo
