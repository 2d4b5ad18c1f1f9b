// A JSON array of a binding tree shown in a recycled list: the binding is the list's
// parent, the array's elements (optionally sorted in place) its data rows, and it makes
// only as many row objects as the visible height holds plus two. Each row is a
// ScrollItemDataBinding, an array item whose index follows the recycling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/widgets/scroll_view.h"
#include "patch/msg_handler.h"
#include "ui/binding/list/scroll_list_parent.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/data_source.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

class ScrollItemDataBinding : public ArrayItemDataBinding {
 public:
  ~ScrollItemDataBinding() override;
  static void Bind(engine::ClassBinder<ScrollItemDataBinding>& c);

  // Keeps the parent and shows its row at that index.
  void InitData(ScrollListParent* parent, int32_t index);
  // SetData with the parent's row at that index; ignored without parent data or for an
  // index at or beyond the row count.
  void OnUpdateItem(int32_t index);
  void MessageForwarding(const MsgEvent& message);

  engine::Handle<ScrollListParent> mParent;

 private:
  std::optional<MsgHandler> _msg;
};

class ScrollListDataBinding : public ScrollListParent {
 public:
  ~ScrollListDataBinding() override;
  static void Bind(engine::ClassBinder<ScrollListDataBinding>& c);

  // Key, or after an "[i]" the enclosing item's key followed by the rest.
  std::string FinalKey();
  // Rebuilds the list from the source. A sort value missing or of another type, or an
  // element that is no object, is logged and stops it before the rows change.
  void RefreshData();
  void Source_OnDataChenged() { RefreshData(); }
  void SetVisible(bool visible);
  std::vector<std::string> GetKeys();
  void ChangeKey();

  std::string Key;
  std::string mSelectKey = "None";
  bool Sort = false;
  std::string SortKey;
  DataValueType SortType = DataValueType::Bool;
  bool DESC = false;
  engine::Handle<ScrollItemDataBinding> Template;
  std::vector<std::string> list;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Handle<DataSource> dataSource;
  engine::Handle<ArrayItemDataBinding> parentItem;
  engine::Handle<engine::ScrollView> scorllView;
  bool setUp = false;
};

}  // namespace qemo
