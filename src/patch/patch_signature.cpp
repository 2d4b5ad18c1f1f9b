/*
 * Turns a loader's contents into one byte string and checks an Ed25519 signature over it with
 * OpenSSL. Verify decodes the hex key, checks both sizes, builds the canonical form and has
 * OpenSSL compare; a step that fails returns false. Signer and verifier must build identical
 * bytes, so a change to the order or the widths here makes existing signatures fail.
 */
#include "patch/patch_signature.h"

#include <openssl/evp.h>

#include <memory>

#include "core/hex.h"
#include "core/patch_slot.h"

#define PATCH_CLASS PatchSignature

namespace qemo {

namespace {

constexpr size_t KEY_SIZE = 32;
constexpr size_t SIGNATURE_SIZE = 64;

// Writes the low bytes of the value, highest first: 258 in 4 bytes becomes 00 00 01 02.
void AppendUint(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void AppendField(std::string& out, std::string_view field) {
  AppendUint(out, field.size(), 8);
  out.append(field);
}

void AppendList(std::string& out, const std::vector<std::string>& list) {
  AppendUint(out, list.size(), 8);
  for (const auto& item : list) AppendField(out, item);
}

}  // namespace

std::string PatchSignature::CanonicalForm(const PatchContents& contents) {
  PATCHABLE_STATIC(CanonicalForm, &contents);
  std::string out;
  // Presence of the list decides, not its length: a present but empty one still selects the second
  // form and adds a zero count.
  AppendField(out, contents.sceneScripts ? FORM_V2 : FORM_V1);
  std::string version;
  // A negative code keeps its bit pattern, so -1 is written as ff ff ff ff.
  AppendUint(version, static_cast<uint32_t>(contents.versionCode), 4);
  AppendField(out, version);
  AppendList(out, contents.luaFiles);
  AppendList(out, contents.dlls);
  AppendList(out, contents.pdbs);
  AppendList(out, contents.predownloadAssetBundles);
  if (contents.sceneScripts) AppendList(out, *contents.sceneScripts);
  return out;
}

std::string PatchSignature::Sha256Hex(std::string_view bytes) {
  PATCHABLE_STATIC(Sha256Hex, bytes);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty result means that OpenSSL failed; empty input still has a digest of 64 digits.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  return ToHex(digest, length);
}

bool PatchSignature::Verify(const PatchContents& contents, const Bytes& signature, std::string_view publicKeyHex) {
  PATCHABLE_STATIC(Verify, &contents, signature, publicKeyHex);
  auto key = DecodeHex(publicKeyHex);
  if (!key || key->size() != KEY_SIZE || signature.size() != SIGNATURE_SIZE) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing, which is also why the message is
  // passed whole in a single call.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  const std::string form = CanonicalForm(contents);
  // Only 1 is a match; OpenSSL reports a mismatch or an error with other values.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(form.data()), form.size()) == 1;
}

bool PatchSignature::Verify(const PatchContents& contents, const Bytes& signature) {
  PATCHABLE_STATIC(Verify/2, &contents, signature);
  return Verify(contents, signature, PUBLIC_KEY);
}

std::optional<Bytes> PatchSignature::DecodeHex(std::string_view hex) {
  PATCHABLE_STATIC(DecodeHex, hex);
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half of the byte: "1f" gives 1 * 16 + 15 = 31.
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace qemo
