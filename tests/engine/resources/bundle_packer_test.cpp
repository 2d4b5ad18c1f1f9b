/*
 * Runs the packer from source folders to finished bundles and reads the results back. Write lays
 * out sources under in_, Pack turns every folder holding a bundle.json into a bundle under out_
 * and the platform name, and Load opens one of these through AssetBundle. The manifest is itself
 * packed as a bundle named after the platform, so packer, reader and manifest are checked against
 * one another.
 */
#include "engine/resources/bundle_packer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/asset_bundle.h"
#include "engine/resources/manifest.h"
#include "support/temp_folder.h"

namespace qemo::engine {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class BundlePackerTest : public ::testing::Test {
 protected:
  // No test creates folders beforehand, so nested paths depend on WriteString making the missing
  // parents.
  void Write(const std::string& relative, const std::string& text) {
    FileUtil::WriteString((in_ / relative).string(), text);
  }
  // The Android folder matches the platform name the tests give to Pack. A failed load is recorded
  // here but still returns null, so callers assert the pointer before using it.
  std::shared_ptr<AssetBundle> Load(const std::string& name) {
    std::string error;
    auto bundle = AssetBundle::LoadFromFile((out_ / "Android" / name).string(), &error);
    EXPECT_TRUE(bundle) << error;
    return bundle;
  }

  test::TempFolder folder_{"bundle_packer"};
  // Both paths derive from folder_, which therefore has to be declared first.
  fs::path in_ = folder_.path() / "in";
  fs::path out_ = folder_.path() / "out";
};

TEST_F(BundlePackerTest, PacksEveryIndexedFolderAndTheManifest) {
  Write("scenes/init/bundle.json", R"({"name":"scenes/init","dependencies":["atlas/common"],
      "assets":[{"name":"Init","kind":"scene","path":"Init.json"},{"name":"Logo","kind":"texture","path":"img/logo.png"}]})");
  Write("scenes/init/Init.json", R"({"name":"Init"})");
  Write("scenes/init/img/logo.png", "PNG");
  Write("scenes/init/unlisted.txt", "left out");
  Write("atlas/bundle.json", R"({"name":"atlas/common","dependencies":["font/main"],
      "assets":[{"name":"common","kind":"atlas","path":"common.json"}]})");
  Write("atlas/common.json", "{}");
  // A bundle takes its name from its index and not from its folder: this one becomes font/main,
  // and the atlas folder yields atlas/common.
  Write("deep/er/font/bundle.json",
        R"({"name":"font/main","assets":[{"name":"Main","kind":"font","path":"main.fnt"}]})");
  Write("deep/er/font/main.fnt", "font");

  std::string error;
  ASSERT_TRUE(BundlePacker::Pack(in_.string(), out_.string(), "Android", &error)) << error;

  auto init = Load("scenes/init");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->Name(), "scenes/init");
  // The unlisted file is absent, since the index decides what goes in and not the folder's
  // contents.
  EXPECT_EQ(init->AllAssetNames(), (Names{"Init", "Logo"}));
  EXPECT_EQ(init->SceneNames(), Names{"Init"});
  EXPECT_EQ(init->ReadAsset("Logo"), (Bytes{'P', 'N', 'G'}));

  auto manifestBundle = Load("Android");
  ASSERT_TRUE(manifestBundle);
  const auto manifest = Manifest::FromBundle(*manifestBundle, &error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->BundleNames(), (Names{"atlas/common", "font/main", "scenes/init"}));  // by folder
  // Indirect dependencies follow the direct ones.
  EXPECT_EQ(manifest->Dependencies("scenes/init"), (Names{"atlas/common", "font/main"}));
  EXPECT_EQ(manifest->Dependencies("atlas/common"), Names{"font/main"});
  // Verifying the files as they lie on disk shows that the manifest describes the bytes actually
  // written.
  for (const std::string& name : manifest->BundleNames()) {
    const auto bytes = FileUtil::ReadBytes((out_ / "Android" / name).string());
    ASSERT_TRUE(bytes) << name;
    EXPECT_TRUE(manifest->Verify(name, *bytes)) << name;
  }
}

TEST_F(BundlePackerTest, BadSourcesFailWithAReason) {
  const struct {
    const char* index;
    const char* reason;
  } cases[] = {
      {R"({"name":"b","assets":[{"name":"a","kind":"text","path":"absent.txt"}]})", "no file"},
      {R"({"name":"b","assets":[{"name":"a","kind":"text","path":"../outside.txt"}]})", "unsafe path"},
      {R"({"name":"../b","assets":[]})", "unsafe bundle name"},
      {R"({"name":"b","assets":[],"dependencies":["nobody"]})", "unknown bundle"},
      {R"({"name":"Android","assets":[]})", "manifest"},
      {R"({"name":"b","assets":[{"name":"a","kind":"sound","path":"a.txt"}]})", "unknown kind"},
      {"{oops", "bundle.json"},
  };
  // This is the target of ../outside.txt as seen from folder b. It exists, so that case fails
  // because of its path and not for want of a file.
  Write("outside.txt", "x");
  for (const auto& c : cases) {
    // Each round overwrites the previous index, so one broken bundle is present at a time.
    Write("b/bundle.json", c.index);
    Write("b/a.txt", "x");
    std::string error;
    EXPECT_FALSE(BundlePacker::Pack(in_.string(), out_.string(), "Android", &error)) << c.index;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.index << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(BundlePacker::Pack(in_.string(), out_.string(), "../x", &error));
  EXPECT_FALSE(BundlePacker::Pack((folder_.path() / "absent").string(), out_.string(), "Android", &error));
}

}  // namespace
}  // namespace qemo::engine
