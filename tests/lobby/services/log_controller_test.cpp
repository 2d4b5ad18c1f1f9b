// The remote log: which lines go out and the address each one makes. The upload is
// caught at its patch slot, so the addresses are read as the web layer would get them;
// the refused address goes to the real web layer.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/resource_keys.h"
#include "core/patch_slot.h"
#include "engine/runtime/application.h"
#include "lobby/services/log_controller.h"
#include "lobby/services/user_fixture.h"

namespace qemo {
namespace {

// Undoes the query's escaping byte by byte: "a%26b+c" gives "a&b c", and a multi-byte character
// comes together again from its separate escapes. A '%' with fewer than two characters after it is
// kept as it is.
std::string Decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step skips the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The query's fields, decoded, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& url) {
  // The query is split at '&' and '=' first and the parts are decoded afterwards. Decoding first
  // would turn an escaped '&' inside a value into a separator and cut the field in two.
  std::vector<std::pair<std::string, std::string>> fields;
  const size_t query = url.find('?');
  std::string rest = query == std::string::npos ? "" : url.substr(query + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string pair = rest.substr(0, amp);
    const size_t eq = pair.find('=');
    // A part without '=' becomes a name with an empty value. Only the first '=' splits, so later
    // ones stay in the value.
    fields.emplace_back(Decoded(pair.substr(0, eq)), eq == std::string::npos ? "" : Decoded(pair.substr(eq + 1)));
    rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
  }
  return fields;
}

// Installs a function at the upload's patch slot that keeps the address and sends nothing. The
// tests write log lines, run a frame and take the addresses apart with Fields().
class LogTest : public test::UserTest {
 protected:
  LogTest() {
    engine::Application::SetDeviceModel("TestPhone");
    // The address is the first argument. The empty result ends the call here, so no web request is
    // made.
    PatchSlots::Install("LogController.Upload", [this](const ScriptValue&, std::vector<ScriptValue>& args) {
      if (const auto* url = args.at(0).If<std::string>()) urls.push_back(*url);
      return ScriptValue();
    });
    LogController::Instance();
  }
  ~LogTest() override {
    // The slot's function captures this, so it has to go before the fixture does. The device model
    // is reset too, since it is set application-wide.
    PatchSlots::Remove("LogController.Upload");
    engine::Application::SetDeviceModel("");
  }
  static void Set(const char* path, const std::string& json) { Store::Root()->Set(path, ParseJson(json)); }
  void On(int type) {
    Set(ResourceKeys::LOG_PATH, R"({"project": "qemo", "host": "logs.example", "store": "client", "type": )" +
                                    std::to_string(type) + "}");
  }
  // The lines that went out since the last call, by their "condition".
  std::vector<std::string> Conditions() {
    // Lines go out with a frame, so one is run first. The condition is read as the second field,
    // after APIVersion; at(1) throws if an address has fewer fields.
    Frames(1);
    std::vector<std::string> conditions;
    for (const std::string& url : urls) conditions.push_back(Fields(url).at(1).second);
    urls.clear();
    return conditions;
  }
  std::vector<std::string> urls;
};

TEST_F(LogTest, LinesUpToTheConfiguredLevelGoOut) {
  struct Case {
    const char* type;
    std::vector<std::string> sent;
  };
  // A higher type adds kinds to those of the lower ones. A missing number counts like 0 and lets
  // errors alone through; exceptions need 4. The lines below are logged in the order the lists
  // expect.
  const Case cases[] = {
      {"null", {"e"}}, {"0", {"e"}}, {"2", {"e", "a", "w"}}, {"3", {"e", "a", "w", "l"}}, {"4", {"e", "a", "w", "l", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type);
    Set(ResourceKeys::LOG_PATH, std::string(R"({"type": )") + c.type + "}");
    // Throws away what was waiting, so that the lines counted below are this case's own.
    Conditions();
    engine::Log::Error("e");
    engine::Log::Write(engine::LogLevel::Assert, "a");
    engine::Log::Warning("w");
    engine::Log::Info("l");
    engine::Log::Exception("x");
    std::vector<std::string> sent;
    for (const std::string& condition : Conditions()) {
      if (condition.size() == 1) sent.push_back(condition);  // the frame's own lines aside
    }
    EXPECT_EQ(sent, c.sent);
  }
}

// An empty object is enough to switch the log on, and null switches it off.
TEST_F(LogTest, TheSwitchIsThePresenceOfTheSettingAndEarlierLinesStayBehind) {
  engine::Log::Error("before");
  Frames(1);
  Set(ResourceKeys::LOG_PATH, "{}");
  EXPECT_TRUE(LogController::Instance()->Enable());
  EXPECT_EQ(Conditions(), std::vector<std::string>{}) << "a line logged before the setting came";
  engine::Log::Error("while on");
  EXPECT_EQ(Conditions(), std::vector<std::string>{"while on"});
  Set(ResourceKeys::LOG_PATH, "null");
  engine::Log::Error("off");
  EXPECT_EQ(Conditions(), std::vector<std::string>{});
}

TEST_F(LogTest, TheAddressCarriesEveryFieldEscapedAndAWorkerThreadsLineTheSame) {
  LoggedIn(R"({"uid": 4242})");
  Set(ResourceKeys::VERSION_PATH, R"("1.8.0 beta")");
  On(2);
  // Drops the lines from the login and the settings, so that exactly two addresses are expected
  // below.
  Conditions();
  // Holds the characters that have a meaning in a query, a space and multi-byte text, so an
  // unescaped one would show up in the comparison of the fields.
  const std::string text = "a&b=c 东风 100%?#";
  engine::Log::Warning(text);
  // Joined before the frame, so both lines are waiting when it runs and the worker's comes second.
  std::thread([&] { engine::Log::Warning(text); }).join();
  Frames(1);
  ASSERT_EQ(urls.size(), 2u);
  const std::string prefix = "http://qemo.logs.example/logstores/client/track?APIVersion=0.6.0&condition=";
  EXPECT_EQ(urls[0].substr(0, prefix.size()), prefix);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"APIVersion", "0.6.0"}, {"condition", text},          {"stackTrace", ""}, {"type", "Warning"},
      {"version", "1.8.0 beta"}, {"deviceModel", "TestPhone"}, {"uid", "4242"}};
  EXPECT_EQ(Fields(urls[0]), expected);
  EXPECT_EQ(urls[1], urls[0]);
  // No byte of the text is left raw where it would end the field or the address.
  EXPECT_EQ(urls[0].find_first_of("# ", prefix.size()), std::string::npos);
}

TEST_F(LogTest, TheConnectionLayersMaskedFieldsStayMasked) {
  // Switched on before the login, at the widest level, so that the lines about the login are
  // themselves uploaded.
  On(4);
  LoggedIn();
  const std::string credential = "guest:" + DataUtil::GetDeviceId();
  // Without this flag the loop would also pass if no line about the login had gone out.
  bool sawLogin = false;
  for (const std::string& url : urls) {
    const std::string condition = Fields(url).at(1).second;
    EXPECT_EQ(condition.find(credential), std::string::npos) << condition;
    EXPECT_EQ(condition.find(R"("token":"T")"), std::string::npos) << condition;
    sawLogin = sawLogin || condition.find(R"("token":"******")") != std::string::npos;
  }
  EXPECT_TRUE(sawLogin) << "the login's lines went out, masked";
}

TEST_F(LogTest, ALineAboutARefusedUploadIsNeverSent) {
  // Gives the slot back to the real upload. The control character in the host below then makes the
  // web layer refuse the address, and that refusal is logged as a line of its own.
  PatchSlots::Remove("LogController.Upload");
  Set(ResourceKeys::LOG_PATH, "{\"host\": \"bad\\u0001host\", \"type\": 4}");
  engine::Log::Error("once");
  // Many frames, so that refusals uploaded in turn would have time to pile up and upset the
  // counts.
  Frames(20);
  // Each line's upload is refused once; no refusal is uploaded in turn.
  size_t lines = 0;
  // Refusals are weighed against the remaining lines, leaving out those about the native host. One
  // refusal per line makes the two equal; a refused refusal would push this count above the other.
  size_t refusals = 0;
  for (const auto& line : log.Lines()) {
    const bool refusal = line.text.find("refused: a control character in the URL") != std::string::npos;
    refusals += refusal;
    lines += !refusal && line.text.find("native host") == std::string::npos;
    // A space is escaped as '+', so this text would appear in an address whose condition begins
    // with "web request".
    EXPECT_EQ(line.text.find("condition=web+request"), std::string::npos) << line.text;
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "condition=once&"), 1u);
  EXPECT_EQ(refusals, lines);
}

}  // namespace
}  // namespace qemo
