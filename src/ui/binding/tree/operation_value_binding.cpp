/*
 * Computes a binding's Value from two operands and an operator picked by its text. RefreshData
 * fetches both operands, either as fixed text or from the data source, and hands them to
 * DoOperation, which converts them through DataValue and computes. Conversion and division errors
 * travel as exceptions back to RefreshData, which logs them. The ChangeKey methods copy a selected
 * key into the key used for the lookup.
 */
#include "ui/binding/tree/operation_value_binding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/base_data_binding.h"

#define PATCH_CLASS OperationValueBinding

namespace qemo {

ENGINE_CLASS(OperationValueBinding, ValueDataBinding, "Qemo.OperationValueBinding");

OperationValueBinding::~OperationValueBinding() = default;

void OperationValueBinding::Bind(engine::ClassBinder<OperationValueBinding>& c) {
  c.Field("InputArg1", &OperationValueBinding::InputArg1)
      .Field("Key1", &OperationValueBinding::Key1)
      .Field("Arg1", &OperationValueBinding::Arg1)
      .Field("valueType", &OperationValueBinding::valueType)
      .Field("Operator", &OperationValueBinding::Operator)
      .Field("InputArg2", &OperationValueBinding::InputArg2)
      .Field("Arg2", &OperationValueBinding::Arg2)
      .Field("Key2", &OperationValueBinding::Key2)
      .Field("mSelectKey1", &OperationValueBinding::mSelectKey1)
      .Field("mSelectKey2", &OperationValueBinding::mSelectKey2);
}

JsonValue OperationValueBinding::Operand(bool input, const std::string& arg, const std::string& key) {
  PATCHABLE(Operand, input, arg, key);
  // A fixed operand is always a text, even "5"; the conversions in DoOperation make a number of
  // it.
  if (input) return JsonValue(arg);
  DataSource* source = Source();
  if (!source || !source->Data) return {};
  return source->Get(GetFinalKey(key));
}

void OperationValueBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  const JsonValue p1 = Operand(InputArg1, Arg1, Key1);
  const JsonValue p2 = Operand(InputArg2, Arg2, Key2);
  try {
    Value = DoOperation(p1, p2);
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + ": " + e.what());
  }
}

JsonValue OperationValueBinding::DoOperation(const JsonValue& p1, const JsonValue& p2) const {
  PATCHABLE(DoOperation, p1, p2);
  // The index in operatorStrs becomes the case number below, so the order of that array and the
  // loop bound of 5 must stay in step with the switches. An unknown operator gives null.
  int op = -1;
  for (int i = 0; i < 5; ++i) {
    if (Operator == operatorStrs[i]) op = i;
  }
  if (op < 0) return {};
  // Handled before valueType is looked at, so 1 and 2 join to "12" even when valueType is Int.
  if (op == 0) return JsonValue(DataValue::ToText(p1) + DataValue::ToText(p2));
  if (valueType == DataValueType::Float) {
    // Division by zero raises nothing here: with IEEE floats 1 / 0 is infinity and the remainder
    // is NaN.
    const float a = DataValue::ToFloat(p1), b = DataValue::ToFloat(p2);
    switch (op) {
      case 1: return JsonValue(a - b);
      case 2: return JsonValue(a * b);
      case 3: return JsonValue(a / b);
      default: return JsonValue(std::fmod(a, b));
    }
  }
  if (valueType == DataValueType::Int) {
    const int32_t a = DataValue::ToInt32(p1), b = DataValue::ToInt32(p2);
    // Wrapping as 32-bit two's complement.
    const auto wrap = [](uint32_t bits) { return static_cast<int32_t>(bits); };
    switch (op) {
      // Computed unsigned because signed overflow is undefined: -2147483648 - 1 wraps to
      // 2147483647.
      case 1: return JsonValue(wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
      case 2: return JsonValue(wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)));
      default:
        // Cases 3 and 4 share these checks, as both / and % are undefined for a zero divisor and
        // for the smallest integer by -1.
        if (b == 0) throw std::invalid_argument("integer " + Operator + " by zero");
        if (a == std::numeric_limits<int32_t>::min() && b == -1) {
          throw std::invalid_argument("integer " + Operator + " of the smallest integer by -1 overflows");
        }
        // Both truncate toward zero: -7 by 2 gives -3, with remainder -1.
        return JsonValue(op == 3 ? a / b : a % b);
    }
  }
  // Reached with Bool, Long or String as valueType and an operator other than "+".
  return {};
}

void OperationValueBinding::ChangeKey1() {
  PATCHABLE_VOID(ChangeKey1);
  // The NONE choice keeps the key set earlier.
  if (mSelectKey1 != BindingKeys::NONE) Key1 = mSelectKey1;
}

void OperationValueBinding::ChangeKey2() {
  PATCHABLE_VOID(ChangeKey2);
  if (mSelectKey2 != BindingKeys::NONE) Key2 = mSelectKey2;
}

}  // namespace qemo
