/*
 * Holds a recycled list's data on its owner and lets each row object fetch its element by index.
 * SetDatas stores the rows and tells the container their number. OnUpdateItem on a row looks the
 * index up in them and passes the element to the virtual SetData, where a subclass can fill its
 * widgets.
 */
#include "ui/binding/list/scroll_list_parent.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

namespace qemo {

#define PATCH_CLASS ScrollListParent

ENGINE_CLASS(ScrollListParent, engine::Component, "Qemo.ScrollListParent");

ScrollListParent::~ScrollListParent() = default;

void ScrollListParent::Bind(engine::ClassBinder<ScrollListParent>& c) {
  c.Field("Container", &ScrollListParent::Container);
}

void ScrollListParent::SetDatas(std::optional<std::vector<JsonObjectPtr>> datas) {
  PATCHABLE_VOID(SetDatas, datas);
  _datas = std::move(datas);
  // No value and an empty vector both give 0. Without a container the rows are still kept for
  // Datas().
  if (UIScrollList* list = Container.Get()) list->SetRealItemCount(_datas ? static_cast<int32_t>(_datas->size()) : 0);
}

#undef PATCH_CLASS
#define PATCH_CLASS ScrollListChild

ENGINE_CLASS(ScrollListChild, engine::Component, "Qemo.ScrollListChild");

ScrollListChild::~ScrollListChild() = default;

void ScrollListChild::Bind(engine::ClassBinder<ScrollListChild>& c) {
  c.Method("OnUpdateItem", &ScrollListChild::OnUpdateItem)
      .Method(MsgEvent::MESSAGE, &ScrollListChild::MessageForwarding);
}

void ScrollListChild::SetData(ScrollListParent* parent, JsonObjectPtr data) {
  PATCHABLE_VOID(SetData, parent, data);
  _target = parent;
  _data = std::move(data);
}

void ScrollListChild::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  ScrollListParent* parent = _target.Get();
  // With the parent gone or the index outside its rows, the row keeps its former data.
  if (!parent || !parent->Datas() || index < 0 || index >= static_cast<int32_t>(parent->Datas()->size())) return;
  SetData(parent, (*parent->Datas())[static_cast<size_t>(index)]);
}

void ScrollListChild::MessageForwarding(const MsgEvent& message) {
  PATCHABLE_VOID(MessageForwarding, message);
  // The handler is built for the first message and reused for later ones.
  if (!_msg) _msg.emplace(this);
  _msg->Invoke(message);
}

#undef PATCH_CLASS

ENGINE_CLASS(ListItemData, Store, "Qemo.ListItemData");

ListItemData::~ListItemData() = default;

}  // namespace qemo
