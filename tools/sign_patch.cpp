// qemo-sign-patch: the publisher's side of the patch loader's signature.
//   qemo-sign-patch keygen DIR
//       a new Ed25519 key pair: DIR/patch.key (the secret, 64 hex digits, mode 0600; an
//       existing one is never overwritten) and DIR/patch.pub (the public key the client
//       takes with --patch-key); prints the public key
//   qemo-sign-patch sign --key SECRET --version N --lua F... [--assembly F [--symbols F]]...
//                        [--scene-script F]... [--predownload NAME]... --out DIR
//       writes the source of the bundle "hotfix/hotfixloader" into DIR (bundle.json and
//       HotfixLoader.json, for qemo-pack): the files' texts, the scene scripts' SHA-256
//       digests (a loader with scene scripts is signed over the second form) and the signature
//   qemo-sign-patch verify --public HEX|FILE DIR
//       checks DIR/HotfixLoader.json against the public key; exit 0 when it verifies, 1 not
// Exit 2 for a bad command line, 1 for a file that cannot be read or written.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/hex.h"
#include "core/json.h"
#include "core/json_util.h"
#include "patch/patch_signature.h"

using namespace qemo;

namespace {

// Dispatches one command from main to Keygen, Sign or Verify, each of which gets the remaining
// arguments and returns the exit code of the process. Sign and Verify meet in PatchContents: Sign
// fills it from files and signs its canonical form, while Verify rebuilds it from the written JSON
// and checks the signature over it. A field added to one side therefore has to be added to the
// other. Keygen's secret file is what Sign takes as its key, and its public file, or the hex
// inside, is what Verify takes.
constexpr const char* kSecretFile = "patch.key";
constexpr const char* kPublicFile = "patch.pub";
constexpr const char* kUsage =
    "usage: qemo-sign-patch keygen DIR\n"
    "       qemo-sign-patch sign --key SECRET --version N --lua F... [--assembly F [--symbols F]]...\n"
    "                            [--scene-script F]... [--predownload NAME]... --out DIR\n"
    "       qemo-sign-patch verify --public HEX|FILE DIR\n";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Returns the exit code as well as printing, so a caller can end with "return Usage(...)".
int Usage(const std::string& why) {
  std::cerr << "qemo-sign-patch: " << why << "\n" << kUsage;
  return 2;
}

// Strips the end only: "ab12\r\n" becomes "ab12", while leading blanks stay. Key files need this
// because Keygen ends them with a newline, which is not a hex digit.
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Writes a file only its owner may read; false when it exists or cannot be made.
bool WriteSecret(const std::string& path, const std::string& text) {
  // O_EXCL makes the existence check and the creation one step, and the mode applies from
  // creation, so the secret is at no moment readable by others.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands first so that the descriptor is released even after a failed or short write, and
  // its own failure counts too.
  return close(fd) == 0 && ok;
}

int Keygen(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("keygen takes one folder");
  const std::filesystem::path dir = args[0];
  std::error_code error;
  // The error_code overload does not throw; a folder that could not be made shows up when
  // WriteSecret fails to open its file.
  std::filesystem::create_directories(dir, error);
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  unsigned char secret[32], publicKey[32];
  // The lengths go in as buffer capacities and come back as the bytes written; 32 bytes give the
  // 64 hex digits.
  size_t secretLength = sizeof secret, publicLength = sizeof publicKey;
  if (!key || EVP_PKEY_get_raw_private_key(key.get(), secret, &secretLength) != 1 ||
      EVP_PKEY_get_raw_public_key(key.get(), publicKey, &publicLength) != 1) {
    std::cerr << "qemo-sign-patch: no Ed25519 key could be made\n";
    return 1;
  }
  const std::string secretPath = (dir / kSecretFile).string();
  // The secret goes first: when one is already there, the command stops before touching the public
  // file, so an existing pair stays matched.
  if (!WriteSecret(secretPath, ToHex(secret, secretLength) + "\n")) {
    std::cerr << "qemo-sign-patch: cannot write " << secretPath << " (it must not exist yet)\n";
    return 1;
  }
  const std::string publicHex = ToHex(publicKey, publicLength);
  FileUtil::WriteString((dir / kPublicFile).string(), publicHex + "\n");
  std::cout << publicHex << "\n";
  return 0;
}

// Reports the failure itself, so callers only have to return 1.
std::optional<std::string> ReadText(const std::string& path) {
  std::optional<std::string> text = FileUtil::ReadString(path);
  if (!text) std::cerr << "qemo-sign-patch: cannot read " << path << "\n";
  return text;
}

// Parses the options, reading each listed file as it comes up, then loads the key, signs the
// canonical form and writes the two JSON files. Nothing is written until signing has succeeded.
int Sign(const std::vector<std::string>& args) {
  std::string keyPath, out, list;
  std::optional<int64_t> version;
  PatchContents contents;
  std::vector<std::string> sceneScripts;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0) {
      // Any option ends the list before it, so in "--lua a b --out d c" the files a and b are Lua
      // and c is refused as unexpected.
      list.clear();
      const bool single = arg == "--key" || arg == "--version" || arg == "--out";
      if (single) {
        if (i + 1 >= args.size()) return Usage(arg + " needs a value");
        // The value is taken as it stands, without a check for leading dashes, so a negative
        // version gets through to the parser.
        const std::string& value = args[++i];
        if (arg == "--key") keyPath = value;
        if (arg == "--out") out = value;
        if (arg == "--version") {
          try {
            size_t used = 0;
            version = std::stoll(value, &used);
            // stoll stops at the first non-digit: "12abc" gives 12 with used at 2 of 5 characters
            // and is refused. 3000000000 parses but exceeds INT32_MAX, so it is refused as well.
            if (used != value.size() || *version < INT32_MIN || *version > INT32_MAX) version.reset();
          } catch (const std::exception&) {
          }
          if (!version) return Usage("--version takes a whole number");
        }
      } else if (arg == "--lua" || arg == "--assembly" || arg == "--symbols" || arg == "--scene-script" ||
                 arg == "--predownload") {
        // Bare arguments that follow belong to this option until the next one.
        list = arg;
      } else {
        return Usage("unknown option " + arg);
      }
      continue;
    }
    if (list.empty()) return Usage("unexpected " + arg);
    if (list == "--predownload") {
      contents.predownloadAssetBundles.push_back(arg);
      continue;
    }
    std::optional<std::string> text = ReadText(arg);
    if (!text) return 1;
    if (list == "--lua") contents.luaFiles.push_back(*text);
    if (list == "--assembly") contents.dlls.push_back(*text);
    if (list == "--symbols") contents.pdbs.push_back(*text);
    // Only the digest is kept; the script's text does not enter the loader.
    if (list == "--scene-script") sceneScripts.push_back(PatchSignature::Sha256Hex(*text));
  }
  if (keyPath.empty() || out.empty() || !version) return Usage("sign needs --key, --version and --out");
  // Checked after the whole line is read, so only the totals count: two assemblies with one
  // symbols file pass, one with two do not.
  if (contents.pdbs.size() > contents.dlls.size()) return Usage("more --symbols than --assembly files");
  contents.versionCode = static_cast<int32_t>(*version);
  // Stays unset when there are none, because presence alone marks the second form. The JSON below
  // leaves the field out on the same condition.
  if (!sceneScripts.empty()) contents.sceneScripts = sceneScripts;

  std::optional<std::string> secretHex = ReadText(keyPath);
  if (!secretHex) return 1;
  std::optional<Bytes> secret = PatchSignature::DecodeHex(Trim(*secretHex));
  // A failed decode or a wrong size yields a null key, which the check below reports together with
  // a key OpenSSL rejects.
  Key key(secret && secret->size() == 32
              ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, secret->data(), secret->size())
              : nullptr,
          &EVP_PKEY_free);
  if (!key) {
    std::cerr << "qemo-sign-patch: " << keyPath << " holds no Ed25519 secret key\n";
    return 1;
  }
  // The signature covers this form and not the JSON text, so the layout of the JSON can change
  // without breaking it.
  const std::string form = PatchSignature::CanonicalForm(contents);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[64];
  size_t length = sizeof signature;
  // Ed25519 hashes internally, so the digest argument must be null and the message has to go
  // through the one-shot EVP_DigestSign, not in pieces.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(form.data()),
                     form.size()) != 1) {
    std::cerr << "qemo-sign-patch: signing failed\n";
    return 1;
  }
  auto loader = MakeObject({{"versionCode", contents.versionCode},
                            {"luaFiles", JsonUtil::ToJsonArray(contents.luaFiles)},
                            {"dlls", JsonUtil::ToJsonArray(contents.dlls)},
                            {"pdbs", JsonUtil::ToJsonArray(contents.pdbs)},
                            {"predownloadAssetBundles", JsonUtil::ToJsonArray(contents.predownloadAssetBundles)}});
  if (contents.sceneScripts) loader->Set("sceneScripts", JsonUtil::ToJsonArray(*contents.sceneScripts));
  // Added last, since it is not part of what was signed.
  loader->Set("signature", ToHex(signature, length));
  std::error_code error;
  std::filesystem::create_directories(out, error);
  FileUtil::WriteString((std::filesystem::path(out) / "HotfixLoader.json").string(), WriteJson(JsonValue(loader)));
  // The path here must match the file name written just above.
  FileUtil::WriteString((std::filesystem::path(out) / "bundle.json").string(),
                        R"({"name": "hotfix/hotfixloader", "assets": [{"name": "HotfixLoader", "kind": "text", )"
                        R"("path": "HotfixLoader.json"}]})");
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != "--public") return Usage("verify takes --public HEX|FILE DIR");
  std::string publicHex = args[1];
  // An argument naming an existing file is read as one; anything else is taken as the hex itself.
  if (std::filesystem::is_regular_file(publicHex)) {
    std::optional<std::string> text = ReadText(publicHex);
    if (!text) return 1;
    publicHex = Trim(*text);
  }
  std::optional<std::string> text = ReadText((std::filesystem::path(args[2]) / "HotfixLoader.json").string());
  if (!text) return 1;
  try {
    const JsonObjectPtr data = ParseJsonObject(*text);
    PatchContents contents;
    // A missing list becomes empty and an item that is not a string becomes "", so ["a", 5] gives
    // {"a", ""}. Keeping the place preserves the count and positions of the other items.
    auto texts = [&](const char* key) {
      std::vector<std::string> out;
      if (const JsonValue* list = data->Find(key); list && list->IsArray()) {
        for (const JsonValue& item : *list->ArrayRaw()) out.push_back(item.String() ? *item.String() : "");
      }
      return out;
    };
    const JsonValue* versionCode = data->Find("versionCode");
    // A missing or non-integer version counts as 0, and the signature check then decides.
    contents.versionCode = versionCode && versionCode->IsInteger() ? static_cast<int32_t>(versionCode->NumberAsDouble()) : 0;
    contents.luaFiles = texts("luaFiles");
    contents.dlls = texts("dlls");
    contents.pdbs = texts("pdbs");
    contents.predownloadAssetBundles = texts("predownloadAssetBundles");
    // Tests for presence, not content: even an empty list selects the second form.
    if (data->Find("sceneScripts")) contents.sceneScripts = texts("sceneScripts");
    const JsonValue* signature = data->Find("signature");
    // An absent or non-string signature becomes nullopt and ends as "not verified" without calling
    // PatchSignature::Verify.
    std::optional<Bytes> bytes =
        signature && signature->String() ? PatchSignature::DecodeHex(*signature->String()) : std::nullopt;
    if (bytes && PatchSignature::Verify(contents, *bytes, publicHex)) {
      std::cout << "verified: version " << contents.versionCode << "\n";
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "qemo-sign-patch: " << e.what() << "\n";
  }
  // Reached by a failed check and by an exception from parsing alike; the verdict goes to stdout,
  // the reason for an exception to stderr.
  std::cout << "not verified\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  // The empty check above has to come first, since begin() + 1 needs at least one element.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "keygen") return Keygen(rest);
  if (args[0] == "sign") return Sign(rest);
  if (args[0] == "verify") return Verify(rest);
  return Usage("unknown command " + args[0]);
}
