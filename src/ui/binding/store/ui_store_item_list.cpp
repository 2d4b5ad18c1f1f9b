/*
 * Builds one row per array element by copying a template scope into a grid. Enabling the component
 * starts a routine that polls the store once a frame until it is loaded, and only then watches
 * Key. Each array that arrives goes through OnUpdated, which removes the old rows, creates and
 * fills the new ones, and lays out the grid. _rows holds handles to the rows made here, so that
 * the next update can remove them.
 */
#include "ui/binding/store/ui_store_item_list.h"

#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS UIStoreItemList

namespace qemo {

ENGINE_CLASS(UIStoreItemList, UIStoreComponent, "Qemo.UIStoreItemList");

UIStoreItemList::~UIStoreItemList() = default;

void UIStoreItemList::Bind(engine::ClassBinder<UIStoreItemList>& c) {
  c.Field("Key", &UIStoreItemList::Key)
      .Field("Container", &UIStoreItemList::Container)
      .Field("Template", &UIStoreItemList::Template)
      .Field("ScrollViewEnable", &UIStoreItemList::ScrollViewEnable)
      .Field("ScrollviewThreshold", &UIStoreItemList::ScrollviewThreshold)
      .Field("ScrollView", &UIStoreItemList::ScrollView)
      .Field("Loading", &UIStoreItemList::Loading)
      .Method("OnUpdated", &UIStoreItemList::OnUpdated)
      .Method("Updated", &UIStoreItemList::Updated);
}

void UIStoreItemList::Start() { PATCHABLE_VOID(Start); }

void UIStoreItemList::Update() { PATCHABLE_VOID(Update); }

void UIStoreItemList::Awake() {
  PATCHABLE_VOID(Awake);
  // Rows are copied from this object while it is inactive, which lets OnUpdated fill a row's store
  // before the row is shown.
  if (UIStore* scope = Template.Get()) scope->gameObject()->SetActive(false);
  if (!ScrollView) ScrollView = gameObject()->GetComponent<engine::ScrollView>();
}

void UIStoreItemList::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  _waiting = StartRoutine(Updated());
}

void UIStoreItemList::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  // Ends a wait that is still polling; the next OnEnable starts a fresh one.
  StopRoutine(_waiting);
}

engine::Routine UIStoreItemList::Updated() {
  PATCHABLE_ROUTINE(Updated);
  if (engine::GameObject* loading = Loading.Get()) loading->SetActive(true);
  for (;;) {
    Store* store = nullptr;
    // When the guarded lookup fails, store stays null and the loop tries again on the next frame.
    // Only a lookup that succeeds and yields no store ends the routine.
    const bool found = engine::Log::Guarded(Describe() + ".Updated", [&] { store = RequireStore(); });
    if (found && !store) co_return;  // a scope without a store never loads
    if (store && store->GetBool(IS_LOADED_KEY)) break;
    co_await engine::NextFrame();
  }
  if (engine::GameObject* loading = Loading.Get()) loading->SetActive(false);
  if (!Key.empty()) Watch(Key, "OnUpdated", [this](const JsonValue& value) { OnUpdated(value); });
}

void UIStoreItemList::OnUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUpdated, value);
  // Null keeps the present rows, while an empty array removes them all. The kind and reference
  // checks also come before ClearRows, so a value of the wrong kind leaves the old list standing.
  if (value.IsNull()) return;
  const JsonArray* elements = value.ArrayRaw();
  if (!elements) throw JsonInvalidTypeError(std::string("a JSON array was expected, not ") + JsonKindName(value.kind()));
  UIStore* scope = Template.Get();
  engine::Grid* grid = Container.Get();
  if (!scope || !grid) {
    engine::Log::Error(Describe() + ": the item list needs a Template scope and a Container grid");
    return;
  }
  // Every update shows the whole list, so earlier rows go first.
  ClearRows();
  for (size_t i = 0; i < elements->size(); ++i) {
    const JsonValue& element = (*elements)[i];
    if (!element.IsObject()) {
      // The rows built so far stay visible, so they are laid out before the error leaves the
      // method.
      Layout();
      throw JsonInvalidTypeError("element " + std::to_string(i) + " of \"" + Key + "\" is not an object");
    }
    engine::GameObject* row = engine::Instantiate(*scope->gameObject(), grid->gameObject());
    if (!row) continue;
    _rows.push_back(row);
    // The element must be in the row's store before SetActive(true), so that components which
    // begin watching when enabled find "item" already there.
    if (Store* store = row->GetComponent<UIStore>()->Datas()) store->SetLocal(ITEM_KEY, element);
    row->SetActive(true);
  }
  Layout();
}

void UIStoreItemList::ClearRows() {
  PATCHABLE_VOID(ClearRows);
  // A row that was destroyed elsewhere gives a null handle and is skipped.
  for (const engine::Handle<engine::GameObject>& row : _rows) {
    if (engine::GameObject* object = row.Get()) object->runtime().Destroy(object);
  }
  _rows.clear();
}

void UIStoreItemList::Layout() {
  PATCHABLE_VOID(Layout);
  engine::Grid* grid = Container.Get();
  if (!grid) return;
  grid->Reposition();
  engine::ScrollView* view = ScrollView.Get();
  if (!view) return;
  view->ResetPosition();
  size_t children = 0;
  // Counts the grid's children rather than _rows, and skips destroyed ones that the grid still
  // lists.
  for (engine::GameObject* child : grid->gameObject()->Children()) {
    if (!child->IsDestroyed()) ++children;
  }
  // Scrolling needs more children than the threshold: with 6, six children stay fixed and seven
  // scroll. A negative threshold counts as 0, since a direct cast to size_t would make it huge.
  view->SetEnabled(ScrollViewEnable && children > static_cast<size_t>(ScrollviewThreshold < 0 ? 0 : ScrollviewThreshold));
}

}  // namespace qemo
