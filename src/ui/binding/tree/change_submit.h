// The submit after a change of a widget binding.
#pragma once

#include "engine/runtime/object.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"

namespace qemo {

// The submit after a change: to the target, else the nearest DataBehaviour from the
// binding's object upward (kept once found), with the object's name and FinalKey.
class ChangeSubmit {
 public:
  static void After(BaseDataBinding& binding, bool enabled, engine::Handle<DataBehaviour>& target);
};

}  // namespace qemo
