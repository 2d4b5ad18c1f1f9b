// A date-time as text in a pattern ("yyyy-MM-dd HH:mm"). Our JSON values have no date
// kind: a date-time in the store is its Unix time in milliseconds, read as local time.
#pragma once

#include <string>

#include "ui/binding/store/ui_store_convertor_base.h"

namespace qemo {

class UIStoreDateTimeToStringConvertor : public UIStoreConvertorBase {
 public:
  ~UIStoreDateTimeToStringConvertor() override;
  static void Bind(engine::ClassBinder<UIStoreDateTimeToStringConvertor>& c);

  JsonValue Convert(const JsonValue& source) override;

  std::string DateTimeFormat;
};

}  // namespace qemo
