/*
 * Checks how a command URL becomes a dic with typed argument buckets, and how such a dic reaches
 * the processor registered for its type. The parsing tests call the static parser without an
 * engine. The running tests use a runtime, a log capture and a controller made without outside
 * connections, and read the effects from a journal that Take empties. The service tests use the
 * shared controller with fake network clients, so a push or a link tap travels the whole way to a
 * processor. A throwing processor shows up as a logged exception, which is why many tests end by
 * counting failures in the log.
 */
#include "net/commands/command_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/json.h"
#include "core/json_util.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "services/bridge.h"
#include "store/loom.h"
#include "support/call_journal.h"
#include "support/fake_pomelo_client.h"

namespace qemo {
namespace {

// Without the push registration and the link-tap handler: no connection is made.
class UnconnectedCommandController : public CommandController {
 public:
  UnconnectedCommandController() : CommandController(false) {}
};

// A null dic reads "none", so URLs that give no dic fit in the same table as the others. The whole
// text is compared, so the order of members counts too.
std::string Text(const JsonObjectPtr& dic) { return dic ? WriteJson(dic) : "none"; }

// ---- ParseCommand

TEST(CommandParseTest, UrlsGiveTheirDics) {
  struct Case {
    const char* url;
    const char* dic;
  };
  // The first non-empty piece around "://" is the type; the second is split at '/' into segments,
  // and a segment's values at '&'. So ":////" leaves "//" as the type, and in "a=1=2" what follows
  // the second '=' is dropped. A bucket without values is absent from the dic rather than empty.
  const Case cases[] = {
      {"", "none"},
      {"://", "none"},
      {":////", "{\"type\":\"//\"}"},
      {"goto", "{\"type\":\"goto\"}"},
      {"goto://", "{\"type\":\"goto\"}"},
      {"://goto", "{\"type\":\"goto\"}"},
      {"goto://scene", "{\"type\":\"goto\"}"},
      // Empty pieces between separators are dropped; pieces after the second are ignored.
      {"goto://://scene=x", "{\"type\":\"goto\",\"strData\":[{\"key\":\"scene\",\"values\":[\"x\"]}]}"},
      {"a://b=1://c=2", "{\"type\":\"a\",\"intData\":[{\"key\":\"b\",\"values\":[1]}]}"},
      // A segment without '=' is skipped and the rest is read.
      {"goto://scene=GameTable//sceneId=x",
       "{\"type\":\"goto\",\"strData\":[{\"key\":\"scene\",\"values\":[\"GameTable\"]},"
       "{\"key\":\"sceneId\",\"values\":[\"x\"]}]}"},
      {"t://a=1/junk/b=2/", "{\"type\":\"t\",\"intData\":[{\"key\":\"a\",\"values\":[1]},{\"key\":\"b\",\"values\":[2]}]}"},
      // Repeated keys collect their values in order, each in the bucket of its kind.
      {"t://a=1&x&2/a=2.5/a=3",
       "{\"type\":\"t\",\"intData\":[{\"key\":\"a\",\"values\":[1,2,3]}],"
       "\"strData\":[{\"key\":\"a\",\"values\":[\"x\"]}],\"doubleData\":[{\"key\":\"a\",\"values\":[2.5]}]}"},
      // An empty value list is one empty value; so is an empty value between '&'.
      {"t://a=", "{\"type\":\"t\",\"strData\":[{\"key\":\"a\",\"values\":[\"\"]}]}"},
      {"t://a=1&&2",
       "{\"type\":\"t\",\"intData\":[{\"key\":\"a\",\"values\":[1,2]}],\"strData\":[{\"key\":\"a\",\"values\":[\"\"]}]}"},
      {"t://a=1=2", "{\"type\":\"t\",\"intData\":[{\"key\":\"a\",\"values\":[1]}]}"},
      {"t://=1", "{\"type\":\"t\",\"intData\":[{\"key\":\"\",\"values\":[1]}]}"},
      // Keys and the type are taken as written; only values are unescaped.
      {"t%20x://a%20b=c%20d", "{\"type\":\"t%20x\",\"strData\":[{\"key\":\"a%20b\",\"values\":[\"c d\"]}]}"},
      // An escaped "://" is part of the value.
      {"multi://cmds=a%3A%2F%2F&b%3A%2F%2F",
       "{\"type\":\"multi\",\"strData\":[{\"key\":\"cmds\",\"values\":[\"a://\",\"b://\"]}]}"},
      {"HTTPS://example.com", "{\"type\":\"HTTPS\"}"},
  };
  for (const Case& c : cases) {
    // The rows share one check, so the URL is added to a failure message to tell which row broke.
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Text(CommandController::ParseCommand(c.url)), c.dic);
  }
}

// The one value the dic holds for "v", whichever bucket it is in.
JsonValue OnlyValue(const JsonObjectPtr& dic) {
  // The searched buckets hold lists of entries, each pairing a key with its "values". The key is
  // not compared, so this suits only URLs whose single argument is "v".
  JsonValue found;
  int count = 0;
  for (const char* bucket : {JsonUtil::DIC_STRING_KEY, JsonUtil::DIC_INT_KEY, JsonUtil::DIC_DOUBLE_KEY}) {
    JsonArrayPtr entries = JsonUtil::GetArray(dic, bucket);
    // The parser makes a bucket only when it has a value for it, so usually two of the three are
    // missing.
    if (!entries) continue;
    for (const JsonValue& entry : *entries) {
      for (const JsonValue& value : *JsonUtil::GetArray(entry.Object(), "values")) {
        found = value;
        ++count;
      }
    }
  }
  // Counting across the three buckets catches a value that was split, or filed twice. It is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(count, 1);
  return found;
}

// The kinds are tried from narrow to wide: a 32-bit integer, then a double, then text. 2147483647
// is still an integer, while 2147483648 is one too many and becomes a double; "1e400" fits neither
// and stays text.
TEST(CommandParseTest, ValuesAreUnescapedThenReadAsIntegerDoubleOrText) {
  struct Case {
    const char* value;
    JsonValue expected;
  };
  // On broken UTF-8: "%E4%B8x" begins a three-byte character that 'x' cuts short, so the two bytes
  // give one U+FFFD and 'x' is kept. In "%C0%AF" neither byte can begin a character, so there are
  // two. In "%%41" the first '%' has no hex digits after it and stays, and "%41" is then read as
  // 'A'.
  const Case cases[] = {
      {"007", JsonValue(int32_t{7})},
      {"-0", JsonValue(int32_t{0})},
      {"2147483647", JsonValue(std::numeric_limits<int32_t>::max())},
      {"-2147483648", JsonValue(std::numeric_limits<int32_t>::min())},
      {"+42+", JsonValue(int32_t{42})},  // '+' is a blank, and blanks around a number are allowed
      {"%2B5", JsonValue(int32_t{5})},   // an escaped '+' is a sign
      {"%35", JsonValue(int32_t{5})},    // escapes are read before the number
      {"2147483648", JsonValue(2147483648.0)},
      {"-2147483649", JsonValue(-2147483649.0)},
      {"1.5", JsonValue(1.5)},
      {"1e3", JsonValue(1000.0)},
      {"1E-2", JsonValue(0.01)},
      {"-.5", JsonValue(-0.5)},
      {"5.", JsonValue(5.0)},
      {"1,000.5", JsonValue(1000.5)},  // group separators in the whole part
      {"1e-400", JsonValue(0.0)},      // too small: zero
      {"1e400", JsonValue("1e400")},   // too large: text
      {"NaN", JsonValue("NaN")},
      {"Infinity", JsonValue("Infinity")},
      {"-Infinity", JsonValue("-Infinity")},
      {"0x10", JsonValue("0x10")},
      {"1e", JsonValue("1e")},
      {".", JsonValue(".")},
      {"-", JsonValue("-")},
      {",5", JsonValue(",5")},
      {"1.5.2", JsonValue("1.5.2")},
      {"12abc", JsonValue("12abc")},
      {"abc", JsonValue("abc")},
      {"a%20b+c", JsonValue("a b c")},
      {"%E4%B8%AD", JsonValue("\xE4\xB8\xAD")},
      {"%e4%b8%ad", JsonValue("\xE4\xB8\xAD")},
      {"\xE4\xB8\xAD", JsonValue("\xE4\xB8\xAD")},
      // A '%' without two hex digits stays as it is.
      {"%zz", JsonValue("%zz")},
      {"100%", JsonValue("100%")},
      {"%4", JsonValue("%4")},
      {"%%41", JsonValue("%A")},
      // Escaped bytes that are not UTF-8 become U+FFFD, one per broken part.
      {"%FF", JsonValue("\xEF\xBF\xBD")},
      {"%E4%B8", JsonValue("\xEF\xBF\xBD")},
      {"%E4%B8x", JsonValue("\xEF\xBF\xBDx")},
      {"%C0%AF", JsonValue("\xEF\xBF\xBD\xEF\xBF\xBD")},
      {"%ED%A0%80", JsonValue("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The value goes into the URL unescaped, so a row containing '&' or '/' would be cut into
    // several values or segments here.
    JsonValue value = OnlyValue(CommandController::ParseCommand(std::string("t://v=") + c.value));
    EXPECT_EQ(value, c.expected) << WriteJson(value);
  }
}

// ---- Running commands

class CommandControllerTest : public ::testing::Test {
 protected:
  CommandControllerTest() {
    // Puts browser calls into the same journal as the processors, so that one comparison shows
    // which of the two a URL went to.
    controller.OpenBrowser = [this](const std::string& url) { calls.push_back("browser " + url); };
  }
  // A processor that notes its type and the dic's "n".
  void Note(const std::string& type) {
    // The type is captured by value, because the processor is kept by the controller after this
    // call has returned.
    controller.RegisterProcessor(type, [this, type](const JsonObjectPtr& dic) {
      // A dic without "n" reads 0, so "b0" in an expectation means that the command ran without
      // its argument.
      calls.push_back(type + std::to_string(JsonUtil::GetDicValue<int32_t>(dic, "n")));
    });
  }
  // The count runs over the whole test and is not reset between rows. Warnings are left out of it.
  size_t Failures() const { return log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Exception); }

  // Declared before the log capture and the controller, so it is built before them and destroyed
  // after them.
  engine::Runtime runtime;
  engine::LogCapture log;
  UnconnectedCommandController controller;
  test::CallJournal calls;
};

TEST_F(CommandControllerTest, WebAddressesOpenTheBrowserAndOtherUrlsRunAsCommands) {
  // "http" and "https" get processors too, yet their rows expect the browser: the web check comes
  // before the table lookup. It matches lower case only, so "HTTPS" and "Http" go to their
  // processors.
  for (const char* type : {"http", "https", "HTTPS", "Http", "goto"}) Note(type);
  struct Case {
    const char* url;
    const char* calls;
  };
  const Case cases[] = {
      {"https://example.com/a=1", "browser https://example.com/a=1"},
      {"http://example.com", "browser http://example.com"},
      {"HTTPS://example.com/n=2", "HTTPS2"},
      {"Http://n=3", "Http3"},
      {"goto://n=4", "goto4"},
      {"https:/example.com", ""},  // the type "https:/example.com" is not known
      {"unknown://n=5", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // ProcessCommand also accepts a dic; the explicit string_view selects the overload for URLs.
    controller.ProcessCommand(std::string_view(c.url));
    EXPECT_EQ(calls.Take(), c.calls);
  }
  // An unknown type or an empty URL is passed over without an error line.
  EXPECT_EQ(Failures(), 0u);
}

// Stands outside the fixture, whose constructor replaces OpenBrowser and would hide the default.
TEST(CommandControllerBrowserTest, TheDefaultBrowserOnlyLogsTheAddress) {
  engine::Runtime runtime;
  engine::LogCapture log;
  UnconnectedCommandController controller;
  controller.ProcessCommand(std::string_view("https://example.com/?a=1"));
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "open in browser: https://example.com/?a=1"), 1u);
}

TEST_F(CommandControllerTest, DicsRunTheProcessorOfTheirExactType) {
  Note("goto");
  JsonObjectPtr nonTextType = JsonUtil::CreateDic("goto");
  // Overwrites the text type that CreateDic has just set, giving a dic that has a type but not one
  // that can be looked up.
  nonTextType->Set("type", JsonValue(int32_t{1}));
  struct Case {
    const char* name;
    JsonObjectPtr dic;
    const char* calls;
  };
  const Case cases[] = {
      {"parsed", CommandController::ParseCommand("goto://n=7"), "goto7"},
      {"built", JsonUtil::AddDicValue(JsonUtil::CreateDic("goto"), "n", JsonValue(int32_t{8})), "goto8"},
      {"other letters", JsonUtil::CreateDic("Goto"), ""},
      {"no type", MakeObject(), ""},
      {"type not text", nonTextType, ""},
      {"none", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null dic, a missing type and a type in other letters end the same way: nothing runs and
    // nothing fails.
    controller.ProcessCommand(c.dic);
    EXPECT_EQ(calls.Take(), c.calls);
  }
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandControllerTest, RegisteringReplacesAndAnEmptyProcessorRemoves) {
  Note("a");
  // The expected journal is "second" alone, so registering a type again replaces the earlier
  // processor and does not add to it.
  controller.RegisterProcessor("a", [this](const JsonObjectPtr&) { calls.push_back("second"); });
  controller.ProcessCommand(std::string_view("a://"));
  EXPECT_EQ(calls.Take(), "second");
  // The entry has to be gone afterwards, not merely empty: calling an empty std::function throws,
  // and the failure count below would show it.
  controller.RegisterProcessor("a", {});
  controller.ProcessCommand(std::string_view("a://"));
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandControllerTest, MessagesRunTheirCommandDicsInOrderAndSkipEverythingElse) {
  Note("a");
  Note("b");
  // Three of the eight entries under "cmds" run. A command URL given as text is skipped like the
  // number, the null and the array, since a message must carry dics; the unknown type is passed
  // over as well.
  JsonObjectPtr message = ParseJsonObject(
      R"({"cmds": ["a://n=9", {"type": "a", "intData": [{"key": "n", "values": [1]}]}, 5, null, [],
                   {"type": "unknown"}, {"type": "b"}, {"type": "a", "intData": [{"key": "n", "values": [3]}]}],
          "postcmds": [{"type": "b", "intData": [{"key": "n", "values": [4]}]}]})");
  controller.ProcessMessage(message, "cmds");
  EXPECT_EQ(calls.Take(), "a1 b0 a3");
  controller.ProcessMessage(message, "postcmds");
  EXPECT_EQ(calls.Take(), "b4");
  // OnCommanded reads "cmds" alone: the entry under "postcmds" is missing from its result.
  controller.OnCommanded(message);
  EXPECT_EQ(calls.Take(), "a1 b0 a3");

  // The key must hold a list. A lone URL or a lone dic under it runs nothing, even though its type
  // is known.
  for (const char* text : {R"({})", R"({"cmds": null})", R"({"cmds": "a://n=1"})", R"({"cmds": {"type": "a"}})"}) {
    SCOPED_TRACE(text);
    controller.ProcessMessage(ParseJsonObject(text), "cmds");
    EXPECT_EQ(calls.Take(), "");
  }
  controller.ProcessMessage(nullptr, "cmds");
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandControllerTest, AFailingCommandIsLoggedAndTheOthersStillRun) {
  Note("a");
  // A received whole number that does not fit the 32-bit argument.
  controller.RegisterProcessor("overflow", [this](const JsonObjectPtr& dic) {
    calls.push_back("overflow");
    // 4294967296 is 2^32, beyond the int32_t maximum of 2147483647. The read throws instead of
    // wrapping to 0, so the next line is not reached.
    JsonUtil::GetDicValue<int32_t>(dic, "n");
    calls.push_back("not reached");
  });
  // Throws an int, which a handler for std::exception would let through; the controller has to
  // catch other types as well.
  controller.RegisterProcessor("throws", [](const JsonObjectPtr&) { throw 42; });
  JsonObjectPtr message = ParseJsonObject(
      R"({"cmds": [{"type": "a"}, {"type": "overflow", "intData": [{"key": "n", "values": [4294967296]}]},
                   {"type": "throws"}, {"type": "a", "intData": [{"key": "n", "values": [2]}]}]})");
  controller.ProcessMessage(message, "cmds");
  EXPECT_EQ(calls.Take(), "a0 overflow a2");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "command \"overflow\""), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "command \"throws\""), 1u);
  // Two failing commands, two lines: a failure is logged once and not again by the loop over the
  // message.
  EXPECT_EQ(Failures(), 2u);

  // Also for a single command URL, as buttons run them.
  controller.ProcessCommand(std::string_view("throws://"));
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "command \"throws\""), 2u);
}

TEST_F(CommandControllerTest, ACommandMayChangeItsMessageAndTheTableWhileItRuns) {
  JsonObjectPtr message = ParseJsonObject(R"({"cmds": [{"type": "grow"}, {"type": "self"}, {"type": "self"}]})");
  // Appends 64 entries to the very list being run, which may move its storage. The journal shows a
  // single "grow", so the run covers the entries present at the start and does not read the added
  // ones.
  controller.RegisterProcessor("grow", [this, message](const JsonObjectPtr&) {
    calls.push_back("grow");
    JsonArrayPtr cmds = JsonUtil::GetArray(message, "cmds");
    for (int i = 0; i < 64; ++i) cmds->push_back(JsonValue(MakeObject({{"type", "grow"}})));
  });
  // Removes its own entry and then still uses what it captured.
  std::string name = "self";
  controller.RegisterProcessor("self", [this, name](const JsonObjectPtr&) {
    // Removing the entry drops the table's copy of this processor. Reading the captured name
    // afterwards works only if the controller is running a copy of its own.
    controller.RegisterProcessor(name, {});
    calls.push_back(name);
  });
  controller.ProcessMessage(message, "cmds");
  // The second "self" entry finds its processor gone and does nothing, hence one "self" for two
  // entries.
  EXPECT_EQ(calls.Take(), "grow self");
  EXPECT_EQ(Failures(), 0u);
}

// ---- The service, wired to the connection and the bridge.

class CommandControllerServiceTest : public ::testing::Test {
 protected:
  CommandControllerServiceTest() {
    Loom::Instantiate();
    // Set before the shared controller is fetched, so that network clients made from then on are
    // fakes.
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    commands = CommandController::Instance();
    commands->RegisterProcessor("a", [this](const JsonObjectPtr& dic) {
      calls.push_back("a" + std::to_string(JsonUtil::GetDicValue<int32_t>(dic, "n")));
    });
  }
  // The factory refers to this fixture's clients, so it is cleared while they still exist; members
  // are destroyed after this body.
  ~CommandControllerServiceTest() override { NetworkController::UseClientFactory({}); }

  engine::Runtime runtime;
  engine::LogCapture log;
  test::FakeClients clients;
  CommandController* commands = nullptr;
  test::CallJournal calls;
};

TEST_F(CommandControllerServiceTest, PushedCommandsRun) {
  // The fake is led through the stages of a connection in order: initialised, connected, handshake
  // answered. Only then is a push sent.
  NetworkController::Instance()->Transport().ConnectSocket("127.0.0.1", 1, "t", [] {});
  ASSERT_TRUE(clients.Newest().WaitInitialised());
  clients.Newest().Connect();
  clients.Newest().AnswerHandshake();
  runtime.Step(0.1);
  ASSERT_TRUE(clients.Newest().Push(CommandController::COMMANDED_NETWORK_EVENT_NAME,
                                    ParseJsonObject(R"({"cmds": [{"type": "a"}, "a://n=2"]})")));
  // The push is handled on the runtime's turn, so the journal is read after a further step.
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "a0");
}

TEST_F(CommandControllerServiceTest, ALinkTapAsksTheServerAndRunsTheAnswersCommands) {
  Bridge::Instance()->OnLinkClicked("qemo://room=1");
  // Not logged in: the request waits in the queue.
  const auto& pending = NetworkController::Instance()->PendingRequests();
  ASSERT_EQ(pending.size(), 1u);
  // Copies the shared pointer, because `pending` refers to the controller's own queue and may
  // change later.
  NetworkRequestPtr request = pending.front();
  EXPECT_EQ(request->Route, "lobby.command.link");
  EXPECT_EQ(WriteJson(request->Message), R"({"url":"qemo://room=1"})");
  EXPECT_TRUE(request->LoginedOnly);
  EXPECT_TRUE(request->RetryWhenErrord);
  EXPECT_TRUE(request->ConnectedOnly);
  EXPECT_EQ(calls.Take(), "");
  ASSERT_TRUE(request->Responded);
  // Calls the response handler by hand in place of a server's answer. The empty journal before it
  // shows that the tap itself runs no command.
  request->Responded(request, ParseJsonObject(R"({"cmds": [{"type": "a", "intData": [{"key": "n", "values": [5]}]}]})"));
  EXPECT_EQ(calls.Take(), "a5");
}

}  // namespace
}  // namespace qemo
