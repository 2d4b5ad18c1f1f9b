/*
 * Describes how long ago a store time was, in the largest fitting unit. The source is read as a
 * DateTime, subtracted from the runtime's clock, and the span is tested from days down to seconds.
 * The text holds for the moment of the call and does not advance by itself.
 */
#include "ui/binding/store/ui_store_time_convertor.h"

#include <cstdint>
#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "ui/binding/store/ui_store_date_time.h"

#define PATCH_CLASS UIStoreTimeConvertor

namespace qemo {

ENGINE_CLASS(UIStoreTimeConvertor, UIStoreConvertorBase, "Qemo.UIStoreTimeConvertor");

UIStoreTimeConvertor::~UIStoreTimeConvertor() = default;

JsonValue UIStoreTimeConvertor::Convert(const JsonValue& source) {
  PATCHABLE(Convert, source);
  const DateTime then = UIStoreDateTime::Read(source);
  const int64_t span = gameObject()->runtime().Now().ticks - then.ticks;
  constexpr int64_t kMinute = 60 * DateTime::kTicksPerSecond;
  constexpr int64_t kHour = 60 * kMinute;
  // Strictly more than one unit moves up: exactly an hour is still 60分钟前.
  if (span > DateTime::kTicksPerDay) return JsonValue(std::to_string(span / DateTime::kTicksPerDay) + "天前");
  // Integer division drops the remainder: 90 minutes gives 1小时前. Testing larger units first
  // matters, since such a span also exceeds a minute.
  if (span > kHour) return JsonValue(std::to_string(span / kHour) + "小时前");
  if (span > kMinute) return JsonValue(std::to_string(span / kMinute) + "分钟前");
  return JsonValue(std::to_string(span / DateTime::kTicksPerSecond) + "秒前");
}

}  // namespace qemo
