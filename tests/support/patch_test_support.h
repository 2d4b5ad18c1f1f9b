// Shared by the patch tests: a publisher key pair made for the test run, a signer of
// patch loaders, and classes with patch slots whose behaviour the scripts change.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "patch/patch_signature.h"

#define PATCH_CLASS Greeter

namespace qemo::test {

class TestPublisher {
 public:
  TestPublisher() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("no Ed25519 key");
  }
  std::string PublicKeyHex() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
    return Hex(raw, length);
  }
  Bytes Sign(const PatchContents& contents) const {
    const std::string form = PatchSignature::CanonicalForm(contents);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    Bytes signature(64);
    size_t length = signature.size();
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(form.data()),
                       form.size()) != 1) {
      throw std::runtime_error("signing failed");
    }
    return signature;
  }
  // A patch loader's data: the contents and this publisher's signature over them.
  JsonObjectPtr SignedLoader(const PatchContents& contents) const {
    return MakeObject({{"versionCode", contents.versionCode},
                       {"luaFiles", JsonUtil::ToJsonArray(contents.luaFiles)},
                       {"dlls", JsonUtil::ToJsonArray(contents.dlls)},
                       {"pdbs", JsonUtil::ToJsonArray(contents.pdbs)},
                       {"predownloadAssetBundles", JsonUtil::ToJsonArray(contents.predownloadAssetBundles)},
                       {"signature", Hex(Sign(contents))}});
  }
  static std::string Hex(const unsigned char* bytes, size_t length) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
      out.push_back(digits[bytes[i] >> 4]);
      out.push_back(digits[bytes[i] & 15]);
    }
    return out;
  }
  static std::string Hex(const Bytes& bytes) { return Hex(bytes.data(), bytes.size()); }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// An operation of ours, with its slot, for scripts to replace.
class Greeter {
 public:
  std::string Greet(const std::string& name, int32_t times) {
    PATCHABLE(Greet, name, times);
    return "hello " + name;
  }
  JsonObjectPtr Echo(const JsonObjectPtr& value) {
    PATCHABLE(Echo, value);
    return value;
  }
  std::string label = "greeter";
};

}  // namespace qemo::test

#undef PATCH_CLASS
