// One smash option of the selected egg: its price on the label ("{amount}金币"); a tap
// asks the egg service to smash that egg that many times and keeps the button from a
// second tap for a moment. The answer is handled even when the button or its window is
// gone: the record list emptied, the statistics board told, the result window opened.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/label.h"
#include "store/observer.h"

namespace qemo {

class UISmashButton : public engine::Component {
 public:
  static constexpr const char* PRICE_UNIT = "金币";
  static constexpr const char* RESULT_WINDOW = "SmashEggResultWindow";
  // Seconds the button's collider stays off after a tap.
  static constexpr double COOL_DOWN_SECONDS = 0.5;

  ~UISmashButton() override;
  static void Bind(engine::ClassBinder<UISmashButton>& c);

  // The egg's id and the option {"value": smashes, "costs": [{"amount"}, ...]}.
  void SetData(int32_t id, JsonObjectPtr option);
  void OnClick();
  engine::Routine CoolDown();
  // The smash answer of the egg id tapped: records cleared, the board told of
  // "statistics", and the result window opened for non-empty "gains"; without gains the
  // "syncCmds" run at once, since no presentation would run them. Then every mask hides.
  static void OnSmashed(int32_t id, const JsonObjectPtr& answer);

  int32_t ID() const;
  JsonObjectPtr Option() const;

  // Set in the template.
  engine::Handle<engine::Label> Text;

 private:
  int32_t _id = 0;
  JsonObjectPtr _data;
};

}  // namespace qemo
