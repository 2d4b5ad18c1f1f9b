/*
 * Declares the binding classes of the tree to the engine in one call, each with its base class and
 * its "Qemo." name. The engine's widget types come first, then the bindings in alphabetical order.
 */
#include "ui/binding/tree/register_ui_binding_tree_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "ui/binding/tree/array_data_binding.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/component_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"
#include "ui/binding/tree/operation_value_binding.h"
#include "ui/binding/tree/ui_button_data_binding.h"
#include "ui/binding/tree/ui_input_data_binding.h"
#include "ui/binding/tree/ui_slider_data_binding.h"
#include "ui/binding/tree/ui_sprite_data_binding.h"
#include "ui/binding/tree/ui_texture_data_binding.h"
#include "ui/binding/tree/ui_toggle_data_binding.h"
#include "ui/binding/tree/ui_toggle_group_data_binding.h"
#include "ui/binding/tree/value_data_binding.h"
#include "ui/binding/tree/visible_data_binding.h"

namespace qemo {

// A new binding class needs its line here with its direct base. Where the class's own source file
// also has an ENGINE_CLASS line, as for DataSource, the two carry the same base and name and
// should be changed together.
void RegisterUIBindingTreeTypes() {
  engine::RegisterEngineWidgetsTypes();
  // The list is not ordered by inheritance: this class stands before its base BaseDataBinding, so
  // a line's place says nothing about its depth.
  ENGINE_CLASS(ArrayDataBinding, BaseDataBinding, "Qemo.ArrayDataBinding");
  ENGINE_CLASS(ArrayItemDataBinding, engine::Component, "Qemo.ArrayItemDataBinding");
  ENGINE_CLASS(BaseDataBinding, engine::Component, "Qemo.BaseDataBinding");
  ENGINE_CLASS(ChildActiveDataBinding, BaseDataBinding, "Qemo.ChildActiveDataBinding");
  ENGINE_CLASS(CommonValueDataBinding, ValueDataBinding, "Qemo.CommonValueDataBinding");
  ENGINE_CLASS(ComponentDataBinding, BaseDataBinding, "Qemo.ComponentDataBinding");
  ENGINE_CLASS(ComponentFormatDataBinding, engine::Component, "Qemo.ComponentFormatDataBinding");
  ENGINE_CLASS(DataBehaviour, engine::Component, "Qemo.DataBehaviour");
  ENGINE_CLASS(DataSource, BaseDataBinding, "Qemo.DataSource");
  // The longest chain in the list: its base is CommonValueDataBinding, then ValueDataBinding, then
  // engine::Component.
  ENGINE_CLASS(DateTimeValueBinding, CommonValueDataBinding, "Qemo.DateTimeValueBinding");
  ENGINE_CLASS(OperationValueBinding, ValueDataBinding, "Qemo.OperationValueBinding");
  ENGINE_CLASS(UIButtonDataBinding, BaseDataBinding, "Qemo.UIButtonDataBinding");
  ENGINE_CLASS(UIInputDataBinding, BaseDataBinding, "Qemo.UIInputDataBinding");
  ENGINE_CLASS(UISliderDataBinding, BaseDataBinding, "Qemo.UISliderDataBinding");
  ENGINE_CLASS(UISpriteDataBinding, BaseDataBinding, "Qemo.UISpriteDataBinding");
  ENGINE_CLASS(UITextureDataBinding, BaseDataBinding, "Qemo.UITextureDataBinding");
  ENGINE_CLASS(UIToggleDataBinding, BaseDataBinding, "Qemo.UIToggleDataBinding");
  ENGINE_CLASS(UIToggleGroupDataBinding, BaseDataBinding, "Qemo.UIToggleGroupDataBinding");
  ENGINE_CLASS(UIToggleItemDataBinding, engine::Component, "Qemo.UIToggleItemDataBinding");
  // The value bindings form a branch of their own, as this base derives from engine::Component and
  // not from BaseDataBinding.
  ENGINE_CLASS(ValueDataBinding, engine::Component, "Qemo.ValueDataBinding");
  ENGINE_CLASS(VisibleDataBinding, BaseDataBinding, "Qemo.VisibleDataBinding");
}

}  // namespace qemo
