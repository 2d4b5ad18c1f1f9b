/*
 * Tests Bridge from both ends: calls must arrive at an INativeHost as a method name with
 * arguments, and text messages coming back must turn into operation states, results, events, log
 * lines or a stored location. In the BridgeTest cases a scripted host records the calls and
 * supplies answers, while Outcomes records what the callbacks received. Their usual path is to
 * call the bridge, read the host's record, send an answer message, then take and compare the
 * outcomes. The later cases use DesktopHost, a host without methods, or a factory that makes no
 * host. The factory is shared by the whole process, so it has to be set before the bridge is made
 * and emptied again for the next test.
 */
#include "services/bridge.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "services/desktop_host.h"
#include "support/scripted_host.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using engine::LogLevel;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a state is added. The text after the switch is reached only by a value outside the listed ones.
const char* StateName(OperationState state) {
  switch (state) {
    case OperationState::Pending: return "Pending";
    case OperationState::Processing: return "Processing";
    case OperationState::Successful: return "Successful";
    case OperationState::Errored: return "Errored";
    case OperationState::Canceled: return "Canceled";
  }
  return "?";
}

// Every completion a callback received, as "State" or "State=result".
class Outcomes {
 public:
  // The returned function holds a pointer to this object and its own copy of the name. With the
  // name "first", a Successful operation whose result is the string "r" is recorded as
  // "first:Successful=r"; without a name or a result, Canceled is just "Canceled".
  Bridge::Callback Callback(std::string name = "") {
    return [this, name](const OperationPtr& operation) {
      std::string text = name.empty() ? "" : name + ":";
      text += StateName(operation->State());
      // The pointer form of any_cast gives null instead of throwing when the result is empty or of
      // another type. A result of another type is still marked in the text, so it can't pass for
      // an operation without a result.
      if (const auto* result = std::any_cast<std::string>(&operation->Result)) text += "=" + *result;
      else if (operation->Result.has_value()) text += "=<not text>";
      completions_.push_back(text);
    };
  }
  // Joins the completions in order of arrival and empties the list, so each check sees only what
  // came since the last one. An empty string means that no callback ran.
  std::string Take() {
    std::string text;
    for (const auto& c : completions_) text += (text.empty() ? "" : " ") + c;
    completions_.clear();
    return text;
  }

 private:
  std::vector<std::string> completions_;
};

// Fixture whose bridge talks to a scripted host. The factory is installed before the first
// Bridge::Instance() call, because that call is what makes the host; the members are already built
// when the constructor body runs, so a runtime exists by then.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() {
    // Ownership goes to the bridge through the returned pointer. The fixture keeps a raw pointer
    // for scripting answers and reading calls, which is valid only as long as the bridge keeps its
    // host.
    Bridge::UseHostFactory([this]() -> std::unique_ptr<INativeHost> {
      auto made = std::make_unique<test::ScriptedHost>();
      host = made.get();
      return made;
    });
    bridge = Bridge::Instance();
  }
  // The installed factory captures this fixture, so it must be gone before the fixture is. An
  // empty function brings back the default host.
  ~BridgeTest() override { Bridge::UseHostFactory({}); }
  // A fatal assertion returns from its function and so can't stand in a constructor. Failing here
  // skips the test body, which would otherwise dereference a null host.
  void SetUp() override { ASSERT_NE(host, nullptr) << "the bridge made no host"; }

  // Declared first, so it is built before the other members and destroyed after them.
  engine::Runtime runtime;
  engine::LogCapture log;
  test::ScriptedHost* host = nullptr;
  Bridge* bridge = nullptr;
  Outcomes outcomes;
};

TEST_F(BridgeTest, IsOnePersistentObjectNamedBridgeThatTellsTheHostOnceStarted) {
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(runtime.Find("Bridge"), bridge->gameObject());
  EXPECT_EQ(Bridge::Instance(), bridge);
  // Making the bridge alone sends nothing; the host hears onInited only once a frame has run.
  EXPECT_EQ(host->Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(host->Take(), "onInited()");
  // Clearing the scene must neither destroy the bridge's object nor start it again: the next frame
  // records no second onInited, and the lookup by name still finds the same object.
  runtime.ClearScene();
  runtime.Step(0.1);
  EXPECT_EQ(host->Take(), "");
  EXPECT_EQ(runtime.Find("Bridge"), bridge->gameObject());
}

TEST_F(BridgeTest, EveryCallReachesTheHostByNameWithItsArguments) {
  struct Row {
    std::function<void(Bridge&)> call;
    const char* expected;
  };
  // Text arguments are recorded in quotes with inner quotes escaped, which is why the payment data
  // {"order":"A1"} shows up with backslashes. Callbacks stay on the bridge's side and leave no
  // trace in the expected text.
  const Row rows[] = {
      {[](Bridge& b) { b.GetChannel(); }, "getChannel()"},
      {[](Bridge& b) { b.ForceQuit(); }, "forceQuit()"},
      {[](Bridge& b) { b.AuthorizeWechat({}); }, "authorizeWechat()"},
      {[](Bridge& b) { b.ShareImage("/cache/ScreenShotForShare.jpg", {}); }, R"(shareImage("/cache/ScreenShotForShare.jpg"))"},
      {[](Bridge& b) { b.ShareImageUrl("http://img.example/a.png", {}); }, R"(shareImageUrl("http://img.example/a.png"))"},
      {[](Bridge& b) { b.ShareUrl("标题", "text", "http://a.example/r?id=1", "http://a.example/i.png"); },
       R"(shareUrl("标题","text","http://a.example/r?id=1","http://a.example/i.png"))"},
      {[](Bridge& b) { b.StartLocation(); }, "startLocation()"},
      {[](Bridge& b) { b.StopLocation(); }, "stopLocation()"},
      {[](Bridge& b) { b.Pay("wechat", R"({"order":"A1"})", {}); }, R"(pay("wechat","{\"order\":\"A1\"}"))"},
      {[](Bridge& b) { b.GetInternetReachability(); }, "getInternetReachability()"},
  };
  for (const Row& row : rows) {
    // Empties the record first, so the comparison covers this row's call alone.
    host->Take();
    row.call(*bridge);
    EXPECT_EQ(host->Take(), row.expected);
  }
}

TEST_F(BridgeTest, HostAnswersBecomeTheResults) {
  host->answers["getChannel"] = "official";
  EXPECT_EQ(bridge->GetChannel(), "official");
  // A host answer of the wrong type, here a number where text is expected, reads as an empty
  // string and does not throw.
  host->answers["getChannel"] = 7;
  EXPECT_EQ(bridge->GetChannel(), "");

  host->answers["getInternetReachability"] = R"({"type":"4g","signalStrength":0.5})";
  JsonObjectPtr reachability = bridge->GetInternetReachability();
  ASSERT_NE(reachability, nullptr);
  EXPECT_EQ(WriteJson(reachability), R"({"type":"4g","signalStrength":0.5})");

  // The four answers are JSON that is cut off, valid JSON that is no object, a null and a value
  // that is no text. Each must give null and exactly one warning that names the method, which is
  // why the log is cleared per round.
  for (JsonValue malformed : {JsonValue("{\"type\":"), JsonValue("[]"), JsonValue(), JsonValue(true)}) {
    log.Clear();
    host->answers["getInternetReachability"] = malformed;
    EXPECT_EQ(bridge->GetInternetReachability(), nullptr) << WriteJson(malformed);
    EXPECT_EQ(log.Count(LogLevel::Warning, "getInternetReachability"), 1u) << WriteJson(malformed);
  }
}

TEST_F(BridgeTest, AuthorisationCompletesOnceWithTheAnswer) {
  struct Row {
    const char* answer;
    const char* expected;
  };
  // Code 0 succeeds and carries the authorization text if there is one, -2 cancels, -4 and -100
  // bring fixed texts, and another number such as -3 fails without text. -100.0 is treated like
  // -100. 4294967296 is 2 to the power of 32 and would become 0, and so a success, if it were cut
  // to 32 bits.
  const Row rows[] = {
      {R"({"code":0,"authorization":"0a1B2c"})", "Successful=0a1B2c"},
      {R"({"code":0})", "Successful"},
      {R"({"code":-2})", "Canceled"},
      {R"({"code":-4})", "Errored=拒绝。"},
      {R"({"code":-100})", "Errored=没有安装微信。"},
      {R"({"code":-3})", "Errored"},
      {R"({"code":-100.0})", "Errored=没有安装微信。"},
      // Outside input that must not pass for success.
      {R"({"code":"0","authorization":"x"})", "Errored"},
      {R"({"code":null,"authorization":"x"})", "Errored"},
      {R"({"authorization":"x"})", "Errored"},
      {R"({"code":4294967296})", "Errored"},
      {R"({"code":0,"authorization":)", "Errored"},
      {R"([0])", "Errored"},
      {"", "Errored"},
  };
  for (const Row& row : rows) {
    bridge->AuthorizeWechat(outcomes.Callback());
    EXPECT_EQ(host->Take(), "authorizeWechat()") << row.answer;
    test::ScriptedHost::Send("OnWechatAuthorized", row.answer);
    EXPECT_EQ(outcomes.Take(), row.expected) << row.answer;
    // The first answer has completed the operation, so the same message again finds nothing
    // pending and must not run the callback twice.
    test::ScriptedHost::Send("OnWechatAuthorized", row.answer);
    EXPECT_EQ(outcomes.Take(), "") << "a second answer: " << row.answer;
  }
  // The malformed rows may leave warnings, but bad input from the host must not surface as an
  // error or an exception.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(BridgeTest, AuthorisationWhilePendingIsDroppedAndNeverCalledBack) {
  bridge->AuthorizeWechat(outcomes.Callback("first"));
  // Dropped completely: the host sees one call, and neither of the two answers below reaches the
  // second callback. Shares behave differently, as there a new call replaces the pending one.
  bridge->AuthorizeWechat(outcomes.Callback("second"));
  EXPECT_EQ(host->Take(), "authorizeWechat()");
  test::ScriptedHost::Send("OnWechatAuthorized", R"({"code":-2})");
  test::ScriptedHost::Send("OnWechatAuthorized", R"({"code":-2})");
  EXPECT_EQ(outcomes.Take(), "first:Canceled");
  // Completed: the next one goes through.
  bridge->AuthorizeWechat(outcomes.Callback("third"));
  EXPECT_EQ(host->Take(), "authorizeWechat()");
}

TEST_F(BridgeTest, TheAuthorisationCodeNeverReachesTheLog) {
  bridge->AuthorizeWechat(outcomes.Callback());
  test::ScriptedHost::Send("OnWechatAuthorized", R"({"code":0,"authorization":"SECRET-071x"})");
  bridge->AuthorizeWechat(outcomes.Callback());
  // The closing brace is missing, so parsing fails while the code is in the text. The warning may
  // name the message but must not quote it.
  test::ScriptedHost::Send("OnWechatAuthorized", R"({"code":0,"authorization":"SECRET-071x")");
  EXPECT_EQ(outcomes.Take(), "Successful=SECRET-071x Errored");
  // Both answers, the readable one and the damaged one, leave this line, so the log shows that an
  // answer came without showing its content.
  EXPECT_EQ(log.Count(LogLevel::Log, "WeChat authorisation answered"), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "OnWechatAuthorized"), 1u);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

TEST_F(BridgeTest, PaymentCompletesOnceWithTheAnswer) {
  struct Row {
    const char* answer;
    const char* expected;
  };
  // The success text comes from "result", and "error" is then ignored. For -4 the host's own error
  // text is passed on, -100 has a fixed text that overrides it, and -1 fails without a text even
  // though one was sent. A code of true is no number and must not count as success.
  const Row rows[] = {
      {R"({"code":0,"result":"receipt-1","error":"ignored"})", "Successful=receipt-1"},
      {R"({"code":-2,"error":"ignored"})", "Canceled"},
      {R"({"code":-4,"error":"余额不足"})", "Errored=余额不足"},
      {R"({"code":-4})", "Errored"},
      {R"({"code":-100,"error":"ignored"})", "Errored=没有安装App。"},
      {R"({"code":-1,"error":"ignored"})", "Errored"},
      {R"({"code":true,"result":"x"})", "Errored"},
      {"not json", "Errored"},
  };
  for (const Row& row : rows) {
    bridge->Pay("wechat", "{}", outcomes.Callback());
    EXPECT_EQ(host->Take(), R"(pay("wechat","{}"))") << row.answer;
    test::ScriptedHost::Send("OnPayed", row.answer);
    EXPECT_EQ(outcomes.Take(), row.expected) << row.answer;
    test::ScriptedHost::Send("OnPayed", row.answer);
    EXPECT_EQ(outcomes.Take(), "") << "a second answer: " << row.answer;
  }

  // A second payment while one is pending is dropped like a second authorisation, even with
  // another provider: the host never sees "alipay", and the repeated answer runs no callback.
  bridge->Pay("wechat", "{}", outcomes.Callback("first"));
  bridge->Pay("alipay", "{}", outcomes.Callback("second"));
  EXPECT_EQ(host->Take(), R"(pay("wechat","{}"))");
  test::ScriptedHost::Send("OnPayed", R"({"code":0,"result":"r"})");
  test::ScriptedHost::Send("OnPayed", R"({"code":0,"result":"r"})");
  EXPECT_EQ(outcomes.Take(), "first:Successful=r");
}

TEST_F(BridgeTest, ShareCompletesOnceWithTheAnswer) {
  struct Row {
    const char* answer;
    const char* expected;
  };
  // Success carries no result here. Unlike in the other two flows, -100 has no text of its own for
  // shares, so without an "error" member the outcome is a bare Errored.
  const Row rows[] = {
      {R"({"code":0,"error":""})", "Successful"},
      {R"({"code":-2})", "Canceled"},
      {R"({"code":-5,"error":"分享失败"})", "Errored=分享失败"},
      {R"({"code":-100})", "Errored"},
      {R"({"code":0)", "Errored"},
  };
  for (const Row& row : rows) {
    bridge->ShareImageUrl("http://img.example/a.png", outcomes.Callback());
    test::ScriptedHost::Send("OnShared", row.answer);
    EXPECT_EQ(outcomes.Take(), row.expected) << row.answer;
    test::ScriptedHost::Send("OnShared", row.answer);
    EXPECT_EQ(outcomes.Take(), "") << "a second answer: " << row.answer;
  }
}

TEST_F(BridgeTest, ANewShareCancelsThePendingOne) {
  bridge->ShareImageUrl("http://img.example/a.png", outcomes.Callback("first"));
  // The pending share is cancelled inside this call, before an answer arrives, and the next
  // OnShared message then belongs to the new one. Sharing a link replaces a pending image share,
  // so the different kinds of share have one pending slot between them.
  bridge->ShareUrl("t", "x", "http://a.example", "http://a.example/i.png", outcomes.Callback("second"));
  EXPECT_EQ(outcomes.Take(), "first:Canceled");
  test::ScriptedHost::Send("OnShared", R"({"code":0})");
  EXPECT_EQ(outcomes.Take(), "second:Successful");

  // The second share has already completed, so there is nothing left to cancel and no outcome
  // appears.
  bridge->ShareImage("/cache/shot.jpg", outcomes.Callback("third"));
  EXPECT_EQ(outcomes.Take(), "");
  // A share without a callback still cancels the pending one, and leaves none pending.
  bridge->ShareUrl("t", "x", "http://a.example", "");
  EXPECT_EQ(outcomes.Take(), "third:Canceled");
  test::ScriptedHost::Send("OnShared", R"({"code":0})");
  // If the share without a callback had been left pending, or the third one completed again, an
  // outcome would show up after this call.
  bridge->ShareImageUrl("http://img.example/b.png", outcomes.Callback("fourth"));
  EXPECT_EQ(outcomes.Take(), "");
  // All five shares reach the host in the order of the calls, the replacing ones included. The
  // space at the end of the first literal separates the calls where the two literals join.
  EXPECT_EQ(host->Take(),
            R"(shareImageUrl("http://img.example/a.png") shareUrl("t","x","http://a.example","http://a.example/i.png") )"
            R"(shareImage("/cache/shot.jpg") shareUrl("t","x","http://a.example","") shareImageUrl("http://img.example/b.png"))");
}

TEST_F(BridgeTest, AnswersWithNothingPendingDoNothing) {
  // Even unreadable text leaves no warning when nothing is pending, although the authorisation
  // test expects one for a damaged answer to a running call.
  for (const char* message : {"OnWechatAuthorized", "OnShared", "OnPayed"}) {
    test::ScriptedHost::Send(message, R"({"code":0,"authorization":"a","result":"r"})");
    test::ScriptedHost::Send(message, "malformed");
  }
  EXPECT_EQ(outcomes.Take(), "");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BridgeTest, LinkTapsReachTheHandlerWhenOneIsSet) {
  // A tap without a handler is dropped without an error. It isn't kept for later either: the
  // handler set afterwards receives only the second link.
  test::ScriptedHost::Send("OnLinkClicked", "qemo://room?id=1");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  std::vector<std::string> links;
  bridge->OnLinkClickedEvent = [&](const std::string& link) { links.push_back(link); };
  test::ScriptedHost::Send("OnLinkClicked", "qemo://room?id=2");
  EXPECT_EQ(links, std::vector<std::string>{"qemo://room?id=2"});
}

TEST_F(BridgeTest, OnlySuccessfulLocationFixesAreKept) {
  struct Row {
    const char* update;
    const char* location;  // the fix kept afterwards, "null" for none
  };
  // The rows build on each other, so their order matters: a refused update leaves the fix of an
  // earlier row in place. An errorCode of 0 or none at all is accepted, and the code itself is not
  // part of the kept fix; 12, -1 and the text "0" are refused.
  const Row rows[] = {
      {R"({"errorCode":12,"latitude":1.5})", "null"},
      {R"({"errorCode":0,"latitude":31.25,"longitude":121.5})", R"({"latitude":31.25,"longitude":121.5})"},
      {R"({"errorCode":-1,"latitude":0.0})", R"({"latitude":31.25,"longitude":121.5})"},
      {R"({"errorCode":"0","latitude":0.0})", R"({"latitude":31.25,"longitude":121.5})"},
      {R"({"latitude":)", R"({"latitude":31.25,"longitude":121.5})"},
      {R"({"latitude":30.0,"longitude":120.0})", R"({"latitude":30.0,"longitude":120.0})"},
  };
  for (const Row& row : rows) {
    test::ScriptedHost::Send("OnLocationUpdated", row.update);
    EXPECT_EQ(WriteJson(bridge->Location), row.location) << row.update;
  }
  // Only the row that is cut off warns. Updates refused because of their errorCode stay silent.
  EXPECT_EQ(log.Count(LogLevel::Warning, "OnLocationUpdated"), 1u);
}

TEST_F(BridgeTest, NativeLogMessagesAreWrittenByType) {
  struct Row {
    const char* message;
    // Empty when the message must leave no line in the log.
    std::optional<LogLevel> level;
  };
  // Types 3, 2 and 0 map to Log, Warning and Error. Other numbers, a type given as text and a
  // missing type are dropped without a line.
  const Row rows[] = {
      {R"({"type":3,"message":"hello"})", LogLevel::Log},
      {R"({"type":2,"message":"hello"})", LogLevel::Warning},
      {R"({"type":0,"message":"hello"})", LogLevel::Error},
      {R"({"type":1,"message":"hello"})", std::nullopt},
      {R"({"type":4,"message":"hello"})", std::nullopt},
      {R"({"type":"0","message":"hello"})", std::nullopt},
      {R"({"message":"hello"})", std::nullopt},
  };
  for (const Row& row : rows) {
    log.Clear();
    test::ScriptedHost::Send("OnDebugLog", row.message);
    const auto lines = log.Lines();
    if (!row.level) {
      EXPECT_TRUE(lines.empty()) << row.message;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << row.message;
    EXPECT_EQ(lines[0].level, *row.level) << row.message;
    // Compares only the end of the line, so whatever stands before " native: " may change without
    // breaking the test.
    EXPECT_TRUE(lines[0].text.ends_with(" native: hello")) << lines[0].text;
  }
  log.Clear();
  test::ScriptedHost::Send("OnDebugLog", "{\"type\":3");
  EXPECT_EQ(log.Count(LogLevel::Warning, "OnDebugLog"), 1u);
  // The damaged message leaves one line in all, so its warning is not followed by a half-read
  // native message.
  EXPECT_EQ(log.Lines().size(), 1u);
}

// Fixture without a bridge of its own: each test picks the factory and only then calls
// Bridge::Instance(). The destructor empties the factory again for the tests that follow.
class BridgeHostTest : public ::testing::Test {
 protected:
  ~BridgeHostTest() override { Bridge::UseHostFactory({}); }
  engine::Runtime runtime;
  engine::LogCapture log;
  Outcomes outcomes;
};

TEST_F(BridgeHostTest, IsTheDefaultHost) {
  // An empty factory selects the built-in desktop host with its default settings, which show in
  // the channel and in the class name that is logged.
  Bridge::UseHostFactory({});
  Bridge* bridge = Bridge::Instance();
  EXPECT_EQ(bridge->GetChannel(), "desktop");
  EXPECT_EQ(log.Count(LogLevel::Log, "com.qemo.client.Bridge"), 1u);
  runtime.Step(0.1);  // onInited
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BridgeHostTest, AnswersAsAPhoneWithoutTheServices) {
  Bridge::UseHostFactory([]() -> std::unique_ptr<INativeHost> {
    return std::make_unique<DesktopHost>(DesktopHostSettings{"com.qemo.test", "test-channel", nullptr, std::nullopt});
  });
  Bridge* bridge = Bridge::Instance();
  EXPECT_EQ(log.Count(LogLevel::Log, "com.qemo.test.Bridge"), 1u);
  EXPECT_EQ(bridge->GetChannel(), "test-channel");

  JsonObjectPtr reachability = bridge->GetInternetReachability();
  ASSERT_NE(reachability, nullptr);
  // The expected answer depends on the machine that runs the test, so the same probe decides which
  // form to compare with.
  if (DesktopHost::NetworkReachable()) {
    EXPECT_EQ(WriteJson(reachability), R"({"type":"wifi","signalStrength":1.0})");
  } else {
    EXPECT_EQ(WriteJson(reachability), R"({"type":"none","signalStrength":0.0})");
  }

  // An authorisation, a share and a payment can be pending side by side; they don't cancel or
  // block each other.
  bridge->AuthorizeWechat(outcomes.Callback("wechat"));
  bridge->ShareUrl("t", "x", "http://a.example", "", outcomes.Callback("share"));
  bridge->Pay("wechat", "{}", outcomes.Callback("pay"));
  bridge->StartLocation();
  bridge->StopLocation();
  EXPECT_EQ(outcomes.Take(), "");  // answers come as messages, in the next frame
  runtime.Step(0.1);
  // One frame delivers all three answers, in the order of the calls. Starting the location service
  // brings no fix, so Location stays null.
  EXPECT_EQ(outcomes.Take(), "wechat:Errored=没有安装微信。 share:Errored=没有安装微信。 pay:Errored=没有安装App。");
  EXPECT_EQ(bridge->Location, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  EXPECT_FALSE(runtime.IsQuitting());
  bridge->ForceQuit();
  EXPECT_TRUE(runtime.IsQuitting());

  DesktopHost host;
  // A desktop cannot vibrate: the call only answers nothing.
  EXPECT_TRUE(host.Call("vibrate", {}).IsNull());
  // A method the host knows but can't perform answers null, while an unknown name throws, so a
  // misspelt call doesn't go unnoticed.
  EXPECT_THROW(host.Call("teleport", {}), std::invalid_argument);
}

// The desktop wallet: each setting's answer, and an approving wallet that confirms the
// order to its local notice address (never elsewhere) and pays only on a 200 there.
TEST(DesktopWalletTest, AnswersAsItIsSetAndNeverLogsTheData) {
  Outcomes outcomes;
  engine::test::TestHttpServer notice;
  notice.Answer("/ok", {.status = 200});
  notice.Answer("/no", {.status = 409});
  const std::string order = R"("orderId":"o-1","sign":"SIGN-SECRET")";
  struct Case {
    DesktopPay pay;
    std::string data;
    const char* outcome;
    size_t posts;  // to the notice server, in all so far
  };
  const Case cases[] = {
      {DesktopPay::None, "{}", "pay:Errored=没有安装App。", 0},
      {DesktopPay::Cancel, "{" + order + R"(,"notifyUrl":")" + notice.Url("/ok") + "\"}", "pay:Canceled", 0},
      {DesktopPay::Fail, "{" + order + R"(,"notifyUrl":")" + notice.Url("/ok") + "\"}", "pay:Errored", 0},
      {DesktopPay::Approve, "{" + order + R"(,"notifyUrl":")" + notice.Url("/ok") + "\"}", "pay:Successful", 1},
      {DesktopPay::Approve, "{" + order + R"(,"notifyUrl":")" + notice.Url("/no") + "\"}", "pay:Errored", 2},
      {DesktopPay::Approve, "{" + order + R"(,"notifyUrl":"http://127.0.0.1.example.com/ok"})", "pay:Errored", 2},
      {DesktopPay::Approve, "not json " + order, "pay:Errored", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // A run of its own: the bridge asks the factory once per run.
    engine::Runtime runtime;
    engine::LogCapture log;
    Bridge::UseHostFactory([pay = c.pay]() -> std::unique_ptr<INativeHost> {
      DesktopHostSettings settings;
      settings.Pay = pay;
      return std::make_unique<DesktopHost>(std::move(settings));
    });
    runtime.Step(0.1);
    Bridge::Instance()->Pay("wechat", c.data, outcomes.Callback("pay"));
    std::string outcome;
    // An approving wallet waits for a real HTTP answer, so frames are stepped until an outcome
    // appears. Take() empties the record, hence the condition appends to a string that the check
    // below can still read.
    EXPECT_TRUE(test::StepUntil(runtime, [&] { return !(outcome += outcomes.Take()).empty(); }, 10, 0.02));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(notice.Requests().size(), c.posts);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("SIGN-SECRET"), std::string::npos) << line.text;
  }
  Bridge::UseHostFactory({});
  // Guards the index access below. The first request comes from the first Approve case, and its
  // body holds the order without the notifyUrl member.
  ASSERT_FALSE(notice.Requests().empty());
  EXPECT_EQ(notice.Requests()[0].method, "POST");
  EXPECT_EQ(notice.Requests()[0].body, R"({"orderId":"o-1","sign":"SIGN-SECRET"})");
}

TEST(DesktopHostNoticeAddress, OnlyTheLocalHostOverHttp) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1", true},          {"http://127.0.0.1/pay/notify", true},
      {"http://127.0.0.1:8080/pay", true}, {"http://127.0.0.1:8080", true},
      {"https://127.0.0.1/pay", false},    {"http://127.0.0.1.example.com/", false},
      {"http://127.0.0.1@example.com/", false}, {"http://127.0.0.1:/x", false},
      {"http://127.0.0.1:80x/", false},    {"http://localhost/pay", false},
      {"", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(DesktopHost::IsLocalNoticeAddress(url), local) << url;
}

TEST_F(BridgeHostTest, AMissingHostOrMethodFailsTheCall) {
  struct NoMethods : INativeHost {
    std::string ClassName() const override { return "x.Bridge"; }
    JsonValue Call(std::string_view method, const std::vector<JsonValue>&) override {
      throw std::invalid_argument("no method " + std::string(method));
    }
  };
  Bridge::UseHostFactory([]() -> std::unique_ptr<INativeHost> { return std::make_unique<NoMethods>(); });
  Bridge* bridge = Bridge::Instance();
  // An exception from the host passes through to the direct caller. The onInited call of the first
  // frame has no such caller, so there the runtime logs the exception and the frame goes on.
  EXPECT_THROW(bridge->GetChannel(), std::invalid_argument);
  runtime.Step(0.1);
  EXPECT_EQ(log.Count(LogLevel::Exception, "no method onInited"), 1u);
}

TEST_F(BridgeHostTest, AFactoryThatMakesNoHostFailsEveryCall) {
  Bridge::UseHostFactory([]() -> std::unique_ptr<INativeHost> { return nullptr; });
  // Instance() still returns a bridge when the factory gives null; the failure comes with the
  // first call that needs the host.
  Bridge* bridge = Bridge::Instance();
  EXPECT_THROW(bridge->ForceQuit(), std::logic_error);
  EXPECT_THROW(bridge->AuthorizeWechat({}), std::logic_error);
}

TEST(BridgeParseIPAddress, LiteralsUnchangedNamesResolvedUnknownNamesNone) {
  struct Row {
    const char* host;
    std::optional<std::string> expected;
  };
  // Addresses already in numeric form come back letter for letter, also the short IPv6 form and
  // the one with an embedded IPv4 part. Names under .invalid are reserved never to resolve, which
  // keeps that row independent of the network.
  const Row rows[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.20.30.40", "10.20.30.40"},
      {"::1", "::1"},
      {"2001:db8::8a2e:370:7334", "2001:db8::8a2e:370:7334"},
      {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
      {"no-such-host.invalid", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(Bridge::ParseIPAddress(row.host), row.expected) << row.host;

  // A NUL inside must not resolve the name before it.
  EXPECT_EQ(Bridge::ParseIPAddress(std::string("localhost\0.invalid", 18)), std::nullopt);

  std::optional<std::string> localhost = Bridge::ParseIPAddress("localhost");
  ASSERT_TRUE(localhost.has_value());
  // Whether the name resolves to the IPv4 or the IPv6 loopback address depends on the machine, so
  // both are accepted.
  EXPECT_TRUE(*localhost == "127.0.0.1" || *localhost == "::1") << *localhost;
}

}  // namespace
}  // namespace qemo
