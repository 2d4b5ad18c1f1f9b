/*
 * Turns a JSON array from a data source into the rows of a recycled list. A change in the source
 * runs RefreshData, which resolves the key, sorts if asked, hands the rows to ScrollListParent and
 * makes or reuses enough row objects to cover the view. Each row keeps a handle to its list and,
 * when told a new index, fetches that element from the list's Datas.
 */
#include "ui/binding/list/scroll_list_data_binding.h"

#include <cmath>
#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/widgets/panel.h"
#include "ui/binding/tree/array_data_binding.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_sort.h"
#include "ui/windows/helpers/game_helper.h"

namespace qemo {

#define PATCH_CLASS ScrollItemDataBinding

ENGINE_CLASS(ScrollItemDataBinding, ArrayItemDataBinding, "Qemo.ScrollItemDataBinding");

ScrollItemDataBinding::~ScrollItemDataBinding() = default;

void ScrollItemDataBinding::Bind(engine::ClassBinder<ScrollItemDataBinding>& c) {
  c.Method("OnUpdateItem", &ScrollItemDataBinding::OnUpdateItem)
      .Method(MsgEvent::MESSAGE, &ScrollItemDataBinding::MessageForwarding);
}

// A null parent changes nothing. Otherwise the parent is stored first, because OnUpdateItem
// reaches the rows through it.
void ScrollItemDataBinding::InitData(ScrollListParent* parent, int32_t index) {
  PATCHABLE_VOID(InitData, parent, index);
  if (!parent) return;
  mParent = parent;
  OnUpdateItem(index);
}

void ScrollItemDataBinding::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  ScrollListParent* parent = mParent.Get();
  if (!parent || !parent->Datas()) return;
  const auto& rows = *parent->Datas();
  if (index < 0 || index >= static_cast<int32_t>(rows.size())) return;
  SetData(index, JsonValue(rows[static_cast<size_t>(index)]), static_cast<int32_t>(rows.size()));
}

void ScrollItemDataBinding::MessageForwarding(const MsgEvent& message) {
  PATCHABLE_VOID(MessageForwarding, message);
  if (!_msg) _msg.emplace(this);
  _msg->Invoke(message);
}

#undef PATCH_CLASS
#define PATCH_CLASS ScrollListDataBinding

ENGINE_CLASS(ScrollListDataBinding, ScrollListParent, "Qemo.ScrollListDataBinding");

ScrollListDataBinding::~ScrollListDataBinding() = default;

void ScrollListDataBinding::Bind(engine::ClassBinder<ScrollListDataBinding>& c) {
  c.Field("DataSource", &ScrollListDataBinding::dataSource)
      .Field("Key", &ScrollListDataBinding::Key)
      .Field("mSelectKey", &ScrollListDataBinding::mSelectKey)
      .Field("Sort", &ScrollListDataBinding::Sort)
      .Field("SortKey", &ScrollListDataBinding::SortKey)
      .Field("SortType", &ScrollListDataBinding::SortType)
      .Field("DESC", &ScrollListDataBinding::DESC)
      .Field("Template", &ScrollListDataBinding::Template)
      .Method("RefreshData", &ScrollListDataBinding::RefreshData);
}

void ScrollListDataBinding::Awake() {
  PATCHABLE_VOID(Awake);
  // Keeps a repeated Awake from subscribing a second time.
  if (setUp) return;
  setUp = true;
  DataSource::Subscribe(this, dataSource, [this] { Source_OnDataChenged(); }, engine::LogLevel::Error);
  scorllView = gameObject()->GetComponentInParent<engine::ScrollView>();
}

void ScrollListDataBinding::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  DataSource::Unsubscribe(this, dataSource);
}

std::string ScrollListDataBinding::FinalKey() {
  PATCHABLE(FinalKey);
  if (Key.find(BindingKeys::ITEM) == std::string::npos) return Key;
  // The search starts at the parent object, so an item binding on this object itself isn't taken
  // for the enclosing one. A found item is cached; while none is found, each call looks again.
  if (!parentItem) {
    if (engine::GameObject* parent = gameObject()->Parent()) parentItem = BindingKeys::FindItemFrom(parent);
  }
  return BindingKeys::Resolve(Key, parentItem.Get());
}

void ScrollListDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  DataSource* source = dataSource.Get();
  const JsonValue value = source ? source->Get(FinalKey()) : JsonValue();
  JsonArrayPtr array = value.Array();
  std::vector<JsonObjectPtr> rows;
  try {
    if (array && !array->empty() && Sort && !SortKey.empty()) {
      DataSort::SortArray(*array, SortKey, SortType, DESC, true);
    }
    if (array) rows = GameHelper::ToList(array);
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + ": " + e.what());
    return;
  }
  // Counted before the move, after which the size of rows can't be relied on.
  const int32_t count = static_cast<int32_t>(rows.size());
  // Has to come before the loop below, where InitData makes each row read its element back through
  // Datas().
  SetDatas(std::move(rows));
  if (count == 0) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  UIScrollList* container = Container.Get();
  if (!container) return;
  container->SetRealItemCount(count);
  const engine::Panel* panel = container->gameObject()->GetComponentInParent<engine::Panel>();
  const int itemSize = container->ItemSize() > 0 ? container->ItemSize() : 1;
  const int height = panel ? static_cast<int>(std::trunc(panel->FinalClipRegion().w)) : 0;
  // A clip height of 450 and items of 100 give 4 + 2 = 6 objects, or 3 when the array has only 3
  // elements. Without a panel the height is 0 and at most 2 are used.
  const int32_t shown = std::min(count, height / itemSize + 2);
  engine::GameObject* holder = container->gameObject();
  for (int32_t index = 0; index < shown; ++index) {
    engine::GameObject* row = holder->Child(static_cast<size_t>(index));
    // Existing children are reused in order and only the lacking ones are cloned from Template.
    // With no Template the slot is skipped.
    if (!row) {
      ScrollItemDataBinding* prototype = Template.Get();
      row = prototype ? engine::Instantiate(*prototype->gameObject(), holder) : nullptr;
      if (!row) continue;
    }
    auto* item = row->GetComponent<ScrollItemDataBinding>();
    row->SetActive(true);
    if (item) item->InitData(this, index);
  }
  // Children left from a longer array are switched off and not destroyed, so a later refresh can
  // use them again.
  for (size_t i = static_cast<size_t>(shown); i < holder->ChildCount(); ++i) holder->Child(i)->SetActive(false);
  // Runs once the children are made and switched on or off. The view is then reset, so a refresh
  // that has rows doesn't keep the scroll position.
  container->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = scorllView.Get()) view->ResetPosition();
}

void ScrollListDataBinding::SetVisible(bool visible) {
  PATCHABLE_VOID(SetVisible, visible);
  // A zero scale hides the list while its object stays active, which SetActive(false) would not
  // allow.
  const float s = visible ? 1.0f : 0.0f;
  gameObject()->SetLocalScale({s, s, s});
}

std::vector<std::string> ScrollListDataBinding::GetKeys() {
  PATCHABLE(GetKeys);
  list = BindingKeys::SampleKeys(gameObject(), JsonKeyType::JsonArrayOnly);
  return list;
}

void ScrollListDataBinding::ChangeKey() {
  PATCHABLE_VOID(ChangeKey);
  // With NONE selected the present Key is kept.
  if (mSelectKey != BindingKeys::NONE) Key = mSelectKey;
}

}  // namespace qemo
