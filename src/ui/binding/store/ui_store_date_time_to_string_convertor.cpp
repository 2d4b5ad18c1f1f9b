/*
 * Turns a millisecond time from the store into text: UIStoreDateTime reads and checks the number,
 * then DateTimeFormat shapes the output. A source that is not a number raises an error from that
 * read, which passes through to the caller.
 */
#include "ui/binding/store/ui_store_date_time_to_string_convertor.h"

#include "core/patch_slot.h"
#include "ui/binding/store/ui_store_date_time.h"

#define PATCH_CLASS UIStoreDateTimeToStringConvertor

namespace qemo {

ENGINE_CLASS(UIStoreDateTimeToStringConvertor, UIStoreConvertorBase, "Qemo.UIStoreDateTimeToStringConvertor");

UIStoreDateTimeToStringConvertor::~UIStoreDateTimeToStringConvertor() = default;

void UIStoreDateTimeToStringConvertor::Bind(engine::ClassBinder<UIStoreDateTimeToStringConvertor>& c) {
  c.Field("DateTimeFormat", &UIStoreDateTimeToStringConvertor::DateTimeFormat);
}

JsonValue UIStoreDateTimeToStringConvertor::Convert(const JsonValue& source) {
  PATCHABLE(Convert, source);
  return JsonValue(UIStoreDateTime::Read(source).ToString(DateTimeFormat));
}

}  // namespace qemo
