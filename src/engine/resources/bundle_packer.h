// Packs folders into bundles and a manifest bundle. Every folder under the input root
// that holds a "bundle.json" ({"name":..., "assets":[{"name","kind","path"}...],
// "dependencies":[...]}, asset paths relative to that folder) becomes the bundle
// <output root>/<platform>/<name>; the manifest bundle <output root>/<platform>/<platform>
// lists each bundle's MD5 and all its dependencies (direct ones first, in the listed
// order, then the indirect ones).
#pragma once

#include <string>

namespace qemo::engine {

class BundlePacker {
 public:
  // False with the reason in *error; bundles written before a failure stay.
  static bool Pack(const std::string& inputRoot, const std::string& outputRoot, const std::string& platform,
                   std::string* error);
};

}  // namespace qemo::engine
