// How long ago a date-time was, from the device's clock: "3天前", "5小时前", "2分钟前",
// "40秒前". Worked out once per store change; it does not advance by itself.
#pragma once

#include "ui/binding/store/ui_store_convertor_base.h"

namespace qemo {

class UIStoreTimeConvertor : public UIStoreConvertorBase {
 public:
  ~UIStoreTimeConvertor() override;

  // The source as for the date-time convertor (Unix milliseconds); its zone marking is
  // ignored, only the local clock readings are compared.
  JsonValue Convert(const JsonValue& source) override;
};

}  // namespace qemo
