/*
 * Checks which folder name each runtime platform maps to, value by value through GetPlatformName
 * and then through CurrentPlatformName, which follows the platform set on Application.
 */
#include "content/asset_bundle_util.h"

#include <gtest/gtest.h>

namespace qemo {
namespace {

using engine::RuntimePlatform;

TEST(AssetBundleUtilTest, PlatformFolders) {
  const struct {
    RuntimePlatform platform;
    // nullopt marks a platform that has no bundle folder.
    std::optional<std::string> folder;
  } cases[] = {
      {RuntimePlatform::OSXEditor, "OSX"},         {RuntimePlatform::OSXPlayer, "OSX"},
      {RuntimePlatform::WindowsEditor, "Windows"}, {RuntimePlatform::WindowsPlayer, "Windows"},
      {RuntimePlatform::IPhonePlayer, "iOS"},      {RuntimePlatform::Android, "Android"},
      {RuntimePlatform::WebGLPlayer, "WebGL"},     {RuntimePlatform::LinuxPlayer, std::nullopt},
      {RuntimePlatform::WSAPlayerX64, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssetBundleUtil::GetPlatformName(c.platform), c.folder) << static_cast<int>(c.platform);
  }
}

TEST(AssetBundleUtilTest, CurrentPlatformFollowsTheSetting) {
  // Relies on Android being the platform in force when the test starts.
  EXPECT_EQ(AssetBundleUtil::CurrentPlatformName(), "Android");
  engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(AssetBundleUtil::CurrentPlatformName(), "iOS");
  // The setting is static, so it is put back for later tests in the same process.
  engine::Application::SetPlatform(RuntimePlatform::Android);
}

}  // namespace
}  // namespace qemo
