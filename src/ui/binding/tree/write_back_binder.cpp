/*
 * Hands a widget's new value to the binding's data source under its FinalKey; without a source the
 * value is dropped.
 */
#include "ui/binding/tree/write_back_binder.h"

#include <utility>

#include "ui/binding/tree/data_source.h"

#define PATCH_CLASS WriteBackBinder

namespace qemo {

void WriteBackBinder::Write(BaseDataBinding& binding, JsonValue value) {
  PATCHABLE_STATIC_VOID(Write, &binding, value);
  if (DataSource* source = binding.Source()) source->UpdateData(binding.FinalKey(), std::move(value));
}

}  // namespace qemo
