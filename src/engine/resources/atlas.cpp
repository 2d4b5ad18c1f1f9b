/*
 * Reads a sprite atlas from JSON text: a name and a list of sprites, each with a name, width and
 * height. Parse fills a new Atlas step by step and hands it out only when everything was valid, so
 * one bad sprite yields null and a reason prefixed with "atlas: ".
 */
#include "engine/resources/atlas.h"

#include "core/json.h"

namespace qemo::engine {

namespace {

bool ReadSize(const JsonObject& object, const char* name, int* size) {
  const JsonValue* value = object.Find(name);
  if (!value || !value->IsNumber()) return false;
  double d = value->NumberAsDouble();
  // Written as a negated range so that NaN fails too. Sizes from 0 to 65536 pass, and the cast
  // drops a fraction: 12.7 becomes 12.
  if (!(d >= 0 && d <= 1 << 16)) return false;
  *size = static_cast<int>(d);
  return true;
}

}  // namespace

std::shared_ptr<Atlas> Atlas::Parse(std::string_view json, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = "atlas: " + why;
    return nullptr;
  };
  JsonObjectPtr root = ParseJsonObject(json);
  if (!root) return fail("not a JSON object");
  auto atlas = std::shared_ptr<Atlas>(new Atlas());
  const JsonValue* name = root->Find("name");
  if (!name || !name->IsString()) return fail("no \"name\"");
  atlas->name_ = *name->String();
  const JsonValue* sprites = root->Find("sprites");
  if (!sprites || !sprites->IsArray()) return fail("no \"sprites\" array");
  for (const JsonValue& item : *sprites->ArrayRaw()) {
    if (!item.IsObject()) return fail("a sprite is not an object");
    const JsonObject& object = *item.ObjectRaw();
    const JsonValue* spriteName = object.Find("name");
    Sprite sprite;
    if (!spriteName || !spriteName->IsString()) return fail("a sprite has no name");
    sprite.name = *spriteName->String();
    if (!ReadSize(object, "width", &sprite.width) || !ReadSize(object, "height", &sprite.height)) {
      return fail("sprite \"" + sprite.name + "\" has no valid size");
    }
    atlas->sprites_.push_back(std::move(sprite));
  }
  return atlas;
}

// Scans in file order; Parse accepts repeated names, and the first one wins.
const Atlas::Sprite* Atlas::Find(std::string_view spriteName) const {
  for (const Sprite& sprite : sprites_) {
    if (sprite.name == spriteName) return &sprite;
  }
  return nullptr;
}

}  // namespace qemo::engine
