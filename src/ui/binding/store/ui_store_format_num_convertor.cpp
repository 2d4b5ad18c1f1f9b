/*
 * Shortens large numbers for display and puts fixed text around them. Convert narrows the source
 * to a float and joins the parts; FormatNum picks the unit and cuts the digits.
 */
#include "ui/binding/store/ui_store_format_num_convertor.h"

#include <cmath>

#include "core/data_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIStoreFormatNumConvertor

namespace qemo {

ENGINE_CLASS(UIStoreFormatNumConvertor, UIStoreConvertorBase, "Qemo.UIStoreFormatNumConvertor");

UIStoreFormatNumConvertor::~UIStoreFormatNumConvertor() = default;

void UIStoreFormatNumConvertor::Bind(engine::ClassBinder<UIStoreFormatNumConvertor>& c) {
  c.Field("Prefix", &UIStoreFormatNumConvertor::Prefix).Field("Suffix", &UIStoreFormatNumConvertor::Suffix);
}

JsonValue UIStoreFormatNumConvertor::Convert(const JsonValue& source) {
  PATCHABLE(Convert, source);
  if (!source.IsNumber()) return JsonValue(std::string());
  float x = 0;
  // The last branch dereferences without a check, so a new number kind needs its own branch before
  // it.
  if (const float* f = source.If<float>()) x = *f;
  else if (const double* d = source.If<double>()) x = static_cast<float>(*d);
  else if (const int64_t* l = source.If<int64_t>()) x = static_cast<float>(*l);
  else if (const uint32_t* u = source.If<uint32_t>()) x = static_cast<float>(*u);
  else x = static_cast<float>(*source.If<int32_t>());
  return JsonValue(Prefix + FormatNum(x) + Suffix);
}

std::string UIStoreFormatNumConvertor::FormatNum(float num) {
  PATCHABLE_STATIC(FormatNum, num);
  // Strictly above: exactly 100000000 falls through to the next unit and shows as 10000万. Negative
  // numbers fail both tests and stay plain.
  if (num / 100000000.0f > 1.0f) {
    const float q = std::trunc(num * 100.0f / 100000000.0f) / 100.0f;
    return DataUtil::FormatGeneral(q, 7) + "亿";
  }
  if (num / 100000.0f > 1.0f) {
    // Multiplying by 100 before trunc keeps two decimals without rounding up: 123456 becomes
    // 1234.56, then 1234, then 12.34.
    const float q = std::trunc(num * 100.0f / 10000.0f) / 100.0f;
    return DataUtil::FormatGeneral(q, 7) + "万";
  }
  return DataUtil::FormatGeneral(num, 7);
}

}  // namespace qemo
