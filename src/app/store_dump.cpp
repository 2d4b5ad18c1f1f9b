/*
 * Builds the text of a store dump and hides the identity and phone texts in it and in the screen
 * text. StoreDump reads each path through the caller's reader and passes the value to
 * MaskedStoreValue, which masks a copy. MaskedScreen reads the same masked paths and replaces
 * their texts wherever they appear.
 */
#include "app/store_dump.h"

#include <string_view>

#include "core/json_util.h"
#include "lobby/services/user_controller.h"

namespace qemo::app {

namespace {

constexpr std::string_view MASKED_PATHS[] = {UserController::IDENTITY_PATH, UserController::PHONE_PATH};

void Mask(JsonValue& value) {
  if (value.IsString() && !value.String()->empty()) value = JsonValue(kStoreDumpMask);
}

}  // namespace

JsonValue MaskedStoreValue(const std::string& path, const JsonValue& value) {
  // Mask writes into members in place, so an object is copied first; otherwise the dump would
  // change the store's own object.
  JsonValue copy = value.IsObject() ? JsonValue(JsonUtil::Copy(value.Object())) : value;
  for (std::string_view masked : MASKED_PATHS) {
    if (masked == path) {
      Mask(copy);
      continue;
    }
    // The added dot keeps "ab" from matching "abc.d". With masked path "a.b.c" dumped at "a", rest
    // is "b.c": the loop steps into "b", then masks "c".
    if (!masked.starts_with(path + ".")) continue;
    // Down the object keys below the dumped path to the masked member.
    std::string_view rest = masked.substr(path.size() + 1);
    for (JsonObjectPtr object = copy.Object(); object;) {
      const size_t dot = rest.find('.');
      JsonValue* member = object->Find(rest.substr(0, dot));
      if (!member) break;
      if (dot == std::string_view::npos) {
        Mask(*member);
        break;
      }
      object = member->Object();
      rest = rest.substr(dot + 1);
    }
  }
  return copy;
}

std::string MaskedScreen(std::string screen, const std::function<JsonValue(const std::string&)>& read) {
  for (std::string_view path : MASKED_PATHS) {
    const JsonValue value = read(std::string(path));
    // An empty text is found at every position, so replacing it would insert masks without end.
    if (!value.IsString() || value.String()->empty()) continue;
    const std::string& secret = *value.String();
    const std::string_view mask = kStoreDumpMask;
    // The search goes on behind the inserted mask, so it ends even when the secret is itself part
    // of the mask.
    for (size_t at = screen.find(secret); at != std::string::npos; at = screen.find(secret, at + mask.size())) {
      screen.replace(at, secret.size(), mask);
    }
  }
  return screen;
}

std::string StoreDump(const std::vector<std::string>& paths, const std::function<JsonValue(const std::string&)>& read) {
  JsonObjectPtr values = MakeObject();
  for (const std::string& path : paths) values->Set(path, MaskedStoreValue(path, read(path)));
  return "=== store\n" + WriteJson(JsonValue(values)) + "\n";
}

}  // namespace qemo::app
