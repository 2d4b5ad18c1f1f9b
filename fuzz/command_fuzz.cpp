// The command URL parser on arbitrary text: the input is the URL. Every dic it makes has
// a text type, only finite numbers, and, for UTF-8 input, reads back as JSON.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json.h"
#include "core/json_util.h"
#include "net/commands/command_controller.h"

namespace {

// WriteJson passes the bytes of a text through, so only well-formed UTF-8 reads back.
bool ReadsBack(const qemo::JsonValue& value) {
  try {
    (void)qemo::ParseJson(qemo::WriteJson(value));
    return true;
  } catch (const qemo::JsonParseError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each new parameter name is looked up among those before it, so very long URLs of
  // distinct names cost quadratic time without telling anything new.
  if (size > 16384) return 0;
  std::string_view url(reinterpret_cast<const char*>(data), size);
  qemo::JsonObjectPtr dic = qemo::CommandController::ParseCommand(url);
  if (!dic) return 0;

  auto type = qemo::JsonUtil::GetDicType(dic);
  if (!type || type->empty() || type->find("://") != std::string::npos) __builtin_trap();

  if (qemo::JsonUtil::GetArray(dic, qemo::JsonUtil::DIC_DIC_KEY)) __builtin_trap();  // URLs carry no objects
  // Every entry is found again by its name, in its own bucket.
  auto check = [&dic](const char* bucket, auto typed) {
    using T = decltype(typed);
    qemo::JsonArrayPtr entries = qemo::JsonUtil::GetArray(dic, bucket);
    if (!entries) return;
    for (const qemo::JsonValue& entry : *entries) {
      auto values = qemo::JsonUtil::GetDicValues<T>(dic, qemo::JsonUtil::Get<std::string>(entry.Object(), "key"));
      if (!values || values->empty()) __builtin_trap();
      if constexpr (std::is_same_v<T, double>) {
        for (double d : *values) {
          if (!std::isfinite(d)) __builtin_trap();
        }
      }
    }
  };
  check(qemo::JsonUtil::DIC_STRING_KEY, std::string());
  check(qemo::JsonUtil::DIC_INT_KEY, int32_t{});
  check(qemo::JsonUtil::DIC_DOUBLE_KEY, double{});

  if (ReadsBack(qemo::JsonValue(std::string(url))) && !ReadsBack(dic)) __builtin_trap();
  return 0;
}
