// qemo-patch-keys run as a reviewer runs it: over the real src/ against the checked-in
// list, and over small source folders that show each rule and each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/file_util.h"
#include "support/source_dir.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Runs the key scanner as a child process and compares its exit status, standard output and
// standard error with tables of cases. Scan writes a case's files into a fresh src folder and has
// the tool print the keys found there, while --check and --write take a layers file and work on
// the key lists kept beside the code. Keys and differences are expected on standard output and
// faults on standard error, where newlines are counted so that a test can demand a single message.
// The largest table edits copies of the small client under tests/tools/patch_keys.
size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class PatchKeysTest : public ::testing::Test {
 protected:
  test::ToolRun Run(const std::string& arguments) const {
    return test::RunTool(std::string(QEMO_PATCH_KEYS) + " " + arguments, temp.path());
  }
  void Write(const fs::path& path, const std::string& text) const {
    // The parent folders come first, since an ofstream does not create them and would fail without
    // a word.
    fs::create_directories(path.parent_path());
    // Binary mode keeps a newline one byte on every platform, so the file holds exactly the text
    // the case spells out.
    std::ofstream(path, std::ios::binary) << text;
  }
  // A source folder of the given files, scanned.
  test::ToolRun Scan(const std::vector<std::pair<std::string, std::string>>& files) const {
    const fs::path src = temp.path() / "src";
    // The cases of one test share the temporary folder, so the files of the case before must go,
    // or their keys would turn up in this one's output.
    fs::remove_all(src);
    fs::create_directories(src);
    for (const auto& [name, text] : files) Write(src / name, text);
    return Run("--src " + src.string());
  }

  test::TempFolder temp{"patch_keys"};
};

// A rename in src/ detaches deployed patches; it must show up here first.
TEST_F(PatchKeysTest, TheCheckedInListMatchesTheCode) {
  const test::ToolRun run = Run("--check " QEMO_SOURCE_DIR "/layers.txt");
  EXPECT_EQ(run.status, 0) << run.err << run.out
                           << "regenerate with: build/default/tools/qemo-patch-keys --write layers.txt";
}

// Keys come out sorted, whatever their order in the source: Send, Send/2, Parse/text, Parse are
// printed as Parse, Parse/text, Send, Send/2. A tag after the slash tells overloads apart and
// stands before the template parameters, from which namespaces are dropped, so Get/one with
// engine::Label gives Store.Get/one<Label>.
TEST_F(PatchKeysTest, KeysFollowTheRule) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // The whole of standard output, compared exactly, so a stray key fails a case as surely as a
    // lost one.
    const char* keys;
  } cases[] = {
      {"overload tags, numeric and word",
       {{"a.cpp",
         "#include \"core/patch_slot.h\"\n#define PATCH_CLASS Net\n"
         "void Net::Send() { PATCHABLE_VOID(Send); }\n"
         "void Net::Send(int a, int b) { PATCHABLE_VOID(Send/2, a, b); }\n"
         "int Net::Parse(std::string s) { PATCHABLE_STATIC(Parse/text, s); }\n"
         "int Net::Parse(int n) { PATCHABLE_STATIC(Parse, n); }\n"}},
       "Net.Parse\nNet.Parse/text\nNet.Send\nNet.Send/2\n"},
      {"template parameters as written, namespaces left out",
       {{"store.h",
         "#pragma once\n#define PATCH_CLASS Store\n"
         "template <class T> T* Instance() { PATCH_TEMPLATE(T); PATCHABLE_STATIC(Instance); }\n"
         "template <class... A> void Raise(A... a) { PATCH_TEMPLATE(A...); PATCHABLE_VOID(Raise, a...); }\n"
         "template <> int Get<engine::Label>() { PATCH_TEMPLATE(engine::Label); PATCHABLE(Get/one); }\n"
         "template <class K, class V> V Pick() { PATCH_TEMPLATE(K, V); PATCHABLE(Pick); }\n"
         "void Plain() { PATCHABLE_VOID(Plain); }\n"
         "#undef PATCH_CLASS\n"}},
       "Store.Get/one<Label>\nStore.Instance<T>\nStore.Pick<K,V>\nStore.Plain\nStore.Raise<A...>\n"},
      {"a redefined class and routine forms",
       {{"two.cpp",
         "#define PATCH_CLASS Package\nvoid Package::Encode() { PATCHABLE_STATIC_VOID(Encode); }\n"
         "#undef PATCH_CLASS\n#define PATCH_CLASS Decoder\nvoid Decoder::Feed() { PATCHABLE_VOID(Feed); }\n"
         "Routine Decoder::Run() { PATCHABLE_ROUTINE(Run); }\n"
         "Routine Decoder::Wait() { PATCHABLE_STATIC_ROUTINE(Wait); }\n"}},
       "Decoder.Feed\nDecoder.Run\nDecoder.Wait\nPackage.Encode\n"},
      {"a call over several lines",
       {{"long.cpp",
         "#define PATCH_CLASS Store\nbool Store::Request(int a, int b, int c, int d, int e) {\n"
         "  PATCHABLE(\n      Request/5,\n      a, b, (c),\n      d, e);\n}\n"}},
       "Store.Request/5\n"},
      {"comments, literals, macro definitions and skipped files hold no operations",
       {{"a.cpp",
         "#define PATCH_CLASS Net\n"
         "// PATCHABLE(InComment);\n/* PATCHABLE(InBlock,\n x); */\n"
         "const char* s = \"PATCHABLE(InString)\"; const char* r = R\"x(PATCHABLE(InRaw))x\";\n"
         "#define PATCH_FORWARD(m) \\\n  PATCHABLE(m)\n"
         "int n = 1'000; char q = '('; void Net::Real() { PATCHABLE_VOID(Real); }\n"},
        {"engine/label.cpp", "void Label::Draw() { PATCHABLE_VOID(Draw); }\n"},
        {"core/patch_slot.h", "#define PATCHABLE(Method, ...) x\n"},
        {"notes.txt", "PATCHABLE(Text);\n"}},
       "Net.Real\n"},
  };
  // In the last case engine/label.cpp sets no PATCH_CLASS. Were it scanned, the run would end in a
  // fault and not just print one key too many.
  for (const Case& c : cases) {
    const test::ToolRun run = Scan(c.files);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.keys) << c.what;
  }
}

TEST_F(PatchKeysTest, FaultsNameTheirPlace) {
  // PATCH_CLASS holds from its #define to its #undef or to the end of the file. A slot outside
  // that stretch has no class to form a key with, and three cases plant one there: before the
  // #define, after the #undef, and in the file that follows.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> named;  // each must stand in the one line on standard error
  } cases[] = {
      {"a duplicate key names both places",
       {{"a.cpp", "#define PATCH_CLASS Net\n\nvoid Net::Send() { PATCHABLE_VOID(Send); }\n"},
        {"b/b.cpp", "\n#define PATCH_CLASS Net\n\n\nvoid Net::Send(int a) { PATCHABLE_VOID(Send, a); }\n"}},
       {"Net.Send", "a.cpp:3", "b.cpp:5"}},
      {"line numbers count the lines of a long call",
       {{"a.cpp",
         "#define PATCH_CLASS Net\nvoid Net::A(int a) {\n  PATCHABLE_VOID(A,\n    a);\n}\n"
         "void Net::B() { PATCHABLE_VOID(A); }\n"}},
       {"Net.A", "a.cpp:3", "a.cpp:6"}},
      {"a macro before any PATCH_CLASS",
       {{"a.cpp", "#include \"x.h\"\nvoid Net::Send() { PATCHABLE_VOID(Send); }\n#define PATCH_CLASS Net\n"}},
       {"a.cpp:2", "PATCH_CLASS"}},
      {"a macro after the header undefined its class",
       {{"h.h",
         "#define PATCH_CLASS Net\ninline void Send() { PATCHABLE_VOID(Send); }\n#undef PATCH_CLASS\n"
         "inline void Stray() { PATCHABLE_VOID(Stray); }\n"}},
       {"h.h:4", "PATCH_CLASS"}},
      {"a class does not carry over into the next file",
       {{"a.cpp", "#define PATCH_CLASS Net\nvoid Net::A() { PATCHABLE_VOID(A); }\n"},
        {"b.cpp", "void Net::B() { PATCHABLE_VOID(B); }\n"}},
       {"b.cpp:1", "PATCH_CLASS"}},
      {"a call never closed",
       {{"a.cpp", "#define PATCH_CLASS Net\nvoid Net::A() {\n  PATCHABLE_VOID(A;\n}\n"}},
       {"a.cpp:3"}},
      {"a tag left empty",
       {{"a.cpp", "#define PATCH_CLASS Net\nvoid Net::A(int a) { PATCHABLE_VOID(A/, a); }\n"}},
       {"a.cpp:2", "A/"}},
      {"spaces in a tag, which the key would keep",
       {{"a.cpp", "#define PATCH_CLASS Net\nvoid Net::A(int a) { PATCHABLE_VOID(A / 1, a); }\n"}},
       {"a.cpp:2", "A / 1"}},
  };
  for (const Case& c : cases) {
    const test::ToolRun run = Scan(c.files);
    EXPECT_EQ(run.status, 1) << c.what;
    // A fault withholds the key list altogether: a.cpp in the carry-over case has a good key, yet
    // it is not printed.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(Lines(run.err), 1u) << c.what << ": " << run.err;
    for (const std::string& part : c.named)
      EXPECT_NE(run.err.find(part), std::string::npos) << c.what << ": " << run.err;
  }
}

TEST_F(PatchKeysTest, CheckShowsBothSidesOfADifferenceAndWriteMakesAListThatPasses) {
  const fs::path src = temp.path() / "src";
  Write(src / "net" / "a.cpp",
        "#define PATCH_CLASS Net\nvoid Net::Send() { PATCHABLE_VOID(Send); }\nvoid Net::Open() { PATCHABLE_VOID(Open); "
        "}\n");
  // Names net as a library, whose list is then looked for in src/net/patch_keys.txt.
  const fs::path layers = temp.path() / "layers.txt";
  Write(layers, "net\n");
  const fs::path list = src / "net" / "patch_keys.txt";
  const std::string checkLine = "--src " + src.string() + " --check " + layers.string();

  // The code has Send and Open. This list has Send, lacks Open and adds Close, so one difference
  // lies on each side, and the comment and the blank line must count as neither.
  Write(list, "# comment lines are not keys\nNet.Send\n\nNet.Close\n");
  test::ToolRun run = Run(checkLine);
  EXPECT_EQ(run.status, 1);
  // A plus marks a key that the code has and the list lacks, a minus a listed key with no slot
  // behind it.
  EXPECT_EQ(run.out, "+ Net.Open\n- Net.Close\n");
  EXPECT_EQ(Lines(run.err), 1u) << run.err;

  // The argument is the layers file again, but what gets brought up to date is the library's own
  // list, as the repeated check shows.
  run = Run("--src " + src.string() + " --write " + layers.string());
  EXPECT_EQ(run.status, 0) << run.err;
  run = Run(checkLine);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
}

// The stricter check over a small client (tests/tools/patch_keys/): as checked in it
// passes; each fault planted in a copy fails it and names its place.
TEST_F(PatchKeysTest, TheCheckFindsSlotsLeavingArgumentsOutAndOperationsWithoutASlot) {
  const fs::path fixture = fs::path(QEMO_SOURCE_DIR) / "tests" / "tools" / "patch_keys";
  struct Case {
    const char* what;
    std::string file;  // relative to the fixture
    std::string from;  // replaced by `to`; empty: `to` is the whole file (empty too: the file is removed)
    std::string to;
    // Missing slots and arguments are reported on standard error, differing keys on standard
    // output, and one edit can cause both: taking the slot out of Watch prints "- Session.Watch"
    // and also the message that it has no patch slot.
    int status;
    std::string out;
    std::vector<std::string> named;  // each in standard error
    // Left empty where the edited file is not the one with the line at fault. Dropping the
    // Session.Entry.* exemption, for example, is an edit of the exemptions, while the function
    // then lacking a slot stands in session.h.
    std::string at = "";             // the fault names the line of this text of `file` after the edit
  } cases[] = {
      {"as checked in", "", "", "", 0, "", {}},
      {"a slot leaving out an argument of a signature over two lines, with defaults",
       "src/net/session.cpp",
       "PATCHABLE(Send, route, message, retries);",
       "PATCHABLE(Send, route, retries);",
       1,
       "",
       {"Session.Send", "does not pass message"},
       "PATCHABLE(Send"},
      {"a template's slot in a header leaving out a const& argument",
       "src/net/session.h",
       "PATCHABLE(Read, path);",
       "PATCHABLE(Read);",
       1,
       "",
       {"Session.Read<T>", "does not pass path"},
       "PATCHABLE(Read"},
      {"a slot leaving out a pointer to a member function",
       "src/net/session.cpp",
       "PATCHABLE_VOID(Watch, listener, method);",
       "PATCHABLE_VOID(Watch, listener);",
       1,
       "",
       {"Session.Watch", "does not pass method"},
       "PATCHABLE_VOID(Watch"},
      {"the mark on the line before the slot",
       "src/net/session.cpp",
       "  PATCHABLE_VOID(On, route);  // patch: not passed handler (a callback a patch file cannot call)",
       "  // patch: not passed handler (a callback a patch file cannot call)\n  PATCHABLE_VOID(On, route);",
       0,
       "",
       {}},
      {"a mark naming another argument",
       "src/net/session.cpp",
       "not passed handler (",
       "not passed route (",
       1,
       "",
       {"Session.On", "marked not passed: route; not passed: handler"},
       "PATCHABLE_VOID(On"},
      {"a mark with no reason",
       "src/net/session.cpp",
       "(a callback a patch file cannot call)",
       "()",
       1,
       "",
       {"Session.On", "no reason"},
       "PATCHABLE_VOID(On"},
      {"a parameter with no name",
       "src/app/runner.cpp",
       "int Run(int frames, double speed) {\n    PATCHABLE(Run, frames, speed);\n    return static_cast<int>(frames * "
       "speed);",
       "int Run(int frames, double) {\n    PATCHABLE(Run, frames);\n    return frames;",
       1,
       "",
       {"Runner.Run", "parameter 2"},
       "PATCHABLE(Run"},
      {"an out-of-line member without a slot",
       "src/net/session.cpp",
       "  PATCHABLE_VOID(Watch, listener, method);\n",
       "",
       1,
       "- Session.Watch\n",
       {"Session.Watch has no patch slot"},
       "void Session::Watch("},
      {"an inline member without a slot",
       "src/net/session.h",
       "  State Current() const { return state_; }",
       "  State Current() const { return state_; }\n  int Retries() const { return LIMIT; }",
       1,
       "",
       {"Session.Retries has no patch slot"},
       "int Retries()"},
      {"a nested class's member once its exemption is gone",
       "src/patch_exemptions.txt",
       "  Session.Entry.*\n",
       "",
       1,
       "",
       {"Session.Entry.Count has no patch slot"}},
      {"an exemption that exempts nothing",
       "src/patch_exemptions.txt",
       "  Session.Host\n",
       "  Session.Host\n  Session.Gone\n",
       1,
       "",
       {"Session.Gone exempts no function"},
       "Session.Gone"},
      {"an exemption with no reason above it",
       "src/patch_exemptions.txt",
       "# What the fixture leaves without slots.\n",
       "  Session.Gone\n",
       1,
       "",
       {"Session.Gone", "why:"}},
      {"a slot inside a lambda, not at the head of its operation",
       "src/net/session.cpp",
       "auto accepted = [&](int code) {",
       "auto accepted = [&](int code) {\n    PATCHABLE(Accepted, code);",
       1,
       "+ Session.Accepted\n",
       {"Session.Accepted is not the first statement"},
       "PATCHABLE(Accepted"},
      {"a library's list missing", "src/app/patch_keys.txt", "", "", 1, "+ Runner.Run\n", {"app/patch_keys.txt"}},
      {"a list left in a folder that is no library",
       "src/patch_keys.txt",
       "",
       "Runner.Run\n",
       1,
       "- Runner.Run\n",
       {"src/patch_keys.txt"}},
      {"a source file in no library", "src/loose.cpp", "", "int x;\n", 1, "", {"loose.cpp is in no library"}},
  };
  for (const Case& c : cases) {
    const fs::path tree = temp.path() / "tree";
    // A fresh copy for each case, so that edits do not add up and the checked-in fixture is left
    // alone.
    fs::remove_all(tree);
    fs::copy(fixture, tree, fs::copy_options::recursive);
    const fs::path file = tree / c.file;
    // The first case names no file and so passes by all three branches, which leaves the copy
    // unedited. Testing for two empty texts has to come before testing for an empty `from` alone,
    // or a removal would write an empty file instead.
    if (c.from.empty() && c.to.empty() && !c.file.empty()) {
      fs::remove(file);
    } else if (c.from.empty() && !c.file.empty()) {
      Write(file, c.to);
    } else if (!c.file.empty()) {
      std::string text = FileUtil::ReadString(file.string()).value_or("");
      const size_t at = text.find(c.from);
      // The cases quote the fixture word for word. When the fixture changes and a quote no longer
      // matches, the test stops here with the case's name; replace would otherwise throw on a
      // position past the end.
      ASSERT_NE(at, std::string::npos) << c.what;
      text.replace(at, c.from.size(), c.to);
      Write(file, text);
    }
    // No --src is given: the tool finds the sources from the place of layers.txt, so the copy is
    // scanned and not the real src/.
    const test::ToolRun run = Run("--check " + (tree / "layers.txt").string());
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
    // A passing check has to be silent. A failing one is searched for its parts alone, so it may
    // print further lines.
    if (c.status == 0) {
      EXPECT_EQ(run.err, "") << c.what;
    }
    for (const std::string& part : c.named)
      EXPECT_NE(run.err.find(part), std::string::npos) << c.what << ": " << run.err;
    if (!c.at.empty()) {
      // Read again after the edit, since the tool counts lines in the changed text and an edit can
      // add or remove some.
      const std::string text = FileUtil::ReadString(file.string()).value_or("");
      const size_t at = text.find(c.at);
      ASSERT_NE(at, std::string::npos) << c.what;
      const std::string place =
          file.filename().string() + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) + ":";
      EXPECT_NE(run.err.find(place), std::string::npos) << c.what << ": " << place << " in " << run.err;
    }
  }
}

TEST_F(PatchKeysTest, BadCommandLinesAndUnreadablePlaces) {
  const std::string src = (temp.path() / "src").string();
  // The folder has to exist, so that the cases naming it fail for their other arguments and not
  // for a missing source folder.
  fs::create_directories(src);
  struct Case {
    std::string arguments;
    // Status 2 is for a command line that makes no sense: an unknown option, a stray word, a
    // missing value, --src given twice, or --check together with --write. Status 1 is for a
    // well-formed one whose folder or file cannot be read or written.
    int status;
  } cases[] = {
      {"--frobnicate", 2},
      {"stray", 2},
      {"--src", 2},
      {"--check", 2},
      {"--src " + src + " --src " + src, 2},
      {"--src " + src + " --check a.txt --write b.txt", 2},
      {"--src " + (temp.path() / "missing").string(), 1},
      {"--src " + src + " --check " + (temp.path() / "missing.txt").string(), 1},
      {"--src " + src + " --write " + (temp.path() / "no" / "such" / "list.txt").string(), 1},
  };
  for (const Case& c : cases) {
    const test::ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // One line is the whole message, even for a bad command line, so no longer help text may
    // follow it.
    EXPECT_EQ(Lines(run.err), 1u) << c.arguments << ": " << run.err;
  }
}

}  // namespace
}  // namespace qemo
