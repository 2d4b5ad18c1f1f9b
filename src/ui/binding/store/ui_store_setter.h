// Base of the setters: a store value shown on a widget after a chain of convertors, or,
// with no convertors, after the setter's own default conversion.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/binding/store/ui_store_convertor_base.h"

namespace qemo {

class UIStoreSetter : public UIStoreComponent {
 public:
  ~UIStoreSetter() override;
  static void Bind(engine::ClassBinder<UIStoreSetter>& c);

  // The source unchanged.
  virtual JsonValue DefaultConvert(const JsonValue& source);
  // The chain's text: each convertor in list order, else DefaultConvert. A result that is
  // not text (null passes as the empty text) or a missing convertor raises
  // JsonInvalidTypeError.
  std::string SetToTarget(const JsonValue& source);

  std::vector<UIStoreConvertorEntry> Convertor;

 protected:
  // Points where a patch can add behaviour; they do nothing.
  void Start() override;
  void Update() override;
};

}  // namespace qemo
