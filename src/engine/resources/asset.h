// An asset loaded out of a bundle: its name, its kind and its bytes. What the bytes mean
// belongs to the kind: a template or scene is JSON scene data, a texture is PNG or JPEG,
// an atlas or font is JSON (engine/atlas.h, engine/font.h), text is UTF-8.
#pragma once

#include <memory>
#include <string>

#include "core/file_util.h"
#include "engine/resources/asset_bundle.h"

namespace qemo::engine {

struct Asset {
  std::string name;
  AssetKind kind;
  Bytes bytes;
};
using AssetPtr = std::shared_ptr<const Asset>;

}  // namespace qemo::engine
