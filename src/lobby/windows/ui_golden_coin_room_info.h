// A cell of the gold-room list: one coin-room level (stake, coin range, special rule),
// entering its level through the board's join key.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIGoldenCoinRoomInfo : public engine::Component {
 public:
  // The largest 32-bit int: a level without an upper limit.
  static constexpr int32_t NO_MAX_SCORE = 2147483647;

  ~UIGoldenCoinRoomInfo() override;
  static void Bind(engine::ClassBinder<UIGoldenCoinRoomInfo>& c);

  void SetData(const JsonObjectPtr& data);
  // Joins the gold room of this level.
  void OnClick();
  // n in decimal, or above 99,999 n / 10,000 followed by "万".
  static std::string AmountText(int64_t n);
  const JsonObjectPtr& Data() const { return _data; }

  // Set in the template.
  engine::Handle<engine::Sprite> Title;
  engine::Handle<engine::Label> Antes;
  engine::Handle<engine::Label> Range;
  engine::Handle<engine::Label> Bonus;
  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::GameObject> Mark;

 private:
  JsonObjectPtr _data;
  int32_t _id = 0;
};

}  // namespace qemo
