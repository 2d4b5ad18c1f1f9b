/*
 * Registers the list classes with the engine under their "Qemo." names, after the tree and store
 * types they build on.
 */
#include "ui/binding/list/register_ui_binding_list_types.h"

#include "engine/runtime/class_registry.h"
#include "store/register_store_types.h"
#include "ui/binding/list/scroll_list_data_binding.h"
#include "ui/binding/list/scroll_list_parent.h"
#include "ui/binding/list/ui_scroll_list.h"
#include "ui/binding/tree/register_ui_binding_tree_types.h"

namespace qemo {

void RegisterUIBindingListTypes() {
  // ListItemData derives from Store and ScrollItemDataBinding from ArrayItemDataBinding, so those
  // groups go first.
  RegisterUIBindingTreeTypes();
  RegisterStoreTypes();
  // The names repeat those given beside the class definitions; change both together.
  ENGINE_CLASS(ListItemData, Store, "Qemo.ListItemData");
  ENGINE_CLASS(ScrollItemDataBinding, ArrayItemDataBinding, "Qemo.ScrollItemDataBinding");
  ENGINE_CLASS(ScrollListChild, engine::Component, "Qemo.ScrollListChild");
  ENGINE_CLASS(ScrollListDataBinding, ScrollListParent, "Qemo.ScrollListDataBinding");
  ENGINE_CLASS(ScrollListParent, engine::Component, "Qemo.ScrollListParent");
  ENGINE_CLASS(UIScrollList, engine::WrapContent, "Qemo.UIScrollList");
}

}  // namespace qemo
