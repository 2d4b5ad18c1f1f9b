/*
 * Enters the UI binding classes in the engine's class registry, each under a name made of "Qemo."
 * and the class name, together with a base class. One call to RegisterUIBindingTypes does it all:
 * it first hands over to the register functions of the notices, limit, behaviours, adaptation and
 * particles groups, then goes through its own list of data bindings, scroll lists and store-bound
 * widgets. The function takes no arguments, returns nothing and keeps no state of its own.
 */
#include "ui/binding/register_ui_binding_types.h"

#include "engine/runtime/class_registry.h"
#include "ui/binding/array_data_binding.h"
#include "ui/binding/array_item_data_binding.h"
#include "ui/binding/base_data_binding.h"
#include "ui/binding/component_data_binding.h"
#include "ui/binding/data_behaviour.h"
#include "ui/binding/data_source.h"
#include "ui/binding/operation_value_binding.h"
#include "ui/binding/scroll_list_data_binding.h"
#include "ui/binding/scroll_list_parent.h"
#include "ui/binding/ui_badge_icon.h"
#include "ui/binding/ui_picture_data_bindings.h"
#include "ui/binding/ui_scroll_list.h"
#include "ui/binding/ui_set_active_by_bool.h"
#include "ui/binding/ui_set_active_by_value.h"
#include "ui/binding/ui_store.h"
#include "ui/binding/ui_store_button.h"
#include "ui/binding/ui_store_component.h"
#include "ui/binding/ui_store_convertor_base.h"
#include "ui/binding/ui_store_date_time_to_string_convertor.h"
#include "ui/binding/ui_store_do_button.h"
#include "ui/binding/ui_store_format_num_convertor.h"
#include "ui/binding/ui_store_item_list.h"
#include "ui/binding/ui_store_label_setter.h"
#include "ui/binding/ui_store_progress_bar_setter.h"
#include "ui/binding/ui_store_setter.h"
#include "ui/binding/ui_store_sprite_setter.h"
#include "ui/binding/ui_store_texture_setter.h"
#include "ui/binding/ui_store_texture_setter_listener.h"
#include "ui/binding/ui_store_time_convertor.h"
#include "ui/binding/ui_toggle_group_data_binding.h"
#include "ui/binding/ui_widget_data_bindings.h"
#include "ui/binding/value_data_binding.h"
#include "ui/binding/visible_data_binding.h"
#include "ui/windows/adaptation/register_ui_windows_adaptation_types.h"
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"
#include "ui/windows/limit/register_ui_windows_limit_types.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"
#include "ui/windows/particles/register_ui_windows_particles_types.h"

namespace qemo {

// There is no test for an earlier call, so a second call goes through the whole list again. A new
// class needs its header among the includes above and an entry here whose base agrees with its
// declaration.
void RegisterUIBindingTypes() {
  RegisterUIWindowsNoticesTypes();
  RegisterUIWindowsLimitTypes();
  RegisterUIWindowsBehavioursTypes();
  RegisterUIWindowsAdaptationTypes();
  RegisterUIWindowsParticlesTypes();
  // The entries are sorted by class name, not base first: this one names BaseDataBinding as its
  // base two lines before that class has its own entry.
  ENGINE_CLASS(ArrayDataBinding, BaseDataBinding, "Qemo.ArrayDataBinding");
  ENGINE_CLASS(ArrayItemDataBinding, engine::Component, "Qemo.ArrayItemDataBinding");
  ENGINE_CLASS(BaseDataBinding, engine::Component, "Qemo.BaseDataBinding");
  ENGINE_CLASS(ChildActiveDataBinding, BaseDataBinding, "Qemo.ChildActiveDataBinding");
  ENGINE_CLASS(CommonValueDataBinding, ValueDataBinding, "Qemo.CommonValueDataBinding");
  ENGINE_CLASS(ComponentDataBinding, BaseDataBinding, "Qemo.ComponentDataBinding");
  // Derives straight from engine::Component in spite of its name, so code that looks for a
  // BaseDataBinding does not find it; the same holds for ArrayItemDataBinding,
  // UIToggleItemDataBinding and ValueDataBinding.
  ENGINE_CLASS(ComponentFormatDataBinding, engine::Component, "Qemo.ComponentFormatDataBinding");
  ENGINE_CLASS(DataBehaviour, engine::Component, "Qemo.DataBehaviour");
  ENGINE_CLASS(DataSource, BaseDataBinding, "Qemo.DataSource");
  // The longest chain in this list: DateTimeValueBinding, CommonValueDataBinding,
  // ValueDataBinding, engine::Component. A change to either class in the middle reaches this one
  // too.
  ENGINE_CLASS(DateTimeValueBinding, CommonValueDataBinding, "Qemo.DateTimeValueBinding");
  // The one entry here based on Store, so it is a kind of data store and not a component like its
  // neighbours.
  ENGINE_CLASS(ListItemData, Store, "Qemo.ListItemData");
  ENGINE_CLASS(OperationValueBinding, ValueDataBinding, "Qemo.OperationValueBinding");
  ENGINE_CLASS(ScrollItemDataBinding, ArrayItemDataBinding, "Qemo.ScrollItemDataBinding");
  ENGINE_CLASS(ScrollListChild, engine::Component, "Qemo.ScrollListChild");
  // Its base is ScrollListParent, registered on the next line, and not BaseDataBinding as the name
  // may suggest.
  ENGINE_CLASS(ScrollListDataBinding, ScrollListParent, "Qemo.ScrollListDataBinding");
  ENGINE_CLASS(ScrollListParent, engine::Component, "Qemo.ScrollListParent");
  ENGINE_CLASS(UIBadgeIcon, engine::Component, "Qemo.UIBadgeIcon");
  ENGINE_CLASS(UIButtonDataBinding, BaseDataBinding, "Qemo.UIButtonDataBinding");
  ENGINE_CLASS(UIInputDataBinding, BaseDataBinding, "Qemo.UIInputDataBinding");
  // Based on the engine's wrapping widget, whose WrapContentNow and UpdateItem it overrides.
  ENGINE_CLASS(UIScrollList, engine::WrapContent, "Qemo.UIScrollList");
  ENGINE_CLASS(UISetActiveByBool, UIStoreComponent, "Qemo.UISetActiveByBool");
  ENGINE_CLASS(UISetActiveByValue, UIStoreComponent, "Qemo.UISetActiveByValue");
  ENGINE_CLASS(UISliderDataBinding, BaseDataBinding, "Qemo.UISliderDataBinding");
  ENGINE_CLASS(UISpriteDataBinding, BaseDataBinding, "Qemo.UISpriteDataBinding");
  ENGINE_CLASS(UIStore, engine::Component, "Qemo.UIStore");
  ENGINE_CLASS(UIStoreButton, UIStoreComponent, "Qemo.UIStoreButton");
  ENGINE_CLASS(UIStoreComponent, engine::Component, "Qemo.UIStoreComponent");
  ENGINE_CLASS(UIStoreConvertorBase, engine::Component, "Qemo.UIStoreConvertorBase");
  ENGINE_CLASS(UIStoreDateTimeToStringConvertor, UIStoreConvertorBase, "Qemo.UIStoreDateTimeToStringConvertor");
  // Unlike UIStoreButton this is a plain component: it inherits neither the scope search of
  // UIStoreComponent nor its unregistering on disable.
  ENGINE_CLASS(UIStoreDoButton, engine::Component, "Qemo.UIStoreDoButton");
  ENGINE_CLASS(UIStoreFormatNumConvertor, UIStoreConvertorBase, "Qemo.UIStoreFormatNumConvertor");
  ENGINE_CLASS(UIStoreItemList, UIStoreComponent, "Qemo.UIStoreItemList");
  ENGINE_CLASS(UIStoreLabelSetter, UIStoreSetter, "Qemo.UIStoreLabelSetter");
  // Sits directly on UIStoreComponent, while the label, sprite and texture setters go through
  // UIStoreSetter; a change to UIStoreSetter therefore does not reach the progress bar.
  ENGINE_CLASS(UIStoreProgressBarSetter, UIStoreComponent, "Qemo.UIStoreProgressBarSetter");
  ENGINE_CLASS(UIStoreSetter, UIStoreComponent, "Qemo.UIStoreSetter");
  ENGINE_CLASS(UIStoreSpriteSetter, UIStoreSetter, "Qemo.UIStoreSpriteSetter");
  ENGINE_CLASS(UIStoreTextureSetter, UIStoreSetter, "Qemo.UIStoreTextureSetter");
  ENGINE_CLASS(UIStoreTextureSetterListener, engine::Component, "Qemo.UIStoreTextureSetterListener");
  ENGINE_CLASS(UIStoreTimeConvertor, UIStoreConvertorBase, "Qemo.UIStoreTimeConvertor");
  ENGINE_CLASS(UITextureDataBinding, BaseDataBinding, "Qemo.UITextureDataBinding");
  ENGINE_CLASS(UIToggleDataBinding, BaseDataBinding, "Qemo.UIToggleDataBinding");
  ENGINE_CLASS(UIToggleGroupDataBinding, BaseDataBinding, "Qemo.UIToggleGroupDataBinding");
  ENGINE_CLASS(UIToggleItemDataBinding, engine::Component, "Qemo.UIToggleItemDataBinding");
  ENGINE_CLASS(ValueDataBinding, engine::Component, "Qemo.ValueDataBinding");
  ENGINE_CLASS(VisibleDataBinding, BaseDataBinding, "Qemo.VisibleDataBinding");
}

}  // namespace qemo
