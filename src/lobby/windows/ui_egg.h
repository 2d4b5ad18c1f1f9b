// One egg of the egg-smashing window: its kind's picture, its best prizes (shown while it
// is the selected egg) and the selection. One egg is selected in the whole process; a
// selected egg grows a little and tells its window ("SelectEgg" with the egg object).
#pragma once

#include <array>
#include <cstdint>

#include "core/data_util.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"
#include "ui/windows/behaviours/ui_item_list.h"

namespace qemo {

class UIEgg : public engine::Component {
 public:
  enum class EggType : int32_t { Silver = 1, Gold = 2, Jade = 3 };
  static constexpr const char* SELECT_EGG = "SelectEgg";
  static constexpr float SELECTED_SCALE = 1.1f;
  static constexpr float SCALE_SECONDS = 0.2f;

  ~UIEgg() override;
  static void Bind(engine::ClassBinder<UIEgg>& c);

  // "Egg_Silver", "Egg_Gold", "Egg_Jade".
  static const char* SpriteOf(EggType type);
  // A target that is not null becomes the receiver of "SelectEgg"; the kind is the egg's
  // "id" (an unknown one shows as silver); the best prizes are its "topRewards".
  void SetEgg(engine::GameObject* target, JsonObjectPtr egg);
  // The kind's sprite at its own size.
  void SetViewType(EggType type);
  bool IsSelected() const;
  // A change shows or hides the prizes, scales the egg and, when selected, tells the target.
  void SetIsSelected(bool value);
  // The egg's button: this egg becomes the one selected (a second tap changes nothing).
  void OnClick();

  JsonObjectPtr Data() const;
  // The egg selected in the process; null when none, or when it is gone.
  static UIEgg* SelectedEgg();
  static void ClearSelection();

  // Set in the template.
  engine::Handle<engine::Sprite> EggView;
  engine::Handle<UIItemList> Award;

 protected:
  void Start() override;

 private:
  engine::Handle<engine::GameObject> _target;
  JsonObjectPtr _data;
  bool _isSelected = false;
  static inline engine::Handle<UIEgg> _selectedEgg;
};

template <>
struct EnumValues<UIEgg::EggType> {
  static constexpr std::array values{UIEgg::EggType::Silver, UIEgg::EggType::Gold, UIEgg::EggType::Jade};
};

}  // namespace qemo
