/*
 * Binds several toggles to one value through two cooperating components. Each item listens to its
 * own toggle and reports a change to the group found above it. The group then collects the state
 * of all its Items, writes the result at its key and submits it. In the other direction the
 * group's RefreshData compares the value's text with each item's Value and sets the toggles, which
 * makes the items report back while the refresh is still running.
 */
#include "ui/binding/tree/ui_toggle_group_data_binding.h"

#include <stdexcept>

#include "core/decimal.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/change_submit.h"
#include "ui/binding/tree/data_source.h"

namespace qemo::engine {

// A plain conversion has no scene to look a reference up in, so it accepts just an absent or null
// target and returns an empty entry; any other target raises a mismatch.
ToggleItemEntry JsonConvert<ToggleItemEntry>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"target\": reference}");
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  return {};
}

JsonValue JsonConvert<ToggleItemEntry>::To(const ToggleItemEntry& entry) {
  auto object = MakeObject();
  object->Set("target", entry.target ? JsonValue(entry.target->Describe()) : JsonValue());
  return JsonValue(object);
}

}  // namespace qemo::engine

namespace qemo {

#define PATCH_CLASS UIToggleItemDataBinding

ENGINE_CLASS(UIToggleItemDataBinding, engine::Component, "Qemo.UIToggleItemDataBinding");

UIToggleItemDataBinding::~UIToggleItemDataBinding() = default;

void UIToggleItemDataBinding::Bind(engine::ClassBinder<UIToggleItemDataBinding>& c) {
  c.Field("Value", &UIToggleItemDataBinding::Value).Method("OnValueChange", &UIToggleItemDataBinding::OnValueChange);
}

void UIToggleItemDataBinding::Awake() {
  PATCHABLE_VOID(Awake);
  toggle = gameObject()->GetComponent<engine::Toggle>();
  group = gameObject()->GetComponentInParent<UIToggleGroupDataBinding>();
  // The callback is passed by name, the same one that Bind registers; OnDestroy has to remove it
  // with the same pair of target and name.
  if (engine::Toggle* t = toggle.Get()) t->AddOnChange(this, "OnValueChange");
}

void UIToggleItemDataBinding::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  if (engine::Toggle* t = toggle.Get()) t->RemoveOnChange(this, "OnValueChange");
}

void UIToggleItemDataBinding::OnValueChange() {
  PATCHABLE_VOID(OnValueChange);
  if (UIToggleGroupDataBinding* g = group.Get()) g->OnValueChanged();
}

#undef PATCH_CLASS
#define PATCH_CLASS UIToggleGroupDataBinding

ENGINE_CLASS(UIToggleGroupDataBinding, BaseDataBinding, "Qemo.UIToggleGroupDataBinding");

UIToggleGroupDataBinding::~UIToggleGroupDataBinding() = default;

void UIToggleGroupDataBinding::Bind(engine::ClassBinder<UIToggleGroupDataBinding>& c) {
  c.Field("Items", &UIToggleGroupDataBinding::Items)
      .Field("Multiple", &UIToggleGroupDataBinding::Multiple)
      .Field("ValueType", &UIToggleGroupDataBinding::ValueType)
      .Field("UpdateSourceData", &UIToggleGroupDataBinding::UpdateSourceData)
      .Field("OnChangeDataSubmit", &UIToggleGroupDataBinding::OnChangeDataSubmit)
      .Field("SubmitTarget", &UIToggleGroupDataBinding::SubmitTarget);
}

void UIToggleGroupDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  const JsonValue value = ReadValue();
  // Null leaves the toggles alone. UpdateData writes null when no item is on, so the refresh that
  // follows such a write ends here.
  if (value.IsNull()) return;
  std::vector<std::string> chosen;
  if (Multiple) {
    const JsonArray* array = value.ArrayRaw();
    if (!array) {
      engine::Log::Error("data error : not a jsonArray, Key:" + FinalKey());
      return;
    }
    for (const JsonValue& element : *array) chosen.push_back(DataValue::ToText(element));
  } else {
    chosen.push_back(DataValue::ToText(value));
  }
  // A copy: setting a toggle writes back, which refreshes this group again.
  const std::vector<ToggleItemEntry> items = Items;
  for (const ToggleItemEntry& entry : items) {
    UIToggleItemDataBinding* item = entry.target.Get();
    engine::Toggle* t = item ? item->Toggle() : nullptr;
    if (!t) continue;
    // The texts in chosen are fixed before the loop, so write-backs in between do not move the
    // goal. Going from "1" to "2" with Int, switching item "1" off can write null first; switching
    // item "2" on then writes 2.
    const bool on = std::find(chosen.begin(), chosen.end(), item->Value) != chosen.end();
    if (on != t->Value()) t->Set(on, true);
  }
}

void UIToggleGroupDataBinding::OnValueChanged() {
  PATCHABLE_VOID(OnValueChanged);
  // A failed parse also stops the submit, so the behaviour is not told of a change that was not
  // stored. With UpdateSourceData off the submit still runs.
  if (UpdateSourceData && !UpdateData()) return;
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

namespace {

// An item's text as the group's type; nothing for Bool. Raises std::invalid_argument.
std::optional<JsonValue> Typed(const std::string& text, DataValueType type) {
  switch (type) {
    case DataValueType::Int: return JsonValue(DataValue::ToInt32(JsonValue(text)));
    case DataValueType::Long: return JsonValue(DataValue::ToInt64(JsonValue(text)));
    case DataValueType::Float: return JsonValue(DataValue::ToFloat(JsonValue(text)));
    case DataValueType::String: return JsonValue(text);
    case DataValueType::Bool: break;
  }
  return std::nullopt;
}

}  // namespace

bool UIToggleGroupDataBinding::UpdateData() {
  PATCHABLE(UpdateData);
  DataSource* source = Source();
  JsonValue value;
  try {
    if (Multiple) {
      auto array = MakeArray();
      for (const ToggleItemEntry& entry : Items) {
        UIToggleItemDataBinding* item = entry.target.Get();
        if (!item || !item->Toggle() || !item->Toggle()->Value()) continue;
        if (auto typed = Typed(item->Value, ValueType)) array->push_back(std::move(*typed));
      }
      // An empty selection is stored as null, not as an empty array. With Bool, Typed yields
      // nothing for any item, so the result is null even with toggles on.
      if (!array->empty()) value = JsonValue(array);
    } else {
      const UIToggleItemDataBinding* last = nullptr;
      for (const ToggleItemEntry& entry : Items) {
        const UIToggleItemDataBinding* item = entry.target.Get();
        // When several are on at once, the last in the order of Items wins: with the first and
        // third on, the third's Value is written.
        if (item && item->Toggle() && item->Toggle()->Value()) last = item;
      }
      if (last) {
        auto typed = Typed(last->Value, ValueType);
        // Bool has no typed form of the item's text, so the data stays untouched, yet true lets
        // the submit go ahead.
        if (!typed) return true;
        value = std::move(*typed);
      }
    }
  } catch (const std::invalid_argument& e) {
    engine::Log::Error(Describe() + ": " + e.what());
    return false;
  }
  // Reached only after every conversion succeeded, so a bad item never leaves a partial selection
  // in the data. A missing source also counts as success.
  if (source) source->UpdateData(FinalKey(), std::move(value));
  return true;
}

}  // namespace qemo
