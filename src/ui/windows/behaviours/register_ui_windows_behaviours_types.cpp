/*
 * Registers the window behaviours with the engine, each with its base class and its "Qemo." name.
 * The controller types are registered first, through their own function. A behaviour added to this
 * group gets its include above and its entry in the list.
 */
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"

#include "engine/runtime/class_registry.h"
#include "ui/windows/behaviours/delay.h"
#include "ui/windows/behaviours/ui_change_uv.h"
#include "ui/windows/behaviours/ui_clock_label.h"
#include "ui/windows/behaviours/ui_custom_key.h"
#include "ui/windows/behaviours/ui_do_store_action_button.h"
#include "ui/windows/behaviours/ui_get_item.h"
#include "ui/windows/behaviours/ui_item_list.h"
#include "ui/windows/behaviours/ui_my_scroll_view.h"
#include "ui/windows/behaviours/ui_set_active_toggle.h"
#include "ui/windows/behaviours/ui_target_value.h"
#include "ui/windows/behaviours/ui_target_value_group.h"
#include "ui/windows/behaviours/ui_text_ani.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace qemo {

void RegisterUIWindowsBehavioursTypes() {
  RegisterUIWindowsControllerTypes();
  // Delay's own source has no ENGINE_CLASS line and relies on this entry. The first argument is
  // the C++ class, the second its direct base and the third the registered name, which is text and
  // does not follow a rename of the class.
  ENGINE_CLASS(Delay, engine::Component, "Qemo.Delay");
  ENGINE_CLASS(UIChangeUV, engine::Component, "Qemo.UIChangeUV");
  ENGINE_CLASS(UIClockLabel, engine::Component, "Qemo.UIClockLabel");
  ENGINE_CLASS(UICustomKey, engine::Component, "Qemo.UICustomKey");
  ENGINE_CLASS(UIDoStoreActionButton, engine::Component, "Qemo.UIDoStoreActionButton");
  ENGINE_CLASS(UIGetItem, engine::Component, "Qemo.UIGetItem");
  ENGINE_CLASS(UIItemList, engine::Component, "Qemo.UIItemList");
  // The one entry here with a base other than engine::Component; the base argument has to follow
  // the class's real parent.
  ENGINE_CLASS(UIMyScrollView, engine::ScrollView, "Qemo.UIMyScrollView");
  ENGINE_CLASS(UISetActiveToggle, engine::Component, "Qemo.UISetActiveToggle");
  ENGINE_CLASS(UITargetValue, engine::Component, "Qemo.UITargetValue");
  ENGINE_CLASS(UITargetValueGroup, engine::Component, "Qemo.UITargetValueGroup");
  ENGINE_CLASS(UITextAni, engine::Component, "Qemo.UITextAni");
}

}  // namespace qemo
