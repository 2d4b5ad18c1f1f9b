/*
 * Signs a sample of patch contents and checks that the signature stops verifying once the
 * contents, the signature or the key differ. Sample supplies the contents, and TestPublisher signs
 * them and gives its public key as hex text for Verify. The last two tests look at what lies
 * beneath: the canonical form that keeps item boundaries apart, and the hex decoder.
 */
#include "patch/patch_signature.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/patch_test_support.h"

namespace qemo {
namespace {

PatchContents Sample() {
  // The cases below index luaFiles[1] and dlls[0] and pop the last Lua file, so these lists must
  // keep at least that many items.
  return PatchContents{10800, {"a = 1", "b = 2"}, {"PatchHotfix.X = {}"}, {"x.lua"}, {"scene/lobby", "ui/common"}};
}

TEST(PatchSignatureTest, AGoodSignatureVerifiesAndAnyChangedFieldBreaksIt) {
  test::TestPublisher publisher;
  const PatchContents contents = Sample();
  const Bytes signature = publisher.Sign(contents);
  EXPECT_TRUE(PatchSignature::Verify(contents, signature, publisher.PublicKeyHex()));

  struct Case {
    const char* name;
    std::function<void(PatchContents&)> change;
  };
  const Case cases[] = {
      {"version code", [](PatchContents& c) { c.versionCode = 10801; }},
      {"a Lua file", [](PatchContents& c) { c.luaFiles[1] = "b = 3"; }},
      {"a Lua file dropped", [](PatchContents& c) { c.luaFiles.pop_back(); }},
      {"an assembly", [](PatchContents& c) { c.dlls[0] += " "; }},
      {"a symbol file", [](PatchContents& c) { c.pdbs.clear(); }},
      {"the pre-download list", [](PatchContents& c) { c.predownloadAssetBundles.push_back("extra"); }},
      {"items moved between lists", [](PatchContents& c) {
         // Copied before it is popped. The items are the same overall, so only a form that tells
         // the lists apart notices the move.
         c.dlls.push_back(c.luaFiles.back());
         c.luaFiles.pop_back();
       }},
  };
  for (const auto& c : cases) {
    // A new copy for each row, so that one change does not hide behind another.
    PatchContents changed = contents;
    c.change(changed);
    EXPECT_FALSE(PatchSignature::Verify(changed, signature, publisher.PublicKeyHex())) << c.name;
  }
}

TEST(PatchSignatureTest, WrongMissingOrMalformedSignaturesAndKeysFail) {
  test::TestPublisher publisher;
  test::TestPublisher other;
  const PatchContents contents = Sample();
  Bytes signature = publisher.Sign(contents);
  EXPECT_FALSE(PatchSignature::Verify(contents, signature, other.PublicKeyHex()));
  EXPECT_FALSE(PatchSignature::Verify(contents, {}, publisher.PublicKeyHex()));
  EXPECT_FALSE(PatchSignature::Verify(contents, Bytes(signature.begin(), signature.end() - 1), publisher.PublicKeyHex()));
  EXPECT_FALSE(PatchSignature::Verify(contents, signature, "zz"));
  EXPECT_FALSE(PatchSignature::Verify(contents, signature, publisher.PublicKeyHex().substr(2)));
  // The built-in key is the publisher's, not this test's.
  EXPECT_FALSE(PatchSignature::Verify(contents, signature));
  // Flips one bit of one byte. It comes last because it spoils the signature for further checks.
  signature[10] ^= 1;
  EXPECT_FALSE(PatchSignature::Verify(contents, signature, publisher.PublicKeyHex()));
}

TEST(PatchSignatureTest, TheCanonicalFormSeparatesItemBoundaries) {
  // Joined without boundaries, both lists would read "ab".
  PatchContents joined;
  joined.luaFiles = {"ab"};
  PatchContents split;
  split.luaFiles = {"a", "b"};
  EXPECT_NE(PatchSignature::CanonicalForm(joined), PatchSignature::CanonicalForm(split));
  const std::string form = PatchSignature::CanonicalForm(PatchContents{0x01020304, {}, {}, {}, {}});
  // The length 12 is given because the text starts with zero bytes. It is an eight-byte size of 4,
  // then the version code, highest byte first.
  EXPECT_NE(form.find(std::string("\0\0\0\0\0\0\0\x04\x01\x02\x03\x04", 12)), std::string::npos);
}

TEST(PatchSignatureTest, DecodeHexTakesBothCasesAndRefusesAnythingElse) {
  EXPECT_EQ(PatchSignature::DecodeHex("00aBff"), (Bytes{0x00, 0xab, 0xff}));
  EXPECT_EQ(PatchSignature::DecodeHex(""), Bytes{});
  // An odd number of digits gives no result, unlike the empty text, which decodes to no bytes.
  EXPECT_FALSE(PatchSignature::DecodeHex("abc"));
  EXPECT_FALSE(PatchSignature::DecodeHex("0g"));
}

}  // namespace
}  // namespace qemo
