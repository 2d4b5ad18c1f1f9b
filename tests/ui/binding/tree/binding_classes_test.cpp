// Scene data names the binding classes by text only; this suite names their types, which
// also links them into the test program.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "ui/binding/tree/array_data_binding.h"
#include "ui/binding/tree/array_item_data_binding.h"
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
namespace {

// Looks each class up by its C++ type and compares the name it was registered with. Scene JSON
// refers to classes by exactly these strings, so renaming one here without changing the scenes
// would leave them asking for a name that is not registered.
TEST(BindingClassesTest, EveryBindingClassIsRegisteredUnderItsName) {
  // type_index wraps the result of typeid in a copyable value, which a pair in a vector needs.
  // Some types, such as BaseDataBinding and CommonValueDataBinding, have no include of their own
  // and arrive through the headers of other bindings.
  const std::vector<std::pair<std::type_index, std::string>> classes = {
      {typeid(BaseDataBinding), "Qemo.BaseDataBinding"},
      {typeid(DataSource), "Qemo.DataSource"},
      {typeid(DataBehaviour), "Qemo.DataBehaviour"},
      {typeid(ArrayDataBinding), "Qemo.ArrayDataBinding"},
      {typeid(ArrayItemDataBinding), "Qemo.ArrayItemDataBinding"},
      {typeid(ValueDataBinding), "Qemo.ValueDataBinding"},
      {typeid(CommonValueDataBinding), "Qemo.CommonValueDataBinding"},
      {typeid(DateTimeValueBinding), "Qemo.DateTimeValueBinding"},
      {typeid(OperationValueBinding), "Qemo.OperationValueBinding"},
      {typeid(ComponentDataBinding), "Qemo.ComponentDataBinding"},
      {typeid(ComponentFormatDataBinding), "Qemo.ComponentFormatDataBinding"},
      {typeid(VisibleDataBinding), "Qemo.VisibleDataBinding"},
      {typeid(ChildActiveDataBinding), "Qemo.ChildActiveDataBinding"},
      {typeid(UIButtonDataBinding), "Qemo.UIButtonDataBinding"},
      {typeid(UIInputDataBinding), "Qemo.UIInputDataBinding"},
      {typeid(UISliderDataBinding), "Qemo.UISliderDataBinding"},
      {typeid(UIToggleDataBinding), "Qemo.UIToggleDataBinding"},
      {typeid(UIToggleGroupDataBinding), "Qemo.UIToggleGroupDataBinding"},
      {typeid(UIToggleItemDataBinding), "Qemo.UIToggleItemDataBinding"},
      {typeid(UISpriteDataBinding), "Qemo.UISpriteDataBinding"},
      {typeid(UITextureDataBinding), "Qemo.UITextureDataBinding"},
  };
  for (const auto& [type, name] : classes) {
    const engine::ClassInfo* info = engine::ClassRegistry::Find(type);
    // Has to be an ASSERT, as info is dereferenced next; the first unregistered class therefore
    // ends the test. A wrong name or a class that cannot be created only fails its own entry, and
    // the loop goes on.
    ASSERT_TRUE(info) << name;
    EXPECT_EQ(info->Name(), name);
    // This holds for BaseDataBinding too, so the base class has to stay creatable and cannot
    // become abstract.
    EXPECT_TRUE(info->CanCreate()) << name;
  }
}

}  // namespace
}  // namespace qemo
