/*
 * Checks how a Manifest is read from JSON, answers questions about bundles, and verifies bundle
 * bytes by MD5. Text goes in through Manifest::Parse directly, or as a text asset that
 * BundleWriter packs and Manifest::FromBundle finds again. Bad input must give no manifest and a
 * reason in the error string.
 */
#include "engine/resources/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/asset_bundle.h"
#include "engine/resources/bundle_writer.h"

namespace qemo::engine {
namespace {

using Names = std::vector<std::string>;

TEST(ManifestTest, ParsesBundlesInOrder) {
  std::string error;
  // The first hash mixes upper and lower case and must come back in lower case. The last entry has
  // no "dependencies" at all, which must count as an empty list.
  const auto manifest = Manifest::Parse(R"({"bundles":[
      {"name":"scenes/init","hash":"0123456789ABCDEF0123456789abcdef","dependencies":["atlas/common","font/main"]},
      {"name":"atlas/common","hash":"00000000000000000000000000000000","dependencies":[]},
      {"name":"font/main","hash":"11111111111111111111111111111111"}]})",
                                        &error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->BundleNames(), (Names{"scenes/init", "atlas/common", "font/main"}));
  EXPECT_EQ(manifest->Dependencies("scenes/init"), (Names{"atlas/common", "font/main"}));
  EXPECT_EQ(manifest->Dependencies("font/main"), Names{});
  // An unknown bundle has an empty dependency list, the same answer as a bundle without any, so
  // Contains or Hash is needed to tell them apart.
  EXPECT_EQ(manifest->Dependencies("unknown"), Names{});
  EXPECT_EQ(manifest->Hash("scenes/init"), "0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(manifest->Hash("unknown"));
  EXPECT_TRUE(manifest->Contains("atlas/common"));
  EXPECT_FALSE(manifest->Contains("atlas"));
}

TEST(ManifestTest, VerifyChecksTheMd5OfTheBytes) {
  const Bytes bundle = BundleWriter::WriteZip({{"a.txt", Bytes{1, 2, 3}}});
  const std::string hash = *FileUtil::GetMD5Hash(&bundle);
  const auto manifest = Manifest::Parse(R"({"bundles":[{"name":"b","hash":")" + hash + R"("}]})", nullptr);
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(manifest->Verify("b", bundle));
  // Flips one bit in the first, middle and last byte, so a check that skips either end or samples
  // a part would be caught.
  for (size_t at : {size_t{0}, bundle.size() / 2, bundle.size() - 1}) {
    Bytes corrupted = bundle;
    corrupted[at] ^= 0x01;
    EXPECT_FALSE(manifest->Verify("b", corrupted)) << at;
  }
  Bytes shorter(bundle.begin(), bundle.end() - 1);
  EXPECT_FALSE(manifest->Verify("b", shorter));
  EXPECT_FALSE(manifest->Verify("other", bundle));
}

TEST(ManifestTest, RoundTripsThroughItsBundle) {
  const Manifest original(
      {{"a", "0123456789abcdef0123456789abcdef", {"b"}}, {"b", "fedcba9876543210fedcba9876543210", {}}});
  const std::string text = original.ToJson();
  BundleWriter writer("Android");
  // FromBundle looks the text up by kAssetName, so the asset must be stored under that name. The
  // second bundle below lacks it, and the error must say which asset was wanted.
  writer.AddAsset(Manifest::kAssetName, AssetKind::Text, Manifest::kFileName, Bytes(text.begin(), text.end()));
  auto bundle = AssetBundle::LoadFromBytes(writer.Write(), nullptr);
  ASSERT_TRUE(bundle);
  std::string error;
  const auto manifest = Manifest::FromBundle(*bundle, &error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->BundleNames(), (Names{"a", "b"}));
  EXPECT_EQ(manifest->Dependencies("a"), Names{"b"});
  EXPECT_EQ(manifest->Hash("b"), "fedcba9876543210fedcba9876543210");

  auto other = AssetBundle::LoadFromBytes(BundleWriter("x").Write(), nullptr);
  ASSERT_TRUE(other);
  EXPECT_FALSE(Manifest::FromBundle(*other, &error));
  EXPECT_NE(error.find(Manifest::kAssetName), std::string::npos) << error;
}

TEST(ManifestTest, InvalidManifestsFail) {
  const std::string hash = "0123456789abcdef0123456789abcdef";
  // Each reason is a part of the expected message, so a text refused for a different fault fails
  // the test. The hash ending in g has the right length and tests the digits alone.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "invalid"},
      {"[]", "invalid"},
      {"{}", "\"bundles\""},
      {R"({"bundles":{}})", "\"bundles\""},
      {R"({"bundles":[1]})", "needs"},
      {R"({"bundles":[{"hash":")" + hash + R"("}]})", "needs"},
      {R"({"bundles":[{"name":"a"}]})", "needs"},
      {R"({"bundles":[{"name":"a","hash":"abc"}]})", "32 hex"},
      {R"({"bundles":[{"name":"a","hash":"0123456789abcdef0123456789abcdeg"}]})", "32 hex"},
      {R"({"bundles":[{"name":"a","hash":")" + hash + R"(","dependencies":"b"}]})", "not an array"},
      {R"({"bundles":[{"name":"a","hash":")" + hash + R"(","dependencies":[2]}]})", "not a name"},
      {R"({"bundles":[{"name":"a","hash":")" + hash + R"("},{"name":"a","hash":")" + hash + R"("}]})", "repeats"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Manifest::Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace qemo::engine
