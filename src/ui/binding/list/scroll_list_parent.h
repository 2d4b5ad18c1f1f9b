// The bases of a recycled list's owner and rows: the parent owns the data rows (Datas,
// which also sets the list's RealItemCount); a row takes its data from its parent by
// index when the list tells it to ("OnUpdateItem" through the forwarding message).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "patch/msg_handler.h"
#include "store/store.h"
#include "ui/binding/list/ui_scroll_list.h"

namespace qemo {

class ScrollListParent : public engine::Component {
 public:
  ~ScrollListParent() override;
  static void Bind(engine::ClassBinder<ScrollListParent>& c);

  // None until first set.
  const std::optional<std::vector<JsonObjectPtr>>& Datas() const { return _datas; }
  // Stores the rows and sets Container's RealItemCount to their count (0 for none).
  void SetDatas(std::optional<std::vector<JsonObjectPtr>> datas);

  engine::Handle<UIScrollList> Container;

 private:
  std::optional<std::vector<JsonObjectPtr>> _datas;
};

class ScrollListChild : public engine::Component {
 public:
  ~ScrollListChild() override;
  static void Bind(engine::ClassBinder<ScrollListChild>& c);

  // Stores both; a subclass calls it first and then fills its widgets from the data.
  virtual void SetData(ScrollListParent* parent, JsonObjectPtr data);
  // SetData with the parent's row at that index, while the parent lives and has it.
  virtual void OnUpdateItem(int32_t index);
  // The receiver of "__MessageForwarding__": hands the message to the row's handler.
  void MessageForwarding(const MsgEvent& message);

  JsonObjectPtr Data() const { return _data; }
  ScrollListParent* Target() const { return _target.Get(); }

 private:
  std::optional<MsgHandler> _msg;
  JsonObjectPtr _data;
  engine::Handle<ScrollListParent> _target;
};

// A store with nothing of its own, for a store scope that needs a plain child of the root.
class ListItemData : public Store {
 public:
  ~ListItemData() override;
};

}  // namespace qemo
