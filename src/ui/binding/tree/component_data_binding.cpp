/*
 * Writes values from the binding tree into members of other components, found by name through the
 * class registry. ComponentDataBinding handles a single key and hides its object when there is no
 * value; ComponentFormatDataBinding fills one format text from several keys and leaves the object
 * alone. Both refresh when their source changes and pass the result to PropertyReference::Set,
 * which picks the form the member accepts.
 */
#include "ui/binding/tree/component_data_binding.h"

#include <exception>
#include <stdexcept>

#include "core/composite_format.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/data_value.h"
#include "ui/binding/tree/value_data_binding.h"

namespace qemo {

#define PATCH_CLASS PropertyReference

void PropertyReference::Set(engine::Component* target, const std::string& member, const JsonValue& value,
                            const engine::Object* owner) {
  PATCHABLE_STATIC_VOID(Set, target, member, value, owner);
  auto who = [owner] { return owner ? owner->Describe() : std::string("a binding"); };
  if (!target) {
    engine::Log::Error(who() + ": no target component for \"" + member + "\"");
    return;
  }
  const engine::ClassInfo* info = engine::ClassRegistry::Of(*target);
  const engine::FieldInfo* field = info ? info->FindField(member) : nullptr;
  // A member that can be read but not set is reported like an unknown one.
  if (!field || !field->set) {
    engine::Log::Error(who() + ": " + target->Describe() + " has no member \"" + member + "\"");
    return;
  }
  // A text member takes the text form at once; another member the value as it is, else
  // its text form.
  const bool textMember = field->get && field->get(*target).IsString();
  // The member's current value tells its type: a number 5 goes to a text member as "5". A member
  // without a getter is not recognised here and gets the plain value first.
  if (textMember && !value.IsString()) {
    field->set(*target, JsonValue(DataValue::ToText(value)));
    return;
  }
  try {
    field->set(*target, value);
    return;
  } catch (const std::invalid_argument&) {
    // A text has no other form to try, so the attempt ends here; other values go on to the second
    // try below.
    if (value.IsString()) {
      engine::Log::Error(who() + ": \"" + member + "\" of " + target->Describe() + " does not take a text");
      return;
    }
  }
  // Reached only by a value that is not a text and that the member refused. Exceptions other than
  // std::invalid_argument leave this method and are caught by the RefreshData methods.
  try {
    field->set(*target, JsonValue(DataValue::ToText(value)));
  } catch (const std::invalid_argument& e) {
    engine::Log::Error(who() + ": \"" + member + "\" of " + target->Describe() + " does not take " +
                       WriteJson(value) + ": " + e.what());
  }
}

#undef PATCH_CLASS
#define PATCH_CLASS ComponentDataBinding

ENGINE_CLASS(ComponentDataBinding, BaseDataBinding, "Qemo.ComponentDataBinding");

ComponentDataBinding::~ComponentDataBinding() = default;

void ComponentDataBinding::Bind(engine::ClassBinder<ComponentDataBinding>& c) {
  c.Field("target", &ComponentDataBinding::target)
      .Field("targetMember", &ComponentDataBinding::targetMember)
      .Field("Format", &ComponentDataBinding::Format)
      .Field("FormatStr", &ComponentDataBinding::FormatStr)
      .Field("DoubleToDateTime", &ComponentDataBinding::DoubleToDateTime);
}

void ComponentDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  if (!HasData()) {
    // Returns before CurData is written, so it keeps the value of the last refresh that had data.
    SetVisible(false);
    return;
  }
  CurData = ReadValue();
  if (CurData.IsNull()) {
    SetVisible(false);
    return;
  }
  // Undoes the zero scale of an earlier refresh without a value, and is done even if the write
  // below fails.
  SetVisible(true);
  try {
    // With Format set but FormatStr empty, the value is written unformatted instead of as an empty
    // text.
    if (!Format || FormatStr.empty()) {
      PropertyReference::Set(target.Get(), targetMember, CurData, this);
    } else if (DoubleToDateTime) {
      const DateTime date = DateTimeValueBinding::ReadTimestamp(CurData);
      PropertyReference::Set(target.Get(), targetMember, JsonValue(CompositeFormat::Format(FormatStr, {date})),
                             this);
    } else {
      // The value is the only argument, so "Lv {0}" with 5 writes "Lv 5".
      PropertyReference::Set(target.Get(), targetMember, JsonValue(CompositeFormat::Format(FormatStr, {CurData})),
                             this);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + ": " + e.what());
  }
}

#undef PATCH_CLASS
#define PATCH_CLASS ComponentFormatDataBinding

ENGINE_CLASS(ComponentFormatDataBinding, engine::Component, "Qemo.ComponentFormatDataBinding");

ComponentFormatDataBinding::~ComponentFormatDataBinding() = default;

void ComponentFormatDataBinding::Bind(engine::ClassBinder<ComponentFormatDataBinding>& c) {
  c.Field("DataSource", &ComponentFormatDataBinding::dataSource)
      .Field("Keys", &ComponentFormatDataBinding::Keys)
      .Field("target", &ComponentFormatDataBinding::target)
      .Field("targetMember", &ComponentFormatDataBinding::targetMember)
      .Field("FormatStr", &ComponentFormatDataBinding::FormatStr)
      .Field("mSelectKey", &ComponentFormatDataBinding::mSelectKey)
      .Method("RefreshData", &ComponentFormatDataBinding::RefreshData);
}

void ComponentFormatDataBinding::Awake() {
  PATCHABLE_VOID(Awake);
  if (setUp) return;
  setUp = true;
  // The object's own handler is subscribed with this as owner, the same owner that OnDestroy uses
  // to unsubscribe.
  DataSource::Subscribe(this, dataSource, [this] { Source_OnDataChanged(); });
}

void ComponentFormatDataBinding::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  DataSource::Unsubscribe(this, dataSource);
}

void ComponentFormatDataBinding::Source_OnDataChanged() {
  PATCHABLE_VOID(Source_OnDataChanged);
  RefreshData();
}

std::string ComponentFormatDataBinding::GetFinalKey(const std::string& key) {
  PATCHABLE(GetFinalKey, key);
  if (key.find(BindingKeys::ITEM) == std::string::npos) return key;
  // Starts at the own object, unlike BaseDataBinding::ParentItem, because this class has no
  // separate handle for an item beside it. The result is kept for later keys.
  if (!parentItem) parentItem = BindingKeys::FindItemFrom(gameObject());
  return BindingKeys::Resolve(key, parentItem.Get());
}

void ComponentFormatDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  DataSource* source = dataSource.Get();
  if (!source || !source->Data) return;
  std::vector<FormatArg> args;
  args.reserve(Keys.size());
  // The order of Keys fixes the placeholders: the first key fills "{0}", the second "{1}". A key
  // without a value still takes its place, so the numbers do not shift.
  for (const std::string& key : Keys) args.emplace_back(source->Get(GetFinalKey(key)));
  if (FormatStr.empty()) return;
  std::string format;
  format.reserve(FormatStr.size());
  for (size_t i = 0; i < FormatStr.size(); ++i) {
    // Scene text spells a line break as two characters. The four characters a, \, n, b become
    // three, with a real line break in the middle; a backslash before another character, or at the
    // end, is kept.
    if (FormatStr[i] == '\\' && i + 1 < FormatStr.size() && FormatStr[i + 1] == 'n') {
      format += '\n';
      ++i;
    } else {
      format += FormatStr[i];
    }
  }
  try {
    PropertyReference::Set(target.Get(), targetMember, JsonValue(CompositeFormat::Format(format, args)), this);
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + ": " + e.what());
  }
}

std::vector<std::string> ComponentFormatDataBinding::GetKeys() {
  PATCHABLE(GetKeys);
  list = BindingKeys::SampleKeys(gameObject()->Parent(), JsonKeyType::ObjectOnly);
  return list;
}

// Fills entries but does not add any: with no empty entry left in Keys, the pick is dropped.
void ComponentFormatDataBinding::ChangeKey() {
  PATCHABLE_VOID(ChangeKey);
  if (mSelectKey == BindingKeys::NONE) return;
  for (std::string& key : Keys) {
    if (key.empty()) {
      key = mSelectKey;
      return;
    }
  }
}

void ComponentFormatDataBinding::ClearKeys() {
  PATCHABLE_VOID(ClearKeys);
  // Empties the texts but keeps the number of entries, which ChangeKey needs as slots to fill.
  for (std::string& key : Keys) key.clear();
}

}  // namespace qemo
