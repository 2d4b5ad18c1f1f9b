/*
 * Keeps the prizes of the last smash in one static array and mirrors them in a scrolling list
 * while the component is enabled. The static methods change the array and then announce the change
 * through the root store; enabled lists react by adding or removing rows. OnEnable works out how
 * many rows are needed, registers for both keys and rebuilds from the array, so changes made while
 * it was disabled are picked up.
 */
#include "lobby/windows/ui_smash_egg_records.h"

#include <limits>

#include "core/patch_slot.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/panel.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UISmashEggRecords

namespace qemo {

UISmashEggRecords::~UISmashEggRecords() = default;

void UISmashEggRecords::Bind(engine::ClassBinder<UISmashEggRecords>& c) {
  c.Field("ScrollView", &UISmashEggRecords::ScrollView).Field("ItmeTemplate", &UISmashEggRecords::ItmeTemplate);
}

JsonArrayPtr UISmashEggRecords::Records() {
  PATCHABLE_STATIC(Records);
  // Created on first use; after that the array is emptied but never replaced, so every caller gets
  // the same one.
  if (!_records) _records = MakeArray();
  return _records;
}

void UISmashEggRecords::AddRecord(const JsonObjectPtr& gain) {
  PATCHABLE_STATIC_VOID(AddRecord, gain);
  Records()->push_back(JsonValue(gain));
  Store::Root()->Do(ON_ADD_RECORD, JsonValue(gain));
}

// Empties the shared array itself, unlike the member ClearRecord, which only removes this list's
// rows and data.
void UISmashEggRecords::ClaerRecord() {
  PATCHABLE_STATIC_VOID(ClaerRecord);
  Records()->clear();
  Store::Root()->Do(ON_CLEAR_RECORD);
}

void UISmashEggRecords::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  UIScrollList* list = Container.Get();
  if (list) list->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = ScrollView.Get()) {
    view->ResetPosition();
    const engine::Panel* panel = view->gameObject()->GetComponent<engine::Panel>();
    const bool vertical = view->GetMovement() == engine::Movement::Vertical;
    const int32_t clip = panel ? static_cast<int32_t>(vertical ? panel->ClipRegion().w : panel->ClipRegion().z) : 0;
    // A clip height of 430 with items of 100 gives 4 + 2 = 6 rows. Without a list or a positive
    // item size the result is 2. Init reads this count, so it has to be set first.
    _creatCount = (list && list->ItemSize() > 0 ? clip / list->ItemSize() : 0) + 2;
  }
  Store* root = Store::Root();
  root->Register(this, ON_ADD_RECORD, [this](Store* sender, ObserverCallbackEventArgs& e) { OnAddRecord(sender, e); }, 0);
  root->Register(
      this, ON_CLEAR_RECORD, [this](Store* sender, ObserverCallbackEventArgs& e) { OnClearRecord(sender, e); }, 0);
  Init();
}

void UISmashEggRecords::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Drops both registrations made in OnEnable; otherwise each new enabling would add another pair
  // and a gain would be handled twice.
  Store::Root()->Unregister(this);
}

void UISmashEggRecords::Init() {
  PATCHABLE_VOID(Init);
  // Leaves the static records alone, which is why they can be read back just below.
  ClearRecord();
  std::vector<JsonObjectPtr> datas;
  for (const JsonValue& record : *Records()) datas.push_back(record.Object());
  SetDatas(datas);
  for (const JsonObjectPtr& gain : datas) {
    // Records beyond this count get no row of their own; they are present only in the data given
    // to SetDatas.
    if (static_cast<int32_t>(_items.size()) >= _creatCount) break;
    CreateItem(gain);
  }
  if (UIScrollList* list = Container.Get()) list->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

void UISmashEggRecords::ClearRecord() {
  PATCHABLE_VOID(ClearRecord);
  for (const auto& item : _items) {
    if (UIGetItemRecord* row = item.Get()) engine::Runtime::Current()->Destroy(row->gameObject());
  }
  _items.clear();
  SetDatas(std::vector<JsonObjectPtr>{});
  if (UIScrollList* list = Container.Get()) {
    list->SetRealItemCount(0);
    list->Clear();
  }
}

void UISmashEggRecords::OnClearRecord(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnClearRecord, sender, e.Context);
  ClearRecord();
}

void UISmashEggRecords::CreateItem(const JsonObjectPtr& gain) {
  PATCHABLE_VOID(CreateItem, gain);
  UIScrollList* list = Container.Get();
  UIGetItemRecord* row = list ? GameHelper::CreateChild(list->gameObject(), ItmeTemplate.Get()) : nullptr;
  if (!row) return;
  row->SetData(this, gain);
  _items.emplace_back(row);
  // Read after the row is appended, so numbering starts at 1.
  if (engine::Label* index = row->Index.Get()) index->SetText(std::to_string(_items.size()));
}

void UISmashEggRecords::OnAddRecord(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnAddRecord, sender, e.Context);
  const JsonObjectPtr gain = e.Context.Object();
  std::vector<JsonObjectPtr> datas = Datas().value_or(std::vector<JsonObjectPtr>{});
  datas.push_back(gain);
  SetDatas(datas);
  UIScrollList* list = Container.Get();
  // With a limit of 6 and 6 rows present, a seventh gain only extends the data. The last test
  // keeps the rows from outnumbering the data.
  if (!list || static_cast<int32_t>(_items.size()) >= _creatCount || _items.size() >= datas.size()) return;
  CreateItem(gain);
  UIGetItemRecord* row = _items.empty() ? nullptr : _items.back().Get();
  // The new row goes one pitch below the lowest one, where the list expects it.
  engine::GameObject* lowest = nullptr;
  size_t rows = 0;
  for (engine::GameObject* child : list->gameObject()->Children()) {
    // Rows already destroyed may still be among the children and must not count as the lowest.
    if (child->IsDestroyed() || (list->HideInactive() && !child->ActiveSelf())) continue;
    ++rows;
    if (row && child == row->gameObject()) continue;
    if (!lowest || child->LocalPosition().y < lowest->LocalPosition().y) lowest = child;
  }
  // A first row has no neighbour to measure from and stays where it was created. Otherwise, with
  // the lowest at y = -200 and an item size of 100, the new row goes to -300.
  if (rows > 1 && lowest && row) {
    const engine::Vector3 at = lowest->LocalPosition();
    row->gameObject()->SetLocalPosition({at.x, at.y - static_cast<float>(list->ItemSize()), at.z});
  }
  list->SortBasedOnScrollMovement();
}

std::vector<UIGetItemRecord*> UISmashEggRecords::Items() const {
  PATCHABLE(Items);
  std::vector<UIGetItemRecord*> items;
  for (const auto& item : _items) {
    if (UIGetItemRecord* row = item.Get()) items.push_back(row);
  }
  return items;
}

}  // namespace qemo
