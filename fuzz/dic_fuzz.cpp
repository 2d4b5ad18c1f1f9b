// The dic and slash-path readers on arbitrary data: the input is "key\npath\njson".
// Failures are the typed read's own (overflow, invalid type), never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"

namespace {

// The reads share one try, so the first typed error skips those after it; an exception of another
// type leaves the function and ends the run.
template <class T>
void ReadDic(const qemo::JsonObjectPtr& dic, const std::string& key) {
  try {
    auto values = qemo::JsonUtil::GetDicValues<T>(dic, key);
    (void)values;
    (void)qemo::JsonUtil::GetDicValue<T>(dic, key);
    (void)qemo::JsonUtil::DicContainKey<T>(dic, key);
  } catch (const qemo::JsonOverflowError&) {
  } catch (const qemo::JsonInvalidTypeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Only the first two newlines split the input, so the JSON may hold more of them: "a\nb/c\n{}"
  // has them at 1 and 5, giving key "a", path "b/c" and the text from 6 on. Key and path may be
  // empty.
  size_t first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  size_t second = input.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  std::string key(input.substr(0, first));
  std::string path(input.substr(first + 1, second - first - 1));
  qemo::JsonValue value;
  try {
    value = qemo::ParseJson(input.substr(second + 1));
  } catch (const qemo::JsonParseError&) {
    return 0;
  }

  if (auto dic = value.Object()) {
    (void)qemo::JsonUtil::GetDicType(dic);
    ReadDic<std::string>(dic, key);
    ReadDic<int32_t>(dic, key);
    ReadDic<double>(dic, key);
    ReadDic<qemo::JsonObjectPtr>(dic, key);
    // The type is now chosen by name at run time, "other" being none of the four read above. Each
    // name has its own try, so an error in one doesn't stop the next.
    for (const char* type : {"string", "int", "double", "JsonObject", "other"}) {
      try {
        (void)qemo::JsonUtil::GetDicValue(dic, key, type);
        (void)qemo::JsonUtil::GetDicValues(dic, key, type);
        (void)qemo::JsonUtil::DicContainKey(dic, key, type);
      } catch (const qemo::JsonOverflowError&) {
      } catch (const qemo::JsonInvalidTypeError&) {
      }
    }
    // Adding comes after the reads, which thus see the dic as parsed. Unless a typed error cuts
    // in, the key must then hold at least one int.
    try {
      qemo::JsonUtil::AddDicValue(dic, key, qemo::JsonValue(int32_t{7}));
      if (qemo::JsonUtil::GetDicValues<int32_t>(dic, key)->empty()) __builtin_trap();
    } catch (const qemo::JsonOverflowError&) {
    } catch (const qemo::JsonInvalidTypeError&) {
    }
  }

  (void)qemo::JsonUtil::GetValueX(value, path);
  // Roots that aren't objects get here too, and no exception is expected.
  qemo::JsonUtil::SetValueX(value, path, qemo::JsonValue("x"));
  // Key lists repeat each path's whole prefix, so very deep data makes very large lists.
  if (size < 2048) {
    std::vector<std::string> keys;
    for (int type = 0; type <= 4; ++type) {
      qemo::JsonUtil::GetKeyList(value, keys, static_cast<qemo::JsonKeyType>(type), "");
    }
  }
  return 0;
}
