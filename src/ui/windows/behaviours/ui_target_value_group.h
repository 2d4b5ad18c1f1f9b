// A group of option toggles: a radio group (SelectLimit 1 or less) or a checkbox group
// allowing up to SelectLimit selections. It restores the last choice from the
// preferences before its first frame, writes it back on Save and gives the values of
// the selected options.
//
// Preference keys: Key + the type's suffix + the child's index, e.g. "maxRound__Int0";
// each holds 1 (on) or 0 (off).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/reference_entry.h"
#include "ui/windows/behaviours/ui_target_value.h"

namespace qemo {

enum class ValueType : int32_t { INT = 0, FLOAT = 1, STRING = 2, BOOL = 3, BOOL_NEGATIVE = 4 };

// One of a group's children, set in scene data as
//   {"target": {"$ref": "Option:Qemo.UITargetValue"}}.
using TargetValueEntry = engine::ReferenceEntry<UITargetValue>;

class UITargetValueGroup : public engine::Component {
 public:
  ~UITargetValueGroup() override;
  static void Bind(engine::ClassBinder<UITargetValueGroup>& c);

  // The options in order (set in scene data); an entry whose option is gone reads as null.
  std::vector<UITargetValue*> Children() const;

  // The values of the children that are on and whose own object is active, in order.
  std::vector<int32_t> IntValue() const;
  std::vector<float> FloatValue() const;
  std::vector<std::string> StringValue() const;
  // The first child's state, inverted for BOOL_NEGATIVE; false without children.
  bool Value() const;
  // Children whose own object is active and that are on.
  int NumberOfSelected() const;
  // Writes every child's state to the preferences.
  void Save();
  // Restores the stored choice; run before the first frame.
  void InitGroup();
  // Locks the unselected options while the limit is reached; run every frame.
  void Check();
  // True while the limit is reached and the unselected options are locked.
  bool Off() const { return _off; }

  // "__Int", "__Float", ...; empty for a value outside the enumeration.
  static std::string Suffix(ValueType type);
  // The enabled radio groups by number.
  static std::map<int, UITargetValueGroup*> Groups();

  ValueType TypeOfValue = ValueType::INT;
  int32_t GroupIndex = 0;
  std::string Key;
  int32_t SelectLimit = 1;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void Register();
  void SetColliders(bool enabled, bool offOnly);

  std::vector<TargetValueEntry> _children;
  bool _off = false;
  // The enabled radio groups by number, shared by every group for the whole run.
  static inline std::map<int, UITargetValueGroup*> _groups;
};

}  // namespace qemo
