// The egg game's result: the egg's breaking animation, then the prizes popped onto a grid
// in batches of ten (each also added to the record list), cleared after each batch, and at
// the end the server's deferred commands ("syncCmds") run and the window hides itself.
// Window data {"id": egg kind, "gains": [{"icon", "amount"}, ...], "syncCmds"?}.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/skeleton_animation.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "ui/windows/behaviours/ui_get_item.h"

namespace qemo {

class UISmashEggResultWindow : public engine::Component {
 public:
  static constexpr const char* SMASH_SOUND = "SmashEgg";
  static constexpr double BREAK_SECONDS = 1.65;
  static constexpr float POP_SECONDS = 0.3f;
  static constexpr double POP_INTERVAL = 0.1;
  static constexpr int BATCH = 10;
  static constexpr double BATCH_PAUSE = 1.0;
  static constexpr float SHRINK_SECONDS = 0.2f;

  ~UISmashEggResultWindow() override;
  static void Bind(engine::ClassBinder<UISmashEggResultWindow>& c);

  // The breaking animation of an egg kind: 3 "yudanDH3", 2 "jindanDH3", 1 "yindanDH3";
  // empty for another kind (the template's stays).
  static const char* AnimationOf(int32_t id);

  // Keeps the data and starts the presentation.
  void SetWindowData(const engine::Argument& data);
  engine::Routine ShowItmes(int32_t id, JsonValue gains);
  // Every cell shrinks away and is destroyed; the next cell takes the first place.
  engine::Routine ClearItems();
  UIGetItem* CreateItem(const JsonObjectPtr& gain);
  // (Spacing.x * column, -Spacing.y * row, 0) for the index-th place.
  engine::Vector3 GetLocalPosition(int32_t index) const;

  std::vector<UIGetItem*> Items() const;

  // Set in the template.
  engine::Handle<UIGetItem> ItemTemplate;
  engine::Handle<engine::GameObject> Container;
  engine::Handle<engine::SkeletonAnimation> SkeletonAni;
  engine::Vector2 Spacing{150, 170};
  int32_t Column = 5;

 protected:
  void OnEnable() override;

 private:
  void SetSkeletonActive(bool active);

  JsonObjectPtr _data;
  std::vector<engine::Handle<UIGetItem>> _items;
};

}  // namespace qemo
