// qemo-sign-patch as a publisher runs it: a key pair whose secret only its owner reads, and
// a signed loader that the client's patch loader accepts, while a flipped byte or another
// key's signature is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/file_util.h"
#include "core/json.h"
#include "launch/hotfix_loader.h"
#include "patch/lua_behaviour.h"
#include "patch/patch_signature.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Drives qemo-sign-patch from end to end: keygen makes a key pair, sign turns Lua sources into a
// loader file, and the client's own loader and signature code decides whether to accept it. The
// public key the client checks with is a static shared by the whole process. The constructor
// therefore saves it, ClientAccepts overwrites it and the destructor puts it back, or tests that
// run later would verify with a key made here.
class SignPatchTest : public ::testing::Test {
 protected:
  SignPatchTest() { savedKey = PatchSignature::PUBLIC_KEY; }
  ~SignPatchTest() override {
    PatchSignature::PUBLIC_KEY = savedKey;
    LuaBehaviour::TrustScripts({});
  }
  test::ToolRun Tool(const std::string& arguments) {
    return test::RunTool(std::string(QEMO_SIGN_PATCH) + " " + arguments, folder.path() / "run");
  }
  // A key pair in a folder of that name; its public key.
  std::string Keygen(const std::string& name) {
    const test::ToolRun run = Tool("keygen " + (folder.path() / name).string());
    EXPECT_EQ(run.status, 0) << run.err;
    // Cut to 64 characters, so that a line end after the key does not become part of it. A missing
    // file gives an empty string, which the size check in the first test catches.
    return FileUtil::ReadString((folder.path() / name / "patch.pub").string()).value_or("").substr(0, 64);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = folder.path() / name;
    FileUtil::WriteString(path.string(), text);
    return path;
  }
  // The loader the client makes of the bundle source, checked with the public key.
  bool ClientAccepts(const fs::path& out, const std::string& publicKey) {
    const auto text = FileUtil::ReadString((out / "HotfixLoader.json").string());
    if (!text) return false;
    auto loader = HotfixLoader::FromJson(ParseJsonObject(*text));
    PatchSignature::PUBLIC_KEY = publicKey;
    // False covers a loader that could not be made as well as a signature that does not fit, so a
    // tampered file may be refused at either step.
    return loader && loader->VerifySignature();
  }

  test::TempFolder folder{"sign_patch"};
  std::string savedKey;
};

TEST_F(SignPatchTest, TheSecretIsTheOwnersAloneAndNeverOverwritten) {
  const std::string publicKey = Keygen("keys");
  EXPECT_EQ(publicKey.size(), 64u);
  struct stat info {};
  ASSERT_EQ(stat((folder.path() / "keys/patch.key").c_str(), &info), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write and gives group and
  // others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  const std::string secret = FileUtil::ReadString((folder.path() / "keys/patch.key").string()).value_or("");
  // A second keygen into the same folder must fail and also leave the secret as it was, since a
  // new one would no longer fit the public key already handed out.
  EXPECT_NE(Tool("keygen " + (folder.path() / "keys").string()).status, 0);
  EXPECT_EQ(FileUtil::ReadString((folder.path() / "keys/patch.key").string()).value_or(""), secret);
}

TEST_F(SignPatchTest, TheClientAcceptsTheSignedLoaderAndRefusesAFlippedByteOrAnotherKey) {
  const std::string publicKey = Keygen("keys");
  const std::string otherKey = Keygen("other");
  const fs::path lua = Write("patch.lua", "hotfix.install('UIPlayerInfo.ScoreText', function(self, s) return s .. '分' end)");
  const fs::path script = Write("scene.lua", "function oncreated() end");
  const fs::path out = folder.path() / "out";
  const test::ToolRun run = Tool("sign --key " + (folder.path() / "keys/patch.key").string() + " --version 10801 --lua " +
                                 lua.string() + " --scene-script " + script.string() + " --out " + out.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(out / "bundle.json"));
  EXPECT_TRUE(ClientAccepts(out, publicKey));
  EXPECT_FALSE(ClientAccepts(out, otherKey));
  EXPECT_EQ(Tool("verify --public " + (folder.path() / "keys/patch.pub").string() + " " + out.string()).status, 0);
  // --public takes the key itself here and the path of a key file in the line above.
  EXPECT_EQ(Tool("verify --public " + otherKey + " " + out.string()).status, 1);

  // The scene script's digest is signed in: the list cannot be dropped or changed.
  const std::string signedText = FileUtil::ReadString((out / "HotfixLoader.json").string()).value_or("");
  const std::string digest = PatchSignature::Sha256Hex("function oncreated() end");
  ASSERT_NE(signedText.find(digest), std::string::npos);
  // Four single changes: the Lua text, the digest swapped for another of the same length, the name
  // of the member that holds the list, and the version.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"'分'", "'点'"}, {digest, std::string(64, 'a')}, {"\"sceneScripts\"", "\"otherMember\""}, {"10801", "10802"}}) {
    std::string tampered = signedText;
    // Works on a new copy of the signed text each round, so one change is tested at a time. If
    // `from` were absent, replace would throw and the test would fail instead of checking an
    // unchanged file.
    tampered.replace(tampered.find(from), from.size(), to);
    FileUtil::WriteString((out / "HotfixLoader.json").string(), tampered);
    EXPECT_FALSE(ClientAccepts(out, publicKey)) << from << " -> " << to;
  }
}

// The first line lacks --key, the second gives a word where the version number belongs, and the
// third names an unknown command. Status 2 keeps these apart from the 1 of a refused signature.
TEST_F(SignPatchTest, ABadCommandLineExitsWithTwo) {
  EXPECT_EQ(Tool("sign --version 10801 --out x").status, 2);
  EXPECT_EQ(Tool("sign --key k --version ten --out x").status, 2);
  EXPECT_EQ(Tool("frobnicate").status, 2);
}

}  // namespace
}  // namespace qemo
