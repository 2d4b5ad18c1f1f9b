/*
 * Drives Network and NetworkController against fake clients, with no server behind the socket. A
 * test connects, answers the handshake, then sends requests or plays the server's answers, pushes
 * and state changes through the client. Those arrive at the callbacks when the runtime is stepped,
 * so checks come in pairs around a frame. Outcomes are read from a journal, the log, the list of
 * open requests and the client's sent messages. The controller tests add the gate in front of the
 * transport, which is steered by login operations and by values in the Store.
 */
#include "net/session/network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/operation.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "support/call_journal.h"
#include "support/fake_pomelo_client.h"

namespace qemo {
namespace {

using net::ClientState;

class NetworkTest : public ::testing::Test {
 protected:
  NetworkTest() {
    Loom::Instantiate();
    network = std::make_unique<Network>(
        [this](NetworkError error, const NetworkRequestPtr& request) {
          // An error of the connection has no request and reads "errored 2"; one that belongs to a
          // request ends with its route, as in "errored 6 slow.route".
          calls.push_back("errored " + std::to_string(static_cast<int>(error)) + (request ? " " + request->Route : ""));
        },
        [this] { return clients.Make(); });
  }
  // The network goes first, while the runtime, the clients and the journal that its callbacks use
  // still exist.
  ~NetworkTest() override { network.reset(); }

  // Frames of a binary-exact length by default, so time-outs meet their boundaries exactly.
  void Frames(int count, double seconds = 0.125) {
    for (int i = 0; i < count; ++i) runtime.Step(seconds);
  }
  // Connects and answers the handshake; the transport is connected after one frame.
  test::FakePomeloClient& Connected() {
    network->ConnectSocket("127.0.0.1", 3010, "tag1", [this] { calls.push_back("connected"); });
    auto& client = clients.Newest();
    // The order matters: the client must be initialised before it connects, and it is the
    // connection that starts the handshake answered below.
    EXPECT_TRUE(client.WaitInitialised());
    client.Connect();
    client.AnswerHandshake();
    Frames(1);
    EXPECT_TRUE(network->SocketConnected);
    // Take also empties the journal, so a test that starts from here sees only its own entries.
    EXPECT_EQ(calls.Take(), "connected");
    return client;
  }
  NetworkRequestPtr Make(std::string route, JsonObjectPtr message = nullptr) {
    auto r = std::make_shared<NetworkRequest>();
    r->Route = std::move(route);
    r->Message = std::move(message);
    r->Responded = [this](const NetworkRequestPtr& q, const JsonObjectPtr& a) {
      // A null answer is written as "null", which is how an answered notification shows up in the
      // journal.
      calls.push_back("responded " + q->Route + " " + WriteJson(JsonValue(a)));
    };
    r->Timeouted = [this](const NetworkRequestPtr& q) { calls.push_back("timeouted " + q->Route); };
    return r;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  test::CallJournal calls;
  test::FakeClients clients;
  std::unique_ptr<Network> network;
};

TEST_F(NetworkTest, TheHandshakeCarriesTheTagAndConnects) {
  auto& client = Connected();
  EXPECT_EQ(client.host, "127.0.0.1");
  EXPECT_EQ(client.port, 3010);
  EXPECT_EQ(WriteJson(JsonValue(client.user)), R"({"tag":"tag1"})");
}

TEST_F(NetworkTest, ARequestIsAnsweredOnTheMainThreadAndLoggedWithCredentialsMasked) {
  auto& client = Connected();
  // Credentials sit at three depths: at the top, in a nested object and in an object inside a
  // list.
  auto message = ParseJsonObject(R"({"token":"secret-1","user":{"phone":"555","name":"n"},"list":[{"token":"t2"}]})");
  auto request = Make("lobby.handler.login", message);
  EXPECT_TRUE(network->Request(request));
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].route, "lobby.handler.login");
  EXPECT_EQ(client.sent[0].message, message);  // the very message, unchanged
  EXPECT_EQ(request->SendCount, 1);

  // The index counts the messages sent through this client, so 0 is the login request above.
  client.Answer(0, ParseJsonObject(R"({"code":200,"token":"secret-3"})"));
  EXPECT_EQ(calls.Take(), "");  // handed to the main thread first
  Frames(1);
  EXPECT_EQ(calls.Take(), R"(responded lobby.handler.login {"code":200,"token":"secret-3"})");
  EXPECT_TRUE(network->Requests().empty());
  // Masking works on the logged text only; the caller's message keeps its real token.
  EXPECT_EQ(*message->Find("token")->String(), "secret-1");
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Request:   route: lobby.handler.login   date: "), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Response:   route: lobby.handler.login   sendDate: "), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "\r\n\r\nrequest:\r\n"), 1u);
  // The answer has no phone, yet two entries show one: the log of the response repeats the request
  // under its "request:" heading.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "\"phone\":\"******\""), 2u);
}

TEST_F(NetworkTest, ARequestExpiresAfterItsTimeoutAndALateAnswerIsDropped) {
  auto& client = Connected();
  auto request = Make("slow.route");
  request->Timeout = 1;
  network->Request(request);
  Frames(8);  // exactly 1 s: not yet strictly more
  EXPECT_EQ(calls.Take(), "");
  // 1/1024 is a binary fraction as well, so the sum is just over 1 s without rounding.
  Frames(1, 1.0 / 1024);  // just past it
  // The request's own callback comes first and the network's general error callback second, both
  // in the same frame.
  EXPECT_EQ(calls.Take(), "timeouted slow.route errored 6 slow.route");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Request Timeout:   route: slow.route   sendDate: "), 1u);
  // The client still holds the answer handler, but the request has left the list, so neither a
  // callback nor a response entry follows.
  client.Answer(0, MakeObject({{"code", 200}}));
  Frames(1);
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Response:"), 0u);
}

TEST_F(NetworkTest, ARequestWithoutATimeoutNeverExpires) {
  Connected();
  auto request = Make("forever");
  request->Timeout = 0;
  network->Request(request);
  // Zero stands for no limit: 200 s pass here and the request is still open.
  Frames(20, 10.0);
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(network->Requests().size(), 1u);
}

TEST_F(NetworkTest, ANotificationIsAnsweredAtOnceWithNothing) {
  auto& client = Connected();
  auto request = Make("game.handler.notify", MakeObject({{"a", 1}}));
  request->IsNotification = true;
  network->Request(request);
  ASSERT_EQ(client.sent.size(), 1u);
  // The client is given no answer handler for a notification, so nothing waits for the server; the
  // request is completed on sending, before any frame.
  EXPECT_FALSE(client.sent[0].answered);
  EXPECT_EQ(calls.Take(), "responded game.handler.notify null");
}

TEST_F(NetworkTest, SocketRequestsNeedTheSocket) {
  // The transport refuses the request by its return value and does not keep it. Holding requests
  // until the socket is there is the controller's part.
  EXPECT_FALSE(network->Request(Make("too.early")));
  EXPECT_TRUE(network->Requests().empty());
}

TEST_F(NetworkTest, AnUnansweredHandshakeTimesOutOnceAndALateOneIsIgnored) {
  network->ConnectSocket("127.0.0.1", 1, "t", [this] { calls.push_back("connected"); });
  auto& client = clients.Newest();
  ASSERT_TRUE(client.WaitInitialised());
  // The client connects but the handshake stays open, so the time-out covers the handshake as well
  // as the connection.
  client.Connect();
  // Tenths on purpose: fifty of them fall just short of 5 s, which the runner's slack
  // for delays absorbs.
  Frames(49, 0.1);
  EXPECT_EQ(calls.Take(), "");
  Frames(1, 0.1);  // 5.0 s
  EXPECT_EQ(calls.Take(), "errored 2");
  // The time-out has settled the attempt, so this answer must neither call the connected handler
  // nor set SocketConnected.
  client.AnswerHandshake();
  Frames(2);
  EXPECT_EQ(calls.Take(), "");
  EXPECT_FALSE(network->SocketConnected);
}

TEST_F(NetworkTest, AFailedAttemptReportsOneErrorAndNoLaterTimeout) {
  network->ConnectSocket("127.0.0.1", 1, "t", [this] { calls.push_back("connected"); });
  auto& client = clients.Newest();
  ASSERT_TRUE(client.WaitInitialised());
  client.Report(ClientState::ERROR);
  Frames(1);
  EXPECT_EQ(calls.Take(), "errored 0");
  // 60 frames of 0.125 s make 7.5 s.
  Frames(60);  // past the 5 s connect time-out, nothing replaced the attempt
  EXPECT_EQ(calls.Take(), "") << "the failure settled the attempt";
}

TEST_F(NetworkTest, SessionStatesMapToErrors) {
  // For ERROR the exception decides: a refused or timed out socket gives 3, another socket error
  // 1, and a different exception or none gives 0. The other states give the same result whatever
  // led to them, and the last two are no errors.
  struct Case {
    ClientState state;
    std::exception_ptr error;
    const char* expected;
  } cases[] = {
      {ClientState::DISCONNECTED, nullptr, "errored 5"},
      {ClientState::TIMEOUT, nullptr, "errored 2"},
      {ClientState::ERROR, nullptr, "errored 0"},
      {ClientState::ERROR,
       std::make_exception_ptr(net::SocketError(net::SocketError::Kind::ConnectionRefused, "refused")), "errored 3"},
      {ClientState::ERROR, std::make_exception_ptr(net::SocketError(net::SocketError::Kind::TimedOut, "timed out")),
       "errored 3"},
      {ClientState::ERROR, std::make_exception_ptr(net::SocketError(net::SocketError::Kind::Other, "unreachable")),
       "errored 1"},
      {ClientState::ERROR, std::make_exception_ptr(std::runtime_error("Can not parse host: x")), "errored 0"},
      {ClientState::CONNECTING, nullptr, ""},
      {ClientState::CONNECTED, nullptr, ""},
  };
  for (const auto& c : cases) {
    // Each case gets a connection of its own, since most of the earlier ones end with the socket
    // down.
    auto& client = Connected();
    // The error has to be in place before the state is reported, because the report is what makes
    // the network look at it.
    client.error = c.error;
    client.Report(c.state);
    Frames(1);
    EXPECT_EQ(calls.Take(), c.expected) << net::ClientStateName(c.state);
    // An empty expectation doubles as "still connected": each state that reports an error also
    // clears SocketConnected.
    EXPECT_EQ(network->SocketConnected, std::string(c.expected).empty());
  }
  EXPECT_GE(log.Count(engine::LogLevel::Log, "DISCONNECTED"), 1u);
}

TEST_F(NetworkTest, AStateOfAReplacedClientIsIgnored) {
  auto& first = Connected();
  Connected();
  // The report comes from a client that the network has already disconnected and replaced, so it
  // must not bring down the second connection.
  first.Report(ClientState::DISCONNECTED);
  Frames(1);
  EXPECT_EQ(calls.Take(), "");
  EXPECT_TRUE(first.disconnected);
}

TEST_F(NetworkTest, ASecondAttemptReplacesTheFirst) {
  network->ConnectSocket("a", 1, "t", [this] { calls.push_back("first"); });
  auto& first = clients.Newest();
  ASSERT_TRUE(first.WaitInitialised());
  network->ConnectSocket("b", 2, "t", [this] { calls.push_back("second"); });
  ASSERT_EQ(clients.size(), 2u);
  auto& second = clients.Newest();
  ASSERT_TRUE(second.WaitInitialised());
  first.Connect();
  EXPECT_FALSE(first.HasHandshake());  // replaced: no handshake is even started
  second.Connect();
  second.AnswerHandshake();
  Frames(1);
  EXPECT_EQ(calls.Take(), "second");
  // 7.5 s pass, more than the 5 s an attempt is given, so a time-out left over from either one
  // would show.
  Frames(60);  // neither attempt's time-out fires any more
  EXPECT_EQ(calls.Take(), "");
}

TEST_F(NetworkTest, PushesReachEveryRegistrantInOrderAlsoWhenRegisteredBeforeConnecting) {
  int a = 0, b = 0;
  // The addresses of a and b serve as the registrants' keys; their values are not used.
  network->RegisterEvent(&a, "onCommands", [this](const JsonObjectPtr& m) { calls.push_back("a1 " + WriteJson(JsonValue(m))); });
  network->RegisterEvent(&b, "onCommands", [this](const JsonObjectPtr&) { calls.push_back("b"); });
  // The returned id names this one handler, so it can be removed later without touching the first
  // handler of the same registrant.
  int second = network->RegisterEvent(&a, "onCommands", [this](const JsonObjectPtr&) { calls.push_back("a2"); });
  auto& client = Connected();
  ASSERT_TRUE(client.Push("onCommands", MakeObject({{"cmds", MakeArray()}})));
  Frames(1);
  // Handlers are grouped by registrant, and registrants follow their first registration: a2 was
  // registered after b but runs with a1.
  EXPECT_EQ(calls.Take(), R"(a1 {"cmds":[]} a2 b)");
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Server Event:   name: onCommands   date: "), 1u);

  // With an id one handler goes; without an event, as in the next line, everything of that
  // registrant goes.
  network->UnregisterEvent(&a, "onCommands", second);
  network->UnregisterEvent(&b);
  client.Push("onCommands", MakeObject());
  Frames(1);
  EXPECT_EQ(calls.Take(), "a1 {}");
  network->UnregisterEvent(&a);
  // Once the last handler is removed the event is taken off the client too, so the push finds no
  // taker.
  EXPECT_FALSE(client.Push("onCommands", MakeObject()));
}

TEST_F(NetworkTest, APushIsLoggedMaskedWhenDeliveredThoughItsTextIsWrittenOnTheSocketThread) {
  auto& client = Connected();
  const int registrant = 0;
  network->RegisterEvent(&registrant, "onTable", [this](const JsonObjectPtr& m) { calls.push_back(WriteJson(JsonValue(m))); });
  std::thread socket([&] { client.Push("onTable", ParseJsonObject(R"({"user":{"token":"t-9"},"n":1})")); });
  socket.join();
  // The entry appears with the delivery, not with the push, so nothing is logged before the frame.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Server Event:"), 0u);
  Frames(1);
  EXPECT_EQ(calls.Take(), R"({"user":{"token":"t-9"},"n":1})");
  ASSERT_EQ(log.Count(engine::LogLevel::Log, "Server Event:   name: onTable   date: "), 1u);
  for (const auto& line : log.Lines()) {
    if (line.text.starts_with("Server Event:")) {
      // Only the log entry is masked; the handler above received the real token.
      EXPECT_TRUE(line.text.ends_with("\r\n{\"user\":{\"token\":\"******\"},\"n\":1}\r\n")) << line.text;
    }
  }
}

TEST_F(NetworkTest, AFailingPushHandlerEndsThatDeliveryOnly) {
  int a = 0, b = 0;
  network->RegisterEvent(&a, "onX", [](const JsonObjectPtr&) { throw std::runtime_error("handler broke"); });
  network->RegisterEvent(&b, "onX", [this](const JsonObjectPtr&) { calls.push_back("b"); });
  auto& client = Connected();
  Loom::InvokeOnMainThread([this] { calls.push_back("other action"); });
  client.Push("onX", MakeObject());
  Frames(1);
  // "b" is missing because the exception ends the delivery before the next registrant, while the
  // other action of the same step is unaffected.
  EXPECT_EQ(calls.Take(), "other action");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "handler broke"), 1u);
}

TEST_F(NetworkTest, DisconnectingDropsSocketRequestsSilentlyAndKeepsWebRequests) {
  auto& client = Connected();
  network->Request(Make("socket.route"));
  auto web = Make("http://127.0.0.1:9/x");
  // Without a time-out the web request can't expire, so only the disconnect could remove it from
  // the list.
  web->Timeout = 0;
  network->Request(web);
  network->DisconnectSocket();
  EXPECT_TRUE(client.disconnected);
  ASSERT_EQ(network->Requests().size(), 1u);
  EXPECT_EQ(network->Requests()[0], web);
  // The answer arrives for a request that the disconnect has dropped, and must not reach its
  // callback.
  client.Answer(0, MakeObject());
  Frames(1);
  // The web request may have failed by now (nothing listens there); the socket one is gone.
  EXPECT_EQ(calls.Take().find("socket.route"), std::string::npos);
}

TEST_F(NetworkTest, ReconnectingTakesBackRetryableRequests) {
  Connected();
  struct Case {
    const char* route;
    bool retry, connectedOnly, loginedOnly, moved;
  } cases[] = {
      {"socket.retry", true, false, false, true},
      {"socket.once", false, true, true, false},
      {"http://h/retry-plain", true, false, false, false},
      {"http://h/retry-connected", true, true, false, true},
      {"http://h/retry-logined", true, false, true, true},
      {"http://h/once", false, true, true, false},
  };
  for (const auto& c : cases) {
    auto r = Make(c.route);
    r->RetryWhenErrord = c.retry;
    r->ConnectedOnly = c.connectedOnly;
    r->LoginedOnly = c.loginedOnly;
    r->Timeout = 0;
    network->Request(r);
  }
  auto moved = network->ExtractRequestsForSocketReconnecting();
  std::vector<std::string> movedRoutes, kept;
  for (const auto& r : moved) movedRoutes.push_back(r->Route);
  for (const auto& r : network->Requests()) kept.push_back(r->Route);
  std::vector<std::string> expectedMoved, expectedKept;
  // Splitting the table in its own order makes the comparisons below check that both lists keep
  // the order of sending.
  for (const auto& c : cases) (c.moved ? expectedMoved : expectedKept).push_back(c.route);
  EXPECT_EQ(movedRoutes, expectedMoved);
  EXPECT_EQ(kept, expectedKept);
}

// ---- The controller's gating and pending queue.

class NetworkControllerTest : public ::testing::Test {
 protected:
  NetworkControllerTest() {
    Loom::Instantiate();
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    controller = NetworkController::Instance();
  }
  // The factory captures this fixture, so it has to be replaced before the fixture's clients are
  // destroyed.
  ~NetworkControllerTest() override { NetworkController::UseClientFactory({}); }

  void ConnectTransport() {
    controller->Transport().ConnectSocket("127.0.0.1", 1, "t", [] {});
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(clients.Newest().WaitInitialised());
    clients.Newest().Connect();
    clients.Newest().AnswerHandshake();
    runtime.Step(0.1);
  }
  void Login(OperationState state) {
    auto operation = std::make_shared<Operation>();
    operation->SetState(state);
    // The action is run for each state of the operation, so its name alone does not mean that the
    // login succeeded.
    Store::Root()->Do("user.logined", Context(operation));
  }
  std::vector<std::string> SentRoutes() {
    std::vector<std::string> routes;
    // Only the newest client is read; after another connection the list would start empty again.
    for (const auto& s : clients.Newest().sent) routes.push_back(s.route);
    return routes;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  test::FakeClients clients;
  NetworkController* controller = nullptr;
};

TEST_F(NetworkControllerTest, TheTimeoutComesFromTheSettingWhenItIsPositive) {
  struct Case {
    JsonValue setting;
    // An unset, zero or negative setting falls back to 10 s; fractions are kept.
    double expected;
  } cases[] = {{JsonValue(), 10}, {JsonValue(0), 10}, {JsonValue(-3), 10}, {JsonValue(5), 5}, {JsonValue(2.5), 2.5}};
  for (const auto& c : cases) {
    Store::Root()->Set("resource.requestTimeout", c.setting);
    auto request = controller->Request("r", nullptr, false, false, false);
    EXPECT_EQ(request->Timeout, c.expected) << WriteJson(c.setting);
  }
  auto custom = std::make_shared<NetworkRequest>();
  custom->Route = "custom";
  custom->Timeout = 30;
  controller->Request(custom);
  // The setting is still 2.5 from the last case, but a request handed over as an object keeps its
  // own time-out.
  EXPECT_EQ(custom->Timeout, 30);
}

TEST_F(NetworkControllerTest, LoginedOnlyRequestsWaitForASuccessfulLogin) {
  ConnectTransport();
  controller->Request("needs.login", nullptr, true, true, false);
  EXPECT_TRUE(SentRoutes().empty());
  Login(OperationState::Processing);
  Login(OperationState::Errored);
  EXPECT_TRUE(SentRoutes().empty());
  // The successful login sends the waiting request by itself, with no call to
  // RequestPendingRequests.
  Login(OperationState::Successful);
  EXPECT_EQ(SentRoutes(), std::vector<std::string>{"needs.login"});
  EXPECT_TRUE(controller->PendingRequests().empty());
}

TEST_F(NetworkControllerTest, PendingRequestsThatMayGoOvertakeTheOthers) {
  ConnectTransport();
  // The first flag makes a request wait for the login and the third for "network.state"; this one
  // needs the login.
  controller->Request("a", nullptr, true, false, false);
  controller->Request("b", nullptr, false, false, false);  // may go: sent at once
  controller->Request("c", nullptr, false, false, true);   // needs "network.state" Connected
  EXPECT_EQ(SentRoutes(), std::vector<std::string>{"b"});
  // Neither condition has changed, so this pass sends nothing and must leave both requests queued
  // in their order.
  controller->RequestPendingRequests();
  ASSERT_EQ(controller->PendingRequests().size(), 2u);
  EXPECT_EQ(controller->PendingRequests()[0]->Route, "a");
  EXPECT_EQ(controller->PendingRequests()[1]->Route, "c");
  // The socket has been connected all along; what holds "c" back is this value in the Store, not
  // the transport's own state. Once it is set, "c" goes ahead of the older "a".
  Store::Root()->Set("network.state", static_cast<int32_t>(NetworkState::Connected));
  controller->RequestPendingRequests();
  EXPECT_EQ(SentRoutes(), (std::vector<std::string>{"b", "c"}));
  Store::Root()->Do("user.logouted");
  Login(OperationState::Successful);
  EXPECT_EQ(SentRoutes(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(NetworkControllerTest, SocketRequestsWithoutFlagsWaitForTheSocketWhileWebRequestsGo) {
  auto socket = controller->Request("socket.route", nullptr, false, false, false);
  auto web = controller->Request("http://127.0.0.1:9/x", nullptr, false, false, false);
  // No socket was connected, so the socket request is held here instead of being offered to the
  // transport, which would refuse it.
  ASSERT_EQ(controller->PendingRequests().size(), 1u);
  EXPECT_EQ(controller->PendingRequests()[0], socket);
  EXPECT_EQ(controller->Transport().Requests().size(), 1u);
  EXPECT_EQ(controller->Transport().Requests()[0], web);
}

// The transport writes a message once, for its log and the wire; a message with
// credentials is never handed on as the masked text of the log.
class TextRecordingClient : public test::FakePomeloClient {
 public:
  void requestWritten(const std::string& route, const JsonObjectPtr& message, std::string_view text,
                      MessageHandler answered) override {
    // The view is copied because the text it points to need not outlive the call. Passing the call
    // on keeps the base class's list of sent messages filled.
    texts.emplace_back(text);
    FakePomeloClient::requestWritten(route, message, text, std::move(answered));
  }
  std::vector<std::string> texts;
};

TEST_F(NetworkTest, TheWireGetsTheLoggedTextOnlyWhenNothingInTheMessageIsMasked) {
  auto recording = std::make_shared<TextRecordingClient>();
  // The factory hands out the one client the test holds, so this transport is meant to connect
  // just once.
  Network transport([](NetworkError, const NetworkRequestPtr&) {}, [&] { return recording; });
  transport.ConnectSocket("127.0.0.1", 3010, "tag1", [] {});
  ASSERT_TRUE(recording->WaitInitialised());
  recording->Connect();
  recording->AnswerHandshake();
  Frames(1);
  ASSERT_TRUE(transport.SocketConnected);
  struct Case {
    const char* message;  // null: none
    const char* text;     // what the client is handed
  } cases[] = {
      {R"({"seat":2,"cards":[1,2]})", R"({"seat":2,"cards":[1,2]})"},
      {R"({"user":{"token":"secret"}})", ""},
      {R"({"list":[{"phone":"555"}]})", ""},
      {nullptr, "null"},
  };
  for (const Case& c : cases) {
    auto request = Make("lobby.handler.x", c.message ? ParseJsonObject(c.message) : nullptr);
    ASSERT_TRUE(transport.Request(request));
    ASSERT_FALSE(recording->texts.empty());
    EXPECT_EQ(recording->texts.back(), c.text) << (c.message ? c.message : "null");
    EXPECT_EQ(recording->sent.back().message, request->Message);
  }
  // Of the four cases only the second has a token; the third masks a phone.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "\"token\":\"******\""), 1u);
}

// The server keeps pushing while the client shuts down: the transport outlives the
// runtime, and a push from the socket thread meets a runner that is gone.
TEST(NetworkTeardownTest, APushDuringOrAfterTheTeardownIsDroppedWithALogLineAndFreed) {
  for (bool duringShutdown : {true, false}) {
    SCOPED_TRACE(duringShutdown ? "during the shutdown hooks" : "after the runtime");
    engine::LogCapture log;
    test::FakeClients clients;
    // Held by pointer so that it can be destroyed by hand below, while the network, the client and
    // the log capture live on.
    auto runtime = std::make_unique<engine::Runtime>();
    Loom::Instantiate();
    auto network = std::make_unique<Network>(nullptr, [&] { return clients.Make(); });
    const int registrant = 0;
    bool delivered = false;
    network->RegisterEvent(&registrant, "onTableUpdated", [&](const JsonObjectPtr&) { delivered = true; });
    network->ConnectSocket("127.0.0.1", 3010, "tag1", [] {});
    auto& client = clients.Newest();
    ASSERT_TRUE(client.WaitInitialised());
    client.Connect();
    client.AnswerHandshake();
    runtime->Step(0.125);
    ASSERT_TRUE(network->SocketConnected);

    std::weak_ptr<JsonObject> watch;
    bool pushed = false;
    auto pushFromTheSocketThread = [&] {
      auto table = MakeObject({{"seq", 41}, {"players", MakeArray({1, 2, 3, 4})}});
      watch = table;
      // The table is moved into the thread and on into Push, so the test keeps no reference and
      // the weak pointer shows whether the dropped push was freed. The lambda is mutable because
      // moving changes its capture.
      std::thread socket([&, table = std::move(table)]() mutable { pushed = client.Push("onTableUpdated", std::move(table)); });
      socket.join();
    };
    // The hook is called from within the reset below, so the push lands in the middle of the
    // teardown; in the second round it comes after it.
    if (duringShutdown) engine::Runtime::OnShutdown(pushFromTheSocketThread);
    runtime.reset();
    if (!duringShutdown) pushFromTheSocketThread();

    // The event is still registered, so the client passes the push on; it is dropped afterwards,
    // at the hand-over to the main thread.
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(delivered);
    EXPECT_EQ(Loom::InstanceIfAny(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the main-thread runner is gone"), 1u);
    network.reset();
  }
}

}  // namespace
}  // namespace qemo
