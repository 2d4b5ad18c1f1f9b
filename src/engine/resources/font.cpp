/*
 * Reads a font's name and default size from a JSON object, reporting a missing or unsuitable
 * member through the error text.
 */
#include "engine/resources/font.h"

#include "core/json.h"

namespace qemo::engine {

std::shared_ptr<Font> Font::Parse(std::string_view json, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string("font: ") + why;
    return nullptr;
  };
  JsonObjectPtr root = ParseJsonObject(json);
  if (!root) return fail("not a JSON object");
  const JsonValue* name = root->Find("name");
  const JsonValue* size = root->Find("size");
  if (!name || !name->IsString()) return fail("no \"name\"");
  // The negated range test also rejects NaN, and the upper bound keeps the later cast to int in
  // range; 26.7 becomes 26.
  if (!size || !size->IsNumber() || !(size->NumberAsDouble() > 0 && size->NumberAsDouble() <= 1024)) return fail("no valid \"size\"");
  auto font = std::shared_ptr<Font>(new Font());
  font->name_ = *name->String();
  font->size_ = static_cast<int>(size->NumberAsDouble());
  return font;
}

}  // namespace qemo::engine
