/*
 * Shows or hides objects according to how a bound value compares with a constant from scene data.
 * On a refresh each binding hands ReadValue() and HasData() to Outcome, which answers false for
 * absent data and otherwise asks VisibleCompare::Evaluate, turning a thrown conversion error into
 * no answer. Only a definite answer reaches SetVisible, so an empty one leaves the target in its
 * last state. VisibleDataBinding applies the answer in the way visibleType selects, while
 * ChildActiveDataBinding scales the first child of its object.
 */
#include "ui/binding/tree/visible_data_binding.h"

#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

namespace qemo {

namespace {

// The comparison's fields in scene data, under their own names.
template <class T>
void BindCompare(engine::ClassBinder<T>& c) {
  // These values sit in the nested compare member, so each goes through a getter and setter pair
  // instead of a member pointer. The two enums are read out as their int32_t numbers, so
  // renumbering an enumerator changes what existing scene data means.
  c.Field(
       "ValueType", [](const T& b) { return static_cast<int32_t>(b.compare.ValueType); },
       [](T& b, const JsonValue& v) { b.compare.ValueType = engine::FromJson<DataValueType>(v); })
      .Field(
          "Compare", [](const T& b) { return static_cast<int32_t>(b.compare.Compare); },
          [](T& b, const JsonValue& v) { b.compare.Compare = engine::FromJson<CompareType>(v); })
      .Field(
          "CompareValueInt", [](const T& b) { return b.compare.CompareValueInt; },
          [](T& b, const JsonValue& v) { b.compare.CompareValueInt = engine::FromJson<int32_t>(v); })
      .Field(
          "CompareValueLong", [](const T& b) { return b.compare.CompareValueLong; },
          [](T& b, const JsonValue& v) { b.compare.CompareValueLong = engine::FromJson<int64_t>(v); })
      .Field(
          "CompareValueString", [](const T& b) { return b.compare.CompareValueString; },
          [](T& b, const JsonValue& v) { b.compare.CompareValueString = engine::FromJson<std::string>(v); })
      .Field(
          "CompareValueFloat", [](const T& b) { return b.compare.CompareValueFloat; },
          [](T& b, const JsonValue& v) { b.compare.CompareValueFloat = engine::FromJson<float>(v); })
      .Field(
          "CompareValueBool", [](const T& b) { return b.compare.CompareValueBool; },
          [](T& b, const JsonValue& v) { b.compare.CompareValueBool = engine::FromJson<bool>(v); })
      .Field(
          "CompareValueVector2", [](const T& b) { return engine::ToJson(b.compare.CompareValueVector2); },
          [](T& b, const JsonValue& v) { b.compare.CompareValueVector2 = engine::FromJson<engine::Vector2>(v); });
}

// Showing sets 1 on every axis, not the scale the object had before it was hidden. The active flag
// is not touched.
void Scale(engine::GameObject* target, bool show) {
  const float s = show ? 1.0f : 0.0f;
  target->SetLocalScale({s, s, s});
}

// The outcome of a binding's comparison, or nothing; a refused value is logged.
std::optional<bool> Outcome(BaseDataBinding& binding, const VisibleCompare& compare, const JsonValue& value,
                            bool hasData) {
  // Absent data is a definite "hide" and skips the comparison, so even NotEqual does not show the
  // target for a null value.
  if (!hasData || value.IsNull()) return false;
  try {
    return compare.Evaluate(value);
  } catch (const std::exception& e) {
    engine::Log::Error(binding.Describe() + ": " + e.what());
    // Not the same as false: the callers skip SetVisible, and the target keeps the state it has.
    return std::nullopt;
  }
}

}  // namespace

#define PATCH_CLASS VisibleCompare

std::optional<bool> VisibleCompare::Evaluate(const JsonValue& value) const {
  PATCHABLE(Evaluate, value);
  // Bounds for Between and NotBetween, x the lower and y the upper. Nothing reorders them, so with
  // x above y no value counts as between.
  const float x = CompareValueVector2.x, y = CompareValueVector2.y;
  switch (ValueType) {
    case DataValueType::Bool: {
      const bool b = DataValue::ToBool(value);
      // Every comparison other than Equal acts as NotEqual here, so a Bool gets an answer whatever
      // Compare holds.
      return Compare == CompareType::Equal ? b == CompareValueBool : b != CompareValueBool;
    }
    case DataValueType::Float: {
      const float f = DataValue::ToFloat(value);
      switch (Compare) {
        case CompareType::Equal: return f == CompareValueFloat;
        case CompareType::NotEqual: return f != CompareValueFloat;
        case CompareType::Large: return f > CompareValueFloat;
        case CompareType::Less: return f < CompareValueFloat;
        // Both range tests are strict, so a value on a bound satisfies neither. With x = 1 and y =
        // 5, 3 is between, 6 is not between, and 1 and 5 fail both tests.
        case CompareType::Between: return x < f && f < y;
        case CompareType::NotBetween: return f < x || f > y;
        // Contains ends up here, since it is defined for text only; the target then stays as it
        // is.
        default: return std::nullopt;
      }
    }
    case DataValueType::Int: {
      const int32_t i = DataValue::ToInt32(value);
      // The bounds are floats, so the range tests use this copy while the other tests stay on the
      // exact integer. Above 2^24 neighbouring integers can share a float: 16777217 becomes
      // 16777216.
      const float f = static_cast<float>(i);
      switch (Compare) {
        case CompareType::Equal: return i == CompareValueInt;
        case CompareType::NotEqual: return i != CompareValueInt;
        case CompareType::Large: return i > CompareValueInt;
        case CompareType::Less: return i < CompareValueInt;
        case CompareType::Between: return x < f && f < y;
        case CompareType::NotBetween: return f < x || f > y;
        default: return std::nullopt;
      }
    }
    case DataValueType::Long: {
      const int64_t l = DataValue::ToInt64(value);
      // A double holds integers exactly up to 2^53, so the range tests keep far more of a long
      // than a float would. The bounds themselves still have only float precision.
      const double d = static_cast<double>(l);
      switch (Compare) {
        case CompareType::Equal: return l == CompareValueLong;
        case CompareType::NotEqual: return l != CompareValueLong;
        case CompareType::Large: return l > CompareValueLong;
        case CompareType::Less: return l < CompareValueLong;
        case CompareType::Between: return static_cast<double>(x) < d && d < static_cast<double>(y);
        case CompareType::NotBetween: return d < static_cast<double>(x) || d > static_cast<double>(y);
        default: return std::nullopt;
      }
    }
    case DataValueType::String: {
      const std::string s = DataValue::ToText(value);
      if (Compare == CompareType::Equal) return s == CompareValueString;
      // The bound value is the text searched and the constant is the part looked for, case
      // included: "gold_bar" contains "gold", but not the other way round.
      if (Compare == CompareType::Contains) return s.find(CompareValueString) != std::string::npos;
      // NotEqual and every comparison not handled above end here.
      return s != CompareValueString;
    }
  }
  // Reached when ValueType matches none of the cases above; the target is then left alone.
  return std::nullopt;
}

// Keep these lists in step with the branches of Evaluate, which does not consult them: a
// comparison set outside the offered list still runs through its fallbacks.
std::vector<CompareType> VisibleCompare::GetCompare() const {
  PATCHABLE(GetCompare);
  switch (ValueType) {
    case DataValueType::Bool: return {CompareType::Equal, CompareType::NotEqual};
    case DataValueType::String: return {CompareType::Equal, CompareType::NotEqual, CompareType::Contains};
    default:
      return {CompareType::Equal, CompareType::NotEqual, CompareType::Large,
              CompareType::Less,  CompareType::Between,  CompareType::NotBetween};
  }
}

#undef PATCH_CLASS
#define PATCH_CLASS VisibleDataBinding

ENGINE_CLASS(VisibleDataBinding, BaseDataBinding, "Qemo.VisibleDataBinding");

VisibleDataBinding::~VisibleDataBinding() = default;

void VisibleDataBinding::Bind(engine::ClassBinder<VisibleDataBinding>& c) {
  BindCompare(c);
  c.Field(
       "VisibleType", [](const VisibleDataBinding& b) { return static_cast<int32_t>(b.visibleType); },
       [](VisibleDataBinding& b, const JsonValue& v) { b.visibleType = engine::FromJson<VisibleType>(v); })
      .Field("BehaviourType", &VisibleDataBinding::BehaviourType);
}

void VisibleDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  // Both arguments are evaluated before Outcome looks at hasData, so ReadValue() also runs when
  // there is no data.
  const std::optional<bool> show = Outcome(*this, compare, ReadValue(), HasData());
  if (show) SetVisible(gameObject(), *show);
}

void VisibleDataBinding::SetVisible(engine::GameObject* target, bool show) {
  PATCHABLE_VOID(SetVisible/2, target, show);
  switch (visibleType) {
    case VisibleType::LocalScale:
      Scale(target, show);
      break;
    case VisibleType::ObjectActive:
      // RefreshData passes the binding's own object, so hiding deactivates the object that carries
      // this binding. A later refresh has to reach it while inactive to show it again.
      target->SetActive(show);
      break;
    case VisibleType::ChildrenActive:
      // Switches the direct children only and leaves the target itself active.
      for (engine::GameObject* child : target->Children()) child->SetActive(show);
      break;
    case VisibleType::BehaviourEnable:
      // Searches the binding's own object, not target, and stops at the first component whose full
      // or short class name equals BehaviourType, so of two components of one type only the first
      // is switched. The binding skips itself, which keeps it from being disabled by its own
      // outcome.
      for (engine::Component* component : gameObject()->Components()) {
        const engine::ClassInfo* info = engine::ClassRegistry::Of(*component);
        if (info && component != this && (info->Name() == BehaviourType || info->ShortName() == BehaviourType)) {
          component->SetEnabled(show);
          break;
        }
      }
      break;
  }
}

// Returns full class names, one of the two forms SetVisible accepts in BehaviourType. Components
// without class info are left out, as SetVisible could not match them either.
std::vector<std::string> VisibleDataBinding::GetComponentsName() const {
  PATCHABLE(GetComponentsName);
  std::vector<std::string> names;
  for (engine::Component* component : gameObject()->Components()) {
    const engine::ClassInfo* info = engine::ClassRegistry::Of(*component);
    if (info && component != this) names.push_back(info->Name());
  }
  return names;
}

#undef PATCH_CLASS
#define PATCH_CLASS ChildActiveDataBinding

ENGINE_CLASS(ChildActiveDataBinding, BaseDataBinding, "Qemo.ChildActiveDataBinding");

ChildActiveDataBinding::~ChildActiveDataBinding() = default;

void ChildActiveDataBinding::Bind(engine::ClassBinder<ChildActiveDataBinding>& c) { BindCompare(c); }

void ChildActiveDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  engine::GameObject* child = gameObject()->Child(0);
  // Leaves before the value is evaluated, so without a child a refused value is not logged either.
  if (!child) return;
  const std::optional<bool> show = Outcome(*this, compare, ReadValue(), HasData());
  if (show) SetVisible(child, *show);
}

void ChildActiveDataBinding::SetVisible(engine::GameObject* target, bool show) {
  PATCHABLE_VOID(SetVisible/2, target, show);
  Scale(target, show);
}

}  // namespace qemo
