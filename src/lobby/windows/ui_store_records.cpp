/*
 * Loads order history page by page into a scroll list that reuses its rows. ToGetStoreRecords
 * sends a request under a fresh identity, and GotRecords accepts just the answer carrying it. The
 * first accepted page goes to SetData, which also fixes how many rows may exist; later pages are
 * appended to the data and add rows only up to that limit. Start asks for the first page and
 * OnDragFinished for further ones.
 */
#include "lobby/windows/ui_store_records.h"

#include <algorithm>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/widgets/panel.h"
#include "lobby/services/market_controller.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIStoreRecords

namespace qemo {

UIStoreRecords::~UIStoreRecords() = default;

void UIStoreRecords::Bind(engine::ClassBinder<UIStoreRecords>& c) {
  c.Field("ItemTemplate", &UIStoreRecords::ItemTemplate)
      .Field("ScrollView", &UIStoreRecords::ScrollView)
      .Field("Key", &UIStoreRecords::Key);
}

void UIStoreRecords::Start() {
  PATCHABLE_VOID(Start);
  // Relies on OnEnable having registered for GOT_TRANSACTIONS already; otherwise the answer would
  // find no listener.
  ToGetStoreRecords();
}

void UIStoreRecords::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::ScrollView* view = ScrollView.Get()) view->AddDragFinishedListener(this, [this] { OnDragFinished(); });
  Store::Root()->Register(this, MarketController::GOT_TRANSACTIONS,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { GotRecords(sender, e); }, 0);
}

void UIStoreRecords::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  if (engine::ScrollView* view = ScrollView.Get()) view->RemoveDragFinishedListeners(this);
  Store::Root()->Unregister(this);
}

void UIStoreRecords::ToGetStoreRecords() {
  PATCHABLE_VOID(ToGetStoreRecords);
  // Replacing the identity abandons any request still open, since its answer no longer matches. It
  // is stored before the command goes out, so even an answer delivered during Do is recognised.
  _identity = DataUtil::GenerateIdentity();
  // "next" stays false until a first page has been accepted, so a drag made before that asks for
  // the first page again instead of skipping it.
  Store::Root()->Do(MarketController::GET_TRANSACTIONS,
                    MakeObject({{"identity", _identity}, {"type", Key}, {"next", _hasInited}}));
}

void UIStoreRecords::GotRecords(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(GotRecords, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  if (!JsonUtil::IsIdentity(context, _identity)) return;
  std::vector<JsonObjectPtr> page;
  if (const JsonArrayPtr transactions = JsonUtil::GetArray(context, "transactions")) {
    for (const JsonValue& record : *transactions) {
      if (JsonObjectPtr object = record.Object()) page.push_back(std::move(object));
    }
  }
  // An empty first page counts as well: SetData sets the flag, and later answers take the
  // appending path.
  if (!_hasInited) {
    SetData(page);
    return;
  }
  std::vector<JsonObjectPtr> datas = Datas().value_or(std::vector<JsonObjectPtr>{});
  UIScrollList* list = Container.Get();
  for (const JsonObjectPtr& record : page) {
    datas.push_back(record);
    // The data is stored before the row is made, so the list already knows the record when it is
    // sorted. With a limit of 6 and 4 rows, a page of 5 gives rows to its first two records; the
    // other three are data only.
    SetDatas(datas);
    if (static_cast<int32_t>(_items.size()) < _creatCount && _items.size() < datas.size()) {
      CreateItme(record);
      if (list) list->SortBasedOnScrollMovement();
    }
  }
}

void UIStoreRecords::SetData(const std::vector<JsonObjectPtr>& datas) {
  PATCHABLE_VOID(SetData, datas);
  _hasInited = true;
  SetDatas(datas);
  // Measured once, on the first page; later pages use the same limit even if the view has changed
  // size.
  _creatCount = RowLimit();
  for (const JsonObjectPtr& record : datas) {
    if (static_cast<int32_t>(_items.size()) >= _creatCount) break;
    CreateItme(record);
  }
  if (UIScrollList* list = Container.Get()) list->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

UIExchangeRecord* UIStoreRecords::CreateItme(const JsonObjectPtr& data) {
  PATCHABLE(CreateItme, data);
  UIScrollList* list = Container.Get();
  UIExchangeRecord* row =
      GameHelper::CreateChild<UIExchangeRecord>(list ? list->gameObject() : nullptr, ItemTemplate.Get());
  // A row that could not be made is not counted in _items, so the next record may still use its
  // place under the limit.
  if (!row) return nullptr;
  row->SetData(this, data);
  _items.emplace_back(row);
  return row;
}

void UIStoreRecords::OnDragFinished() {
  PATCHABLE_VOID(OnDragFinished);
  engine::ScrollView* view = ScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  if (!panel) return;
  const engine::Rect bounds = view->Bounds();
  // The content's bottom left corner is passed as both ends of a rectangle of no size. A zero y
  // offset means the corner needs no vertical shift to lie inside the panel, so the end is in
  // view.
  const engine::Vector2 corner{bounds.left, bounds.bottom};
  if (panel->ConstrainOffset(corner, corner).y == 0) ToGetStoreRecords();
}

int32_t UIStoreRecords::RowLimit() const {
  PATCHABLE(RowLimit);
  const engine::ScrollView* view = ScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  const UIScrollList* list = Container.Get();
  // Also keeps a zero item size out of the division below.
  if (!panel || !list || list->ItemSize() <= 0) return 2;
  const engine::Vector4 clip = panel->ClipRegion();
  const int32_t length = static_cast<int32_t>(view->GetMovement() == engine::Movement::Vertical ? clip.w : clip.z);
  // A clip length of 500 and an item size of 120 give 500 / 120 = 4, plus 2 makes 6 rows.
  return std::max(0, length / list->ItemSize()) + 2;
}

}  // namespace qemo
