// The connection controller's road to the game server: gate lookup, connector entry, the
// error policy, automatic reconnection, the failure box and the server change push.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/resource_controller.h"
#include "core/json_util.h"
#include "engine/runtime/application.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "support/call_journal.h"
#include "support/content_host.h"
#include "support/data_folder_test.h"
#include "support/fake_pomelo_client.h"
#include "support/scripted_host.h"
#include "support/shown_boxes.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using engine::test::TestHttpServer;
using net::ClientState;

// The fields of a form body, in order (names and values as sent, still escaped).
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
  // Splits at each '&' and then at the first '=' of a field: "a=1&b&c=x=y" gives (a, 1), (b,
  // empty) and (c, x=y). The loop runs while start <= size, so an empty body yields one empty
  // field and a trailing '&' yields an empty last one. When no '&' is left, end becomes the size
  // and start moves one past it, which ends the loop.
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t start = 0; start <= body.size();) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(start, end - start);
    const size_t equals = field.find('=');
    fields.emplace_back(field.substr(0, equals), equals == std::string::npos ? "" : field.substr(equals + 1));
    start = end + 1;
  }
  return fields;
}

// Tests the controller with its surroundings replaced: a scripted host answers the bridge, and
// fake clients stand in for the socket, so a test plays the game server by hand. The gate is a
// local HTTP server, or a port that refuses connections. Time passes only as the tests step the
// runtime, which lets them check waits of 1 s or 10 s without really waiting.
class GateTest : public engine::test::DataFolderTest {
 protected:
  GateTest() : DataFolderTest("gate") {
    savedUrls = Configuration::GATE_SERVER_URLS;
    // Both factories are installed before the objects that may use them are fetched. They capture
    // this, so the destructor has to take them out again.
    Bridge::UseHostFactory([this] {
      auto made = std::make_unique<test::ScriptedHost>();
      // Kept as a plain pointer; ownership goes to whoever called the factory, so host is valid
      // only as long as that owner keeps it.
      host = made.get();
      host->answers["getChannel"] = JsonValue("test-channel");
      return made;
    });
    Loom::Instantiate();
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    controller = NetworkController::Instance();
    test::RecordShownBoxes(boxes);
  }
  ~GateTest() override {
    // The runtime ends before the factories are removed and before clients and boxes are
    // destroyed. The gate addresses are static, so without the last line a test's own list would
    // leak into the next test.
    runtime.reset();
    NetworkController::UseClientFactory({});
    Bridge::UseHostFactory({});
    Configuration::GATE_SERVER_URLS = savedUrls;
  }

  // Advances count steps of the given length, so 11 default steps make 1.1 s, enough to pass a
  // limit of 1 s clearly in spite of rounding.
  void Frames(int count, double seconds = 0.1) {
    for (int i = 0; i < count; ++i) runtime->Step(seconds);
  }
  bool Until(const std::function<bool()>& condition) { return test::StepUntil(*runtime, condition, 5, 0.01); }
  NetworkState State() const { return controller->State(); }

  // Plays the game server of the newest client: socket, handshake, then the entry answer.
  test::FakePomeloClient& Enter(JsonObjectPtr entryAnswer = MakeObject({{"code", 200}})) {
    // The steps follow the protocol's order: the client must be initialised before its socket
    // connects, and the handshake answered before the entry request can be expected. The entry
    // must be the first message sent. A custom entryAnswer lets a test vary the last step.
    auto& client = clients.Newest();
    EXPECT_TRUE(client.WaitInitialised());
    client.Connect();
    client.AnswerHandshake();
    Frames(1);
    EXPECT_FALSE(client.sent.empty());
    // The function returns a reference, so ASSERT cannot be used here; this return keeps sent[0]
    // from being read when nothing was sent.
    if (client.sent.empty()) return client;
    EXPECT_EQ(client.sent[0].route, "connector.handler.entry");
    client.Answer(0, std::move(entryAnswer));
    Frames(1);
    return client;
  }
  // Connected to a game server the test names (as the gate or a push would).
  test::FakePomeloClient& ConnectedTo(int port) {
    // Skips the gate by handing over the address directly, then plays the entry, so the caller
    // starts in the Connected state with the client that carries the connection.
    controller->Connect(MakeObject({{"ip", "127.0.0.1"}, {"port", port}, {"tag", "t"}}));
    auto& client = Enter();
    EXPECT_EQ(State(), NetworkState::Connected);
    return client;
  }
  std::string BoxTexts() const {
    // Joins the messages with " | ", so comparing the result with one message also checks that
    // exactly one box has been shown.
    std::string text;
    for (const auto& box : boxes) text += (text.empty() ? "" : " | ") + box->Message;
    return text;
  }
  // Clicks the only button of the box shown index-th; a box never shown fails the test.
  void Close(size_t index) {
    // A failed ASSERT leaves only this function, not the calling test, which goes on with the box
    // unclicked.
    ASSERT_LT(index, boxes.size()) << "no box " << index << "; shown: " << BoxTexts();
    const std::shared_ptr<MessageBox>& box = boxes[index];
    ASSERT_EQ(box->Buttons.size(), 1u);
    EXPECT_EQ(box->Buttons[0]->Text, "确定");
    box->Buttons[0]->Click();
  }
  // A socket request the controller sends now, with its own time-out.
  NetworkRequestPtr SocketRequest(const std::string& route, bool retry, double timeout = 1) {
    auto request = std::make_shared<NetworkRequest>();
    request->Route = route;
    // With retry set, the request is sent again after a time-out, within the configured count, and
    // survives a change of server; without it, a change of server drops the request.
    request->RetryWhenErrord = retry;
    request->Timeout = timeout;
    controller->Request(request);
    return request;
  }
  size_t SentCount(const test::FakePomeloClient& client, const std::string& route) const {
    size_t n = 0;
    // The comparison adds 1 for each match, so repeated sends of one request are counted one by
    // one.
    for (const auto& s : client.sent) n += s.route == route;
    return n;
  }

  std::vector<std::string> savedUrls;
  test::ScriptedHost* host = nullptr;
  test::FakeClients clients;
  NetworkController* controller = nullptr;
  test::ShownBoxes boxes;
  test::CallJournal calls;
};

TEST_F(GateTest, TheClientInformationNamesTheProductBuildResourcesChannelAndDevice) {
  // The cached version code is what comes out as "resourceVersion"; the test below, which caches
  // none, gets 0 there.
  Cache::SetInt(ResourceController::VERSION_CODE_KEY, 7);
  JsonObjectPtr info = NetworkController::GetClientInfo();
  EXPECT_EQ(WriteJson(JsonValue(info)), R"({"app":"qemo","device":"Android","version":10800,"packageVersion":10800,)"
                                        R"("resourceVersion":7,"channel":"test-channel","deviceId":")" +
                                            DataUtil::GetDeviceId() + "\"}");
  EXPECT_NE(info, NetworkController::GetClientInfo());  // a new object each time
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(JsonUtil::Get<std::string>(NetworkController::GetClientInfo(), "device"), "IPhonePlayer");
  // The platform is static state, so it is put back for the tests that follow.
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
}

TEST_F(GateTest, TheGateIsAskedByFormAndItsAnswerLeadsToTheConnectorEntry) {
  test::ContentHost content(test::ContentHost::All);
  TestHttpServer gate;
  // The answer carries both the game server's address and the content host. The host is needed
  // because the connection follows only when the resource initialisation succeeds.
  gate.Answer("/gate/entry", {200, R"({"code":200,"ip":"10.0.0.9","port":3014,"tag":"room-7",)"
                                   R"("env":{"assetBundle":{"hosts":[")" +
                                       content.Url() + R"("]}}})"});
  Store::Root()->Set("resource.requestTimeout", 3);  // not for the gate
  // Queued before there is a connection; it is used below to show when the queue is released.
  auto waiting = controller->Request("lobby.handler.hello", nullptr, false, true, true);

  controller->ConnectWithGate(gate.Url("/gate/entry"));
  EXPECT_EQ(State(), NetworkState::Connecting);
  EXPECT_EQ(controller->GateUrl(), gate.Url("/gate/entry"));
  ASSERT_EQ(controller->Transport().Requests().size(), 1u);
  // The gate keeps its own limit of 10 s, although 3 was configured for other requests.
  EXPECT_EQ(controller->Transport().Requests()[0]->Timeout, 10);
  ASSERT_TRUE(Until([&] { return !clients.empty(); }));

  ASSERT_EQ(gate.Requests().size(), 1u);
  const auto posted = gate.Requests()[0];
  EXPECT_EQ(posted.method, "POST");
  std::string names;
  std::map<std::string, std::string> values;
  // Collects the names in order and the values by name, so that order and content can be checked
  // separately. The values are still escaped, which makes no difference to the plain ones compared
  // here.
  for (const auto& [name, value] : FormFields(posted.body)) {
    names += name + " ";
    values[name] = value;
  }
  EXPECT_EQ(names, "app device version packageVersion resourceVersion channel deviceId scene token ");
  EXPECT_EQ(values["app"], "qemo");
  EXPECT_EQ(values["device"], "Android");
  EXPECT_EQ(values["version"], "10800");
  EXPECT_EQ(values["packageVersion"], "10800");
  EXPECT_EQ(values["resourceVersion"], "0");
  EXPECT_EQ(values["channel"], "test-channel");
  EXPECT_EQ(values["scene"], "Main");
  EXPECT_EQ(values["token"], Configuration::GATE_TOKEN);
  EXPECT_EQ(Configuration::GATE_TOKEN.size(), 8u);

  auto& client = clients.Newest();
  ASSERT_TRUE(client.WaitInitialised());
  EXPECT_EQ(client.host, "10.0.0.9");
  EXPECT_EQ(client.port, 3014);
  client.Connect();
  // Of the gate's answer, only the tag goes into the handshake; the address was used to open the
  // socket.
  EXPECT_EQ(WriteJson(JsonValue(client.user)), R"({"tag":"room-7"})");
  client.AnswerHandshake();
  Frames(1);
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(WriteJson(JsonValue(client.sent[0].message)),
            WriteJson(JsonValue(MakeObject({{"client", NetworkController::GetClientInfo()}}))));
  // An answered handshake is not enough: the state stays Connecting until the entry request has
  // its answer too.
  EXPECT_EQ(State(), NetworkState::Connecting);
  EXPECT_EQ(SentCount(client, "lobby.handler.hello"), 0u);  // waits for the entry's answer

  // Whatever its code, the answer connects, runs its commands and releases the queue.
  int commanded = 0;
  CommandController::Instance()->RegisterProcessor("mark", [&](const JsonObjectPtr&) { ++commanded; });
  // The code 500 is deliberate. An entry answer with an error code still completes the connection.
  client.Answer(0, ParseJsonObject(R"({"code":500,"cmds":[{"type":"mark"}]})"));
  Frames(1);
  EXPECT_EQ(State(), NetworkState::Connected);
  EXPECT_EQ(commanded, 1);
  EXPECT_EQ(SentCount(client, "lobby.handler.hello"), 1u);
  EXPECT_TRUE(controller->PendingRequests().empty());
  EXPECT_EQ(JsonUtil::Get<std::string>(controller->SocketInfo(), "tag"), "room-7");
  // The queued request went out once; waiting in the queue did not count as a send.
  EXPECT_EQ(waiting->SendCount, 1);
}

TEST_F(GateTest, TheGateServerIndexChoosesTheAddressAndOneOutsideTheListCountsAsZero) {
  engine::test::RefusingPort nowhere;
  Configuration::GATE_SERVER_URLS = {nowhere.Url("/g0"), nowhere.Url("/g1"), nowhere.Url("/g2")};
  struct Case {
    std::optional<int32_t> stored;
    // The list has three addresses, so 0 to 2 are valid; 3 and -1 fall back to the first. The case
    // without a stored index has to come first, because the later ones store theirs.
    const char* path;
  } cases[] = {{std::nullopt, "/g0"}, {2, "/g2"}, {3, "/g0"}, {-1, "/g0"}};
  for (const auto& c : cases) {
    if (c.stored) NetworkController::SetGateServerIndex(*c.stored);
    controller->ConnectWithGate();
    // The address is chosen within the call itself, so no step is needed before the check.
    EXPECT_EQ(controller->GateUrl(), nowhere.Url(c.path)) << c.stored.value_or(-99);
  }
  // The fallback does not correct the stored index: the -1 of the last case is still there.
  EXPECT_EQ(NetworkController::GateServerIndex(), -1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "GateServerIndex 3 lies outside the 3 gate addresses"), 1u);
}

TEST_F(GateTest, AGateAnswerRunsItsCommandsThenAppliesTheConfigurationThenPostCommandsOrConnects) {
  CommandController::Instance()->RegisterProcessor("mark", [this](const JsonObjectPtr& dic) {
    // Records the value of resource.x at the moment the command runs. "pre(x=0) post(x=2)"
    // therefore shows that "cmds" ran before "env" set x to 2 and "postcmds" after it.
    calls.push_back(JsonUtil::GetDicValue<std::string>(dic, "n") + "(x=" +
                    std::to_string(Store::Root()->GetInt("resource.x")) + ")");
  });
  test::ContentHost content(test::ContentHost::All);
  // "$hosts" stands for the content host's list; without it the resource initialisation
  // cancels the gate operation, so neither "postcmds" nor the connection follow.
  struct Case {
    const char* answer;
    const char* calls;
    bool connects;
  } cases[] = {
      {R"({"cmds":"mark://n=pre","env":{"x":1,$hosts},"ip":"h","port":1})", "pre(x=0)", true},
      {R"({"cmds":"mark://n=pre","env":{"x":2,$hosts},"postcmds":"mark://n=post","ip":"h","port":1})",
       "pre(x=0) post(x=2)", false},
      {R"({"env":{"x":3,$hosts},"userEnv":{"x":4},"postcmds":"mark://n=post"})", "post(x=4)", false},
      {R"({"cmds":"","env":{$hosts},"postcmds":"","ip":""})", "", false},
      {R"({"cmds":7,"env":{$hosts},"ip":5})", "", false},
      {R"({"code":200,"env":{$hosts}})", "", false},
      {R"({"cmds":"mark://n=pre","env":{"x":5},"postcmds":"mark://n=post","ip":"h","port":1})", "pre(x=0)", false},
  };
  TestHttpServer gate;
  // The gate is made to stall so that no real answer competes with the ones the test passes to
  // OnGateResponded.
  gate.Answer("/gate/entry", {200, "{}", {}, TestHttpServer::Fault::Stall});
  controller->SetGateUrl(gate.Url("/gate/entry"));
  const std::string hosts = R"("assetBundle":{"hosts":[")" + content.Url() + R"("]})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Both values are reset for each case. Otherwise x would keep the last case's value, and the
    // final case, which names no hosts, would find those of the case before it.
    Store::Root()->Set("resource.x", 0);
    Store::Root()->Set("resource.assetBundle", nullptr);
    controller->Connect(nullptr);  // asks the gate, which never answers: the test does
    const size_t before = clients.size();
    std::string answer = c.answer;
    // Puts the real host list in place of the 6 characters of "$hosts", since the content host's
    // address is known only at run time.
    if (const size_t at = answer.find("$hosts"); at != std::string::npos) answer.replace(at, 6, hosts);
    engine::RoutineHandle routine = Loom::Instance()->StartRoutine(controller->OnGateResponded(nullptr, ParseJsonObject(answer)));
    ASSERT_TRUE(Until([&] { return routine.Done(); }));
    EXPECT_EQ(calls.Take(), c.calls);
    EXPECT_EQ(clients.size(), before + (c.connects ? 1 : 0));
    EXPECT_EQ(State(), NetworkState::Connecting);
    // The first case leaves a socket address behind and the second expects none, so asking the
    // gate again has to clear the old one.
    EXPECT_EQ(controller->SocketInfo() != nullptr, c.connects);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GateTest, AGateThatCannotBeReachedShowsOneBoxThatAsksTheGateAgain) {
  engine::test::RefusingPort nowhere;
  controller->ConnectWithGate(nowhere.Url("/gate/entry"));
  ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
  // A few more steps after the first box give a second one the chance to appear.
  Frames(3);
  // The request's own handler and then the error policy: still one box.
  EXPECT_EQ(BoxTexts(), "断网了！重新连接。");
  EXPECT_EQ(State(), NetworkState::Errored);
  EXPECT_TRUE(clients.empty());
  Close(0);
  EXPECT_EQ(State(), NetworkState::Connecting);
  // The list keeps closed boxes, so the second failure makes it 2, with the new box at index 1.
  ASSERT_TRUE(Until([&] { return boxes.size() == 2; }));  // asked again, failed again
  EXPECT_EQ(boxes[1]->Message, "断网了！重新连接。");
}

TEST_F(GateTest, AnExpiredGateRequestShowsOneBoxThatAsksTheGateAgain) {
  TestHttpServer gate;
  gate.Answer("/gate/entry", {200, "{}", {}, TestHttpServer::Fault::Stall});
  Store::Root()->Set("resource.requestTimeout", 30);  // not for the gate
  controller->ConnectWithGate(gate.Url("/gate/entry"));
  ASSERT_TRUE(Until([&] { return gate.Requests().size() == 1; }));
  // 99 steps of 0.1 s make 9.9 s, just short of the gate's limit of 10 s; the two steps after the
  // check go past it.
  Frames(99);
  EXPECT_TRUE(boxes.empty());
  Frames(2);  // past 10 s
  EXPECT_EQ(BoxTexts(), "请求超时，重新连接。");
  EXPECT_EQ(State(), NetworkState::Errored);
  // Changed before the click, because closing the box sends the next gate request at once.
  gate.Answer("/gate/entry", {200, R"({"code":200})"});
  Close(0);
  EXPECT_EQ(State(), NetworkState::Connecting);
  ASSERT_TRUE(Until([&] { return gate.Requests().size() == 2; }));
  Frames(3);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(controller->Prompting());
  EXPECT_EQ(State(), NetworkState::Connecting);  // an answer without "ip" leads nowhere
}

TEST_F(GateTest, AFailedWebRequestShowsTheBoxWithoutReconnecting) {
  ConnectedTo(3010);
  engine::test::RefusingPort nowhere;
  // A full web address makes this an HTTP request, so its failure concerns that request and not
  // the game server's socket.
  controller->Request(nowhere.Url("/rank"), nullptr, false, false, false);
  ASSERT_TRUE(Until([&] { return !boxes.empty(); }));
  EXPECT_EQ(BoxTexts(), "请求出了一个问题，重新连接。");
  EXPECT_EQ(State(), NetworkState::Connected);
  Close(0);
  // 20 steps make 2 s, longer than the 1 s an automatic reconnection waits, so a delayed one would
  // show up as a second client.
  Frames(20);
  EXPECT_EQ(clients.size(), 1u);
  EXPECT_EQ(State(), NetworkState::Connected);
}

TEST_F(GateTest, AFailingRequestIsResentUpToTheRetryCountThenTheConnectionStartsOver) {
  struct Case {
    JsonValue retryCount;
    // The number of sends is the first one plus the retries: a count of 2 gives 3 sends, and no
    // configured count gives 1.
    size_t sends;
  } cases[] = {{JsonValue(), 1}, {JsonValue(2), 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WriteJson(c.retryCount));
    // Emptied for each case, so BoxTexts below covers only the current one.
    boxes.clear();
    Store::Root()->Set("resource.requestErrorRetryCount", c.retryCount);
    auto& client = ConnectedTo(3010);
    auto request = SocketRequest("game.handler.act", true);
    // Each round of 1.1 s lets the 1 s time-out pass once and expects one more send. With 3
    // expected sends the loop runs twice, and the round after it is the time-out that brings the
    // box in place of another send.
    for (size_t sent = 1; sent < c.sends; ++sent) {
      Frames(11);  // past 1 s
      EXPECT_EQ(SentCount(client, "game.handler.act"), sent + 1);
      EXPECT_TRUE(boxes.empty());
    }
    Frames(11);
    EXPECT_EQ(SentCount(client, "game.handler.act"), c.sends);
    EXPECT_EQ(request->SendCount, static_cast<int32_t>(c.sends));
    EXPECT_EQ(BoxTexts(), "请求超时，重新连接。");  // no automatic reconnection configured
    EXPECT_EQ(State(), NetworkState::Errored);
    Close(0);
    EXPECT_EQ(State(), NetworkState::Connecting);
    // Completes the connection the click started, so the next case does not begin in the middle of
    // one.
    Enter();
  }
}

TEST_F(GateTest, SocketFailuresReconnectTheConfiguredTimesOneSecondApartThenShowTheBox) {
  Store::Root()->Set("resource.autoReconnectCount", 3);
  ConnectedTo(3010);
  // Reports the loss on the newest client and takes one short step, so that the controller has
  // handled it before the waiting time is measured.
  auto fail = [this] {
    clients.Newest().Report(ClientState::DISCONNECTED);
    Frames(1, 0.05);
  };
  auto reconnectsAfterOneSecond = [this] {
    const size_t before = clients.size();
    // 18 steps of 0.05 s make 0.9 s, when no new client may exist yet; 3 more make 1.05 s, when
    // there must be exactly one.
    Frames(18, 0.05);  // 0.9 s
    EXPECT_EQ(clients.size(), before);
    Frames(3, 0.05);
    ASSERT_EQ(clients.size(), before + 1);
    EXPECT_EQ(State(), NetworkState::Connecting);
    ASSERT_TRUE(clients.Newest().WaitInitialised());
    EXPECT_EQ(clients.Newest().port, 3010);  // the same game server, not the gate
  };
  fail();
  reconnectsAfterOneSecond();
  fail();
  reconnectsAfterOneSecond();
  // Neither of the two new clients got as far as an entry answer, so both attempts still count.
  EXPECT_EQ(controller->CurrentAutoReconnectCount(), 2);
  Enter();  // an entry answered in between starts the count again
  EXPECT_EQ(controller->CurrentAutoReconnectCount(), 0);
  // Three further attempts are allowed only because the entry answer set the count from 2 back to
  // 0; otherwise just one would have been left.
  for (int i = 0; i < 3; ++i) {
    fail();
    reconnectsAfterOneSecond();
    EXPECT_TRUE(boxes.empty());
  }
  fail();
  // Two seconds without a fourth attempt: the configured 3 are used up and the box is shown.
  Frames(40, 0.05);
  EXPECT_EQ(BoxTexts(), "服务器断了！重新连接。");
  EXPECT_EQ(State(), NetworkState::Errored);
  const size_t before = clients.size();
  Close(0);
  EXPECT_EQ(controller->CurrentAutoReconnectCount(), 0);
  // The click connects at once, without the 1 s wait of an automatic attempt, and starts the count
  // again.
  ASSERT_EQ(clients.size(), before + 1);
  Enter();
  EXPECT_EQ(State(), NetworkState::Connected);
}

TEST_F(GateTest, WithoutAutomaticReconnectionTheFirstSocketFailureShowsTheBoxAtOnce) {
  ConnectedTo(3010);
  controller->Request("lobby.handler.x", nullptr, true, true, false);
  // The login action is given an operation that has already succeeded, so the controller counts as
  // logged in at once. The socket failure below must undo that.
  Store::Root()->Do("user.logined", Context([] {
                      auto o = std::make_shared<Operation>();
                      o->SetState(OperationState::Successful);
                      return o;
                    }()));
  EXPECT_TRUE(controller->Logined());
  // The error is set before the state is reported, so it is there when the controller handles the
  // report. The box then shows a different text from the one for a plain disconnection.
  clients.Newest().error = std::make_exception_ptr(net::SocketError(net::SocketError::Kind::Other, "unreachable"));
  clients.Newest().Report(ClientState::ERROR);
  Frames(1);
  EXPECT_EQ(BoxTexts(), "断网了！重新连接。");
  EXPECT_EQ(State(), NetworkState::Errored);
  EXPECT_FALSE(controller->Logined());
}

TEST_F(GateTest, WhileABoxIsShownFailuresAddNoBoxAndOneThatAsksForReconnectionMakesItReconnect) {
  ConnectedTo(3010);
  // Only the first call shows a box, and its text stays. The second asks for a reconnection, which
  // is remembered for the open box; the third, without one, does not take that back.
  controller->PromptError(NetworkError::RequestError, false);
  controller->PromptError(NetworkError::ServerDisconnect, true);
  controller->PromptError(NetworkError::RequestTimeout, false);
  EXPECT_EQ(BoxTexts(), "请求出了一个问题，重新连接。");
  Close(0);
  EXPECT_EQ(State(), NetworkState::Connecting);
  // The click acts on the remembered request: a second client is made although the box itself was
  // opened without one.
  EXPECT_EQ(clients.size(), 2u);
  Enter();
  // The next box starts fresh: without a reconnection asked for, closing it does nothing.
  controller->PromptError(NetworkError::RequestError, false);
  ASSERT_EQ(boxes.size(), 2u);
  Close(1);
  EXPECT_EQ(clients.size(), 2u);
  EXPECT_EQ(State(), NetworkState::Connected);
}

TEST_F(GateTest, EveryErrorHasItsText) {
  struct Case {
    // Kept as a number so that 99, which has no text of its own, can be tried as well; it gets the
    // same text as 0.
    int32_t error;
    const char* text;
  } cases[] = {
      {0, "发生了什么事？重新连接。"},  {1, "断网了！重新连接。"},       {2, "连接超时，重新连接。"},
      {3, "服务器出了一个问题，重新连接。"}, {4, "关服了！重新连接。"}, {5, "服务器断了！重新连接。"},
      {6, "请求超时，重新连接。"},      {7, "请求出了一个问题，重新连接。"}, {99, "发生了什么事？重新连接。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkController::GetErrorText(static_cast<NetworkError>(c.error)), c.text) << c.error;
  }
}

TEST_F(GateTest, AServerChangePushMovesToTheNewServerAndLaterReconnectionsGoThere) {
  Store::Root()->Set("resource.autoReconnectCount", 1);
  auto& old = ConnectedTo(3010);
  // Two requests still unanswered when the push arrives, differing only in their retry flag: the
  // first must move to the new server and the second must be dropped.
  auto retried = SocketRequest("game.handler.keep", true, 0);
  auto dropped = SocketRequest("game.handler.drop", false, 0);
  ASSERT_TRUE(old.Push("onChangeGameServer", ParseJsonObject(R"({"ip":"127.0.0.2","port":3020,"tag":"b"})")));
  Frames(1);
  EXPECT_EQ(State(), NetworkState::Connecting);
  EXPECT_TRUE(old.disconnected);
  // Only the request with the retry flag is pending again, and it is the same object, not a copy.
  ASSERT_EQ(controller->PendingRequests().size(), 1u);
  EXPECT_EQ(controller->PendingRequests()[0], retried);
  auto& moved = Enter();
  EXPECT_EQ(moved.host, "127.0.0.2");
  EXPECT_EQ(moved.port, 3020);
  EXPECT_EQ(WriteJson(JsonValue(moved.user)), R"({"tag":"b"})");
  EXPECT_EQ(State(), NetworkState::Connected);
  // The kept request goes out on the new client after the entry; Enter has already checked that
  // the entry was the first message.
  EXPECT_EQ(SentCount(moved, "game.handler.keep"), 1u);
  EXPECT_EQ(SentCount(moved, "game.handler.drop"), 0u);

  moved.Report(ClientState::DISCONNECTED);
  // 1.2 s pass the 1 s wait of the one automatic reconnection, which must go to the pushed port
  // 3020 and not back to 3010.
  Frames(12);
  ASSERT_TRUE(clients.Newest().WaitInitialised());
  EXPECT_EQ(clients.Newest().port, 3020);
}

TEST_F(GateTest, AServerChangePushWithoutAUsableAddressIsIgnored) {
  auto& client = ConnectedTo(3010);
  // In turn: no address at all, an empty host, a port given as text, and a port above the highest
  // possible one, 65535.
  const char* pushes[] = {R"({})", R"({"ip":"","port":3020})", R"({"ip":"h","port":"3020"})", R"({"ip":"h","port":70000})"};
  for (const char* push : pushes) ASSERT_TRUE(client.Push("onChangeGameServer", ParseJsonObject(push)));
  Frames(1);
  EXPECT_EQ(State(), NetworkState::Connected);
  EXPECT_EQ(clients.size(), 1u);
  EXPECT_FALSE(client.disconnected);
  // One warning for each push, so none of the four is dropped silently.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Ignored the push onChangeGameServer"), 4u);
}

TEST_F(GateTest, SwitchingGateFindsAGateCommandAloneOrInsideMulti) {
  struct Case {
    const char* answer;
    bool switching;
  } cases[] = {
      {R"({"cmds":"gate://url=http%3A%2F%2Fh%2Fgate%2Fentry"})", true},
      {R"({"cmds":"multi://cmds=toast%3A%2F%2Ftext%3Dx&gate%3A%2F%2F"})", true},
      {R"({"cmds":"multi://cmds=toast%3A%2F%2Ftext%3Dx"})", false},
      {R"({"cmds":"toast://text=gate"})", false},
      {R"({"cmds":""})", false},
      {R"({})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkController::SwitchingGate(ParseJsonObject(c.answer)), c.switching) << c.answer;
  }
}

TEST_F(GateTest, AGateAddressThatIsNoWebAddressFailsWithTheBoxInsteadOfWaiting) {
  controller->ConnectWithGate(std::string("gate.example/entry"));
  // Checked without a single step: the address has no scheme, so the request fails within the call
  // and does not stay in the queue.
  EXPECT_EQ(State(), NetworkState::Errored);
  EXPECT_EQ(BoxTexts(), "请求出了一个问题，重新连接。");
  EXPECT_TRUE(controller->PendingRequests().empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "gate.example/entry"), 1u);
}

}  // namespace
}  // namespace qemo
