/*
 * Turns a store value into the text a widget setter needs. SetToTarget runs the convertor list, or
 * DefaultConvert when the list is empty, and checks the kind only on the final result.
 */
#include "ui/binding/store/ui_store_setter.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UIStoreSetter

namespace qemo {

ENGINE_CLASS(UIStoreSetter, UIStoreComponent, "Qemo.UIStoreSetter");

UIStoreSetter::~UIStoreSetter() = default;

void UIStoreSetter::Bind(engine::ClassBinder<UIStoreSetter>& c) { c.Field("Convertor", &UIStoreSetter::Convertor); }

void UIStoreSetter::Start() { PATCHABLE_VOID(Start); }

void UIStoreSetter::Update() { PATCHABLE_VOID(Update); }

// Derived setters override this to accept values that are not text; as it stands, a number without
// convertors fails the check in SetToTarget.
JsonValue UIStoreSetter::DefaultConvert(const JsonValue& source) {
  PATCHABLE(DefaultConvert, source);
  return source;
}

std::string UIStoreSetter::SetToTarget(const JsonValue& source) {
  PATCHABLE(SetToTarget, source);
  JsonValue result;
  if (Convertor.empty()) {
    result = DefaultConvert(source);
  } else {
    result = source;
    for (size_t i = 0; i < Convertor.size(); ++i) {
      UIStoreConvertorBase* convertor = Convertor[i].target.Get();
      if (!convertor) throw JsonInvalidTypeError("convertor " + std::to_string(i) + " is missing");
      // Each result feeds the next step, so order matters: a number formatter placed after a
      // convertor that returns text yields empty text. A null result does not end the chain.
      result = convertor->Convert(result);
    }
  }
  if (result.IsNull()) return {};
  if (!result.IsString()) {
    throw JsonInvalidTypeError(std::string("text was expected, not ") + JsonKindName(result.kind()));
  }
  return *result.String();
}

}  // namespace qemo
