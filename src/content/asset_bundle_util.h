// The folder of the running platform on the content host.
#pragma once

#include <optional>
#include <string>

#include "engine/runtime/application.h"

namespace qemo {

class AssetBundleUtil {
 public:
  // "OSX", "Windows", "iOS", "Android", "WebGL"; none for any other platform.
  static std::optional<std::string> GetPlatformName(engine::RuntimePlatform platform);
  static std::optional<std::string> CurrentPlatformName();
};

}  // namespace qemo
