// A number with a unit of ten thousand ("万") or a hundred million ("亿"), between a prefix
// and a suffix: 123456 shows as 12.34万.
#pragma once

#include <string>

#include "ui/binding/store/ui_store_convertor_base.h"

namespace qemo {

class UIStoreFormatNumConvertor : public UIStoreConvertorBase {
 public:
  ~UIStoreFormatNumConvertor() override;
  static void Bind(engine::ClassBinder<UIStoreFormatNumConvertor>& c);

  // Every number kind is taken as a 32-bit float (the server sends 64-bit integers and
  // doubles); anything else gives the empty text, without prefix or suffix.
  JsonValue Convert(const JsonValue& source) override;
  // In 32-bit floats, truncated: above 100000000 hundredths of 亿, above 100000 hundredths
  // of 万 (so up to 100000 the number stays plain), else the number itself.
  static std::string FormatNum(float num);

  std::string Prefix;
  std::string Suffix;
};

}  // namespace qemo
