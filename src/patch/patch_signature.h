// The publisher's signature over a patch loader's contents: Ed25519 over the canonical
// form below, checked with the publisher's public key before anything of it runs.
//
// Canonical form (all integers unsigned big-endian):
//   field(x)  = 8-byte length of x, then the bytes of x
//   list(xs)  = 8-byte count, then field(x) for each x in order
//   form      = field("qemo-hotfix-v1")
//               field(4-byte version code, two's complement)
//               list(Lua files) list(assemblies) list(symbol files) list(pre-download bundle names)
// A loader that lists the scene scripts it vouches for is signed over the second form,
//   form      = field("qemo-hotfix-v2") ... as above ... list(scene script digests)
// so that the list cannot be added to, or dropped from, a loader signed without it.
// Every byte of every item is covered, and no two different contents share a form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_util.h"

namespace qemo {

struct PatchContents {
  int32_t versionCode = 0;
  std::vector<std::string> luaFiles;
  std::vector<std::string> dlls;
  std::vector<std::string> pdbs;
  std::vector<std::string> predownloadAssetBundles;
  // The SHA-256 digests (64 lower-case hex digits) of the scene scripts that may run
  // from bundles; none when the loader has no such list (the first form).
  std::optional<std::vector<std::string>> sceneScripts = std::nullopt;
};

class PatchSignature {
 public:
  // The publisher's Ed25519 public key, 64 hex digits. A deployment setting the app's
  // options may replace; the built-in one is the publisher's public key (no secret).
  static inline std::string PUBLIC_KEY = "6cc07532e2f4ee5152408a53853484a2456e6528381373c572fcdd0c1d519ed4";

  static constexpr const char* FORM_V1 = "qemo-hotfix-v1";
  static constexpr const char* FORM_V2 = "qemo-hotfix-v2";

  static std::string CanonicalForm(const PatchContents& contents);
  // The SHA-256 of the bytes as 64 lower-case hex digits.
  static std::string Sha256Hex(std::string_view bytes);
  // False for a malformed key or signature as well as for a signature that does not match.
  static bool Verify(const PatchContents& contents, const Bytes& signature, std::string_view publicKeyHex);
  static bool Verify(const PatchContents& contents, const Bytes& signature);
  // Hex digits (either case) to bytes; none for an odd length or another character.
  static std::optional<Bytes> DecodeHex(std::string_view hex);
};

}  // namespace qemo
