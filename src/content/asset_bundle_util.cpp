/*
 * Maps the engine's platform value to a fixed folder name through one switch; the call without
 * parameters feeds it the platform the application reports. An editor shares the name of its
 * player, so WindowsEditor and WindowsPlayer both give "Windows".
 */
#include "content/asset_bundle_util.h"

#include "core/patch_slot.h"

#define PATCH_CLASS AssetBundleUtil

namespace qemo {

std::optional<std::string> AssetBundleUtil::GetPlatformName(engine::RuntimePlatform platform) {
  PATCHABLE_STATIC(GetPlatformName, static_cast<int32_t>(platform));
  using engine::RuntimePlatform;
  switch (platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
      return "OSX";
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WindowsPlayer:
      return "Windows";
    case RuntimePlatform::IPhonePlayer:
      return "iOS";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::WebGLPlayer:
      return "WebGL";
    // A platform without a case above ends here, so callers must handle none.
    default:
      return std::nullopt;
  }
}

std::optional<std::string> AssetBundleUtil::CurrentPlatformName() {
  PATCHABLE_STATIC(CurrentPlatformName);
  return GetPlatformName(engine::Application::Platform());
}

}  // namespace qemo
