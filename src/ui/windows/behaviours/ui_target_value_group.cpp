/*
 * Coordinates a list of option toggles through their life on screen. OnEnable gives a radio group
 * a number no other enabled group holds, using the static _groups map, and passes it to the
 * toggles; Start restores the stored states; Update enforces the limit of a checkbox group. The
 * getters compute their results from the children on each call, so no selection is cached here.
 * Save and InitGroup must build their preference keys the same way, or stored choices are not
 * found again.
 */
#include "ui/windows/behaviours/ui_target_value_group.h"

#include <limits>

#include "core/patch_slot.h"
#include "engine/platform/preferences.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/box_collider.h"

#define PATCH_CLASS UITargetValueGroup

namespace qemo {

UITargetValueGroup::~UITargetValueGroup() = default;

namespace {

// Marks a key with nothing stored under it.
constexpr int32_t kNothingStored = std::numeric_limits<int32_t>::min();

// The children of these two types are independent switches: InitGroup restores each on its own and
// accepts that all of them are off.
bool IsBoolType(ValueType type) { return type == ValueType::BOOL || type == ValueType::BOOL_NEGATIVE; }

// The option is on and its own object is active.
bool Selected(UITargetValue* child) { return child && child->gameObject()->ActiveSelf() && child->Value(); }

// That value of each selected child, in order.
template <class T>
std::vector<T> SelectedValues(const std::vector<UITargetValue*>& children, T UITargetValue::*value) {
  // Unselected children leave no gap, so positions here are not child indexes: with IntValue 4, 8
  // and 16 and only the second option off, the result is {4, 16}.
  std::vector<T> values;
  for (UITargetValue* child : children) {
    if (Selected(child)) values.push_back(child->*value);
  }
  return values;
}

}  // namespace

void UITargetValueGroup::Bind(engine::ClassBinder<UITargetValueGroup>& c) {
  c.Field("TypeOfValue", &UITargetValueGroup::TypeOfValue)
      .Field("GroupIndex", &UITargetValueGroup::GroupIndex)
      .Field("Key", &UITargetValueGroup::Key)
      .Field("Children", &UITargetValueGroup::_children)
      .Field("SelectLimit", &UITargetValueGroup::SelectLimit)
      .Method("Save", &UITargetValueGroup::Save)
      .Method("InitGroup", &UITargetValueGroup::InitGroup)
      .Method("Check", &UITargetValueGroup::Check);
}

std::vector<UITargetValue*> UITargetValueGroup::Children() const {
  PATCHABLE(Children);
  std::vector<UITargetValue*> children;
  children.reserve(_children.size());
  // A gone option stays in the list as null, because a child's index is part of its preference key
  // and must not shift. Callers have to test each pointer.
  for (const TargetValueEntry& entry : _children) children.push_back(entry.target.Get());
  return children;
}

std::vector<int32_t> UITargetValueGroup::IntValue() const {
  PATCHABLE(IntValue);
  return SelectedValues(Children(), &UITargetValue::IntValue);
}

std::vector<float> UITargetValueGroup::FloatValue() const {
  PATCHABLE(FloatValue);
  return SelectedValues(Children(), &UITargetValue::FloatValue);
}

std::vector<std::string> UITargetValueGroup::StringValue() const {
  PATCHABLE(StringValue);
  return SelectedValues(Children(), &UITargetValue::StringValue);
}

bool UITargetValueGroup::Value() const {
  PATCHABLE(Value);
  if (_children.empty()) return false;
  UITargetValue* first = _children.front().target.Get();
  // A gone first option counts as off, so BOOL_NEGATIVE then gives true, whereas an empty group
  // gives false for every type. Unlike the other getters, this one ignores whether the option's
  // object is active.
  const bool on = first && first->Value();
  return TypeOfValue == ValueType::BOOL_NEGATIVE ? !on : on;
}

int UITargetValueGroup::NumberOfSelected() const {
  PATCHABLE(NumberOfSelected);
  int count = 0;
  for (UITargetValue* child : Children()) {
    if (Selected(child)) ++count;
  }
  return count;
}

void UITargetValueGroup::Save() {
  PATCHABLE_VOID(Save);
  const std::string suffix = Suffix(TypeOfValue);
  // Without a suffix there is no key of its own for the type, so nothing is written.
  if (suffix.empty()) return;
  const std::vector<UITargetValue*> children = Children();
  for (size_t i = 0; i < children.size(); ++i) {
    UITargetValue* child = children[i];
    // An option without a toggle is skipped rather than written as 0, which leaves its earlier
    // entry untouched.
    if (!child || !child->Toggle()) continue;
    // The toggle's raw state is stored, also for BOOL_NEGATIVE: an option that is on gives 1
    // although Value() then returns false. InitGroup reads it back in the same raw form.
    engine::Preferences::SetInt(Key + suffix + std::to_string(i), child->Value() ? 1 : 0);
    engine::Preferences::Save();
  }
}

void UITargetValueGroup::InitGroup() {
  PATCHABLE_VOID(InitGroup);
  const std::string suffix = Suffix(TypeOfValue);
  if (suffix.empty()) return;
  const std::vector<UITargetValue*> children = Children();
  for (size_t i = 0; i < children.size(); ++i) {
    UITargetValue* child = children[i];
    engine::Toggle* toggle = child ? child->Toggle() : nullptr;
    if (!toggle) continue;
    const std::string key = Key + suffix + std::to_string(i);
    // With nothing stored, a bool option falls back to its toggle's start state. The other types
    // use kNothingStored as the default instead, so that a stored 0 switches the option off while
    // a missing key leaves the toggle as it is.
    if (IsBoolType(TypeOfValue)) {
      child->SetValue(engine::Preferences::GetInt(key, toggle->StartsActive() ? 1 : 0) == 1);
    } else if (const int32_t stored = engine::Preferences::GetInt(key, kNothingStored); stored != kNothingStored) {
      child->SetValue(stored == 1);
    }
  }
  if (IsBoolType(TypeOfValue)) return;
  // A value group never shows with nothing selected.
  UITargetValue* first = nullptr;
  // The fallback prefers an option whose toggle starts on. If three options were all stored as 0
  // and only the second starts on, first is the first option, firstStartingOn the second, and the
  // second gets selected. If none starts on, the first option with a toggle is taken.
  UITargetValue* firstStartingOn = nullptr;
  for (UITargetValue* child : children) {
    engine::Toggle* toggle = child ? child->Toggle() : nullptr;
    if (!toggle) continue;
    // One option that is on settles it, and no fallback is needed.
    if (child->Value()) return;
    if (!first) first = child;
    if (!firstStartingOn && toggle->StartsActive()) firstStartingOn = child;
  }
  if (UITargetValue* pick = firstStartingOn ? firstStartingOn : first) pick->SetValue(true);
}

void UITargetValueGroup::Check() {
  PATCHABLE_VOID(Check);
  // With a limit of 1 or less the toggles share the group number given in Register, and no
  // collider is touched.
  if (_children.empty() || SelectLimit <= 1) return;
  const int selected = NumberOfSelected();
  // _off remembers the current side of the limit, so colliders change only when it is crossed.
  // With SelectLimit 2, the second selection locks the rest once; going back to one selection
  // unlocks them once.
  if (selected >= SelectLimit && !_off) {
    _off = true;
    // Only unselected options are locked. The selected ones must stay clickable, or the user could
    // never get below the limit again.
    SetColliders(false, true);
  } else if (selected < SelectLimit && _off) {
    _off = false;
    SetColliders(true, false);
  }
}

std::string UITargetValueGroup::Suffix(ValueType type) {
  PATCHABLE_STATIC(Suffix, type);
  // These strings are part of the stored keys, so changing one would leave the choices saved under
  // the old key unread.
  switch (type) {
    case ValueType::INT: return "__Int";
    case ValueType::FLOAT: return "__Float";
    case ValueType::STRING: return "__String";
    case ValueType::BOOL: return "__Bool";
    case ValueType::BOOL_NEGATIVE: return "__Bool_Negative";
  }
  return "";
}

std::map<int, UITargetValueGroup*> UITargetValueGroup::Groups() {
  PATCHABLE_STATIC(Groups);
  // The caller gets a copy of the map, so changing it does not affect the registry, but the groups
  // it points to are not owned by it.
  return _groups;
}

void UITargetValueGroup::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Register();
}

void UITargetValueGroup::Start() {
  PATCHABLE_VOID(Start);
  InitGroup();
}

void UITargetValueGroup::Update() {
  PATCHABLE_VOID(Update);
  Check();
}

void UITargetValueGroup::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Only its own entry: a group handed another's number must not free that number. Its
  // own is released even when its GroupIndex was changed since it registered.
  std::erase_if(_groups, [this](const auto& entry) { return entry.second == this; });
}

void UITargetValueGroup::Register() {
  PATCHABLE_VOID(Register);
  const std::vector<UITargetValue*> children = Children();
  // A lone option is put in toggle group 0 and takes no entry in _groups, whatever the limit is.
  if (children.size() == 1) {
    if (children.front() && children.front()->Toggle()) children.front()->Toggle()->SetGroup(0);
    return;
  }
  if (children.size() < 2 || SelectLimit > 1) return;
  // Numbers start at 1 and move up to the first free one: a GroupIndex of 0 becomes 3 when 1 and 2
  // are taken. The result stays in the field, so the next enable starts its search there.
  // OnDisable must have removed the group's own entry by then, or the group would step past its
  // own number.
  if (GroupIndex <= 0) GroupIndex = 1;
  while (_groups.contains(GroupIndex)) ++GroupIndex;
  _groups[GroupIndex] = this;
  for (UITargetValue* child : children) {
    if (engine::Toggle* toggle = child ? child->Toggle() : nullptr) toggle->SetGroup(GroupIndex);
  }
}

void UITargetValueGroup::SetColliders(bool enabled, bool offOnly) {
  PATCHABLE_VOID(SetColliders, enabled, offOnly);
  for (UITargetValue* child : Children()) {
    // With offOnly set, an option that is on keeps its collider as it was, even if its object is
    // inactive.
    if (!child || (offOnly && child->Value())) continue;
    if (auto* collider = child->gameObject()->GetComponent<engine::BoxCollider>()) collider->SetEnabled(enabled);
  }
}

}  // namespace qemo
