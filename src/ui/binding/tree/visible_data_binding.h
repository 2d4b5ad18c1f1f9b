// Visibility bindings: the value at FinalKey compared with a constant of scene data shows
// or hides part of a window. Missing or null values (or no data) hide; a value the
// comparison cannot read is logged and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/math/vector2.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

enum class CompareType : int32_t { Equal = 0, NotEqual = 1, Large = 2, Less = 3, Contains = 4, Between = 5, NotBetween = 6 };
enum class VisibleType : int32_t { LocalScale = 0, ObjectActive = 1, ChildrenActive = 2, BehaviourEnable = 3 };

// The comparison both bindings make.
struct VisibleCompare {
  DataValueType ValueType = DataValueType::Bool;
  CompareType Compare = CompareType::Equal;
  int32_t CompareValueInt = 0;
  int64_t CompareValueLong = 0;
  std::string CompareValueString;
  float CompareValueFloat = 0;
  bool CompareValueBool = true;
  engine::Vector2 CompareValueVector2;

  // Shown or hidden; nothing when the comparison leaves the target as it is. Raises
  // std::invalid_argument for a value the conversion refuses.
  std::optional<bool> Evaluate(const JsonValue& value) const;
  // Design time: the comparisons offered for ValueType.
  std::vector<CompareType> GetCompare() const;
};

class VisibleDataBinding : public BaseDataBinding {
 public:
  ~VisibleDataBinding() override;
  static void Bind(engine::ClassBinder<VisibleDataBinding>& c);

  void RefreshData() override;
  // Applies an outcome by VisibleType to the target (the own object).
  void SetVisible(engine::GameObject* target, bool show);
  using BaseDataBinding::SetVisible;
  // Design time: the type names of the other behaviours on the object.
  std::vector<std::string> GetComponentsName() const;

  VisibleCompare compare;
  VisibleType visibleType = VisibleType::LocalScale;
  std::string BehaviourType;
};

// The same comparison applied to the scale of the first child (nothing without children).
class ChildActiveDataBinding : public BaseDataBinding {
 public:
  ~ChildActiveDataBinding() override;
  static void Bind(engine::ClassBinder<ChildActiveDataBinding>& c);

  void RefreshData() override;
  void SetVisible(engine::GameObject* target, bool show);
  using BaseDataBinding::SetVisible;

  VisibleCompare compare;
};

}  // namespace qemo
