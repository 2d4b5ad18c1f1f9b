#pragma once

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "ui/binding/tree/base_data_binding.h"

#define PATCH_CLASS WriteBackBinder

namespace qemo {

// What the input, slider and toggle bindings share: the widget on the binding's own object
// reports each change to the binding's "OnValueChange", which writes it back.
class WriteBackBinder {
 public:
  static constexpr const char* ON_VALUE_CHANGE = "OnValueChange";

  // The widget of that kind on the binding's object, kept in widget; without one, an error
  // line naming the kind.
  template <class W>
  static void Attach(BaseDataBinding& binding, engine::Handle<W>& widget, const char* kind) {
    PATCH_TEMPLATE(W);
    PATCHABLE_STATIC_VOID(Attach, &binding, widget, kind);
    widget = binding.gameObject()->GetComponent<W>();
    if (W* w = widget.Get()) {
      w->AddOnChange(&binding, ON_VALUE_CHANGE);
    } else {
      engine::Log::Error(binding.Describe() + ": no " + kind + " on its object");
    }
  }
  template <class W>
  static void Detach(BaseDataBinding& binding, const engine::Handle<W>& widget) {
    PATCH_TEMPLATE(W);
    PATCHABLE_STATIC_VOID(Detach, &binding, widget);
    if (W* w = widget.Get()) w->RemoveOnChange(&binding, ON_VALUE_CHANGE);
  }
  // Writes at the binding's key through its source (which refreshes the tree).
  static void Write(BaseDataBinding& binding, JsonValue value);
};

}  // namespace qemo

#undef PATCH_CLASS
