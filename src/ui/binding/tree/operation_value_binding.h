// A value made from two operands by one of the operators "+", "-", "x", "÷", "%": "+"
// joins their text forms; the others compute in valueType (Float as 32-bit floats, Int as
// 32-bit integers wrapping on overflow; other types give null). An operand is the text
// ArgN when InputArgN is set, else the value at KeyN (null when it finds nothing).
#pragma once

#include <string>

#include "core/json.h"
#include "ui/binding/tree/data_value.h"
#include "ui/binding/tree/value_data_binding.h"

namespace qemo {

class OperationValueBinding : public ValueDataBinding {
 public:
  static constexpr const char* operatorStrs[] = {"+", "-", "x", "\xC3\xB7", "%"};

  ~OperationValueBinding() override;
  static void Bind(engine::ClassBinder<OperationValueBinding>& c);

  // An operand the conversions refuse (or an integer division by zero, or the smallest
  // integer divided by -1) is logged and keeps Value.
  void RefreshData() override;
  // Raises std::invalid_argument for operands the operation cannot take.
  JsonValue DoOperation(const JsonValue& p1, const JsonValue& p2) const;
  void ChangeKey1();
  void ChangeKey2();

  bool InputArg1 = false;
  std::string Key1;
  std::string Arg1;
  DataValueType valueType = DataValueType::Bool;
  std::string Operator;
  bool InputArg2 = false;
  std::string Arg2;
  std::string Key2;
  std::string mSelectKey1 = "None";
  std::string mSelectKey2 = "None";

 private:
  JsonValue Operand(bool input, const std::string& arg, const std::string& key);
};

}  // namespace qemo
