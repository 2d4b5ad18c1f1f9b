// One attachment cell of "ReadMailWindow": the icon (for the style "rp" a sprite name and
// a caption joined by "@"), the name, "x" and the amount, and the claimed mark (shown by
// the window).
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIMailGift : public engine::Component {
 public:
  static constexpr const char* CAPTIONED_STYLE = "rp";
  static constexpr char CAPTION_SEPARATOR = '@';
  static constexpr const char* AMOUNT_PREFIX = "x";

  ~UIMailGift() override;
  static void Bind(engine::ClassBinder<UIMailGift>& c);

  void SetData(const JsonObjectPtr& attachment);
  const JsonObjectPtr& Data() const { return _data; }

  // Set in the template.
  engine::Handle<engine::Sprite> Icon;
  engine::Handle<engine::Label> Amount;
  engine::Handle<engine::Label> Text;
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::GameObject> HasGot;
  int32_t Count = 0;

 private:
  JsonObjectPtr _data;
};

}  // namespace qemo
