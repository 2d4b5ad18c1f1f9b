/*
 * Spreads the JSON array at the binding's key over a pool of item objects. RefreshData reads the
 * array, sorts it if asked, hands element i to the item in slot i of DataItems, copying the
 * template when the pool is too short, and switches off the slots past the end. Each item then
 * broadcasts a refresh to the bindings below it, which read their own values through the item's
 * index.
 */
#include "ui/binding/tree/array_data_binding.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/widgets/grid.h"
#include "ui/binding/tree/data_sort.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

#define PATCH_CLASS ArrayDataBinding

ENGINE_CLASS(ArrayDataBinding, BaseDataBinding, "Qemo.ArrayDataBinding");

ArrayDataBinding::~ArrayDataBinding() = default;

void ArrayDataBinding::Bind(engine::ClassBinder<ArrayDataBinding>& c) {
  c.Field("Template", &ArrayDataBinding::Template)
      .Field("Sort", &ArrayDataBinding::Sort)
      .Field("SortKey", &ArrayDataBinding::SortKey)
      .Field("SortType", &ArrayDataBinding::SortType)
      .Field("DESC", &ArrayDataBinding::DESC);
}

void ArrayDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  const JsonValue value = ReadValue();
  JsonArrayPtr array = value.Array();
  CurData = array ? JsonValue(array) : JsonValue();
  size_t count = 0;
  if (array && !array->empty()) {
    // An empty SortKey leaves the array in its own order even with Sort set.
    if (Sort && !SortKey.empty()) {
      try {
        DataSort::SortArray(*array, SortKey, SortType, DESC);
      } catch (const std::invalid_argument& e) {
        engine::Log::Error(Describe() + ": " + e.what());
        // SortArray throws before it moves an element, so array and items stay as they were,
        // though CurData already holds the new array.
        return;
      }
    }
    count = array->size();
    const int32_t length = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) {
      ArrayItemDataBinding* item = i < DataItems.size() ? DataItems[i].Get() : nullptr;
      if (i < DataItems.size()) {
        // A slot whose item is gone is passed over, not erased, so the later slots keep matching
        // their element's index.
        if (!item) continue;
        // Activated before SetData, whose broadcast reaches active descendants.
        item->gameObject()->SetActive(true);
      } else {
        ArrayItemDataBinding* prototype = Template.Get();
        if (!prototype) continue;
        engine::GameObject* copy = engine::Instantiate(*prototype->gameObject(), gameObject());
        item = copy ? copy->GetComponent<ArrayItemDataBinding>() : nullptr;
        if (!item) continue;
        copy->SetActive(true);
        DataItems.emplace_back(item);
      }
      item->SetData(static_cast<int32_t>(i), (*array)[i], length);
    }
  }
  // With 3 elements after 5, slots 3 and 4 are switched off. A null or empty array leaves count at
  // 0 and switches off the whole pool.
  for (size_t i = count; i < DataItems.size(); ++i) {
    if (ArrayItemDataBinding* item = DataItems[i].Get()) item->gameObject()->SetActive(false);
  }
  if (auto* grid = gameObject()->GetComponent<engine::Grid>()) grid->SetRepositionNow();
}

}  // namespace qemo
