// The transport and its Pomelo client against the real Pomelo framework (testserver/).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/json_util.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "net/session/network.h"
#include "store/loom.h"
#include "support/call_journal.h"
#include "support/step_until.h"
#include "support/test_server.h"

namespace qemo {
namespace {

// A port nobody listens on: bound once by us, then released.
int RefusedPort() {
  // No listen follows the bind, so a later connection to this port is refused. The descriptor
  // serves just to have the system hand out a free number.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so sin_port is 0 and bind picks a free port instead of a fixed one that
  // another process might hold.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // getsockname reads this as the buffer's size and writes back the size it used; the call is what
  // reveals the port chosen by bind.
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  // The address is a local copy and stays readable after close. Its port is in network byte order,
  // hence the conversion.
  return ntohs(address.sin_port);
}

// Runs one test server and one Network per test. The network's callbacks write into calls and
// errors, and a test steps frames with Until and then compares the whole journal, so an unexpected
// extra callback fails the comparison as surely as a missing one.
class PomeloIntegrationTest : public ::testing::Test {
 protected:
  PomeloIntegrationTest() {
    Loom::Instantiate();
    // The callbacks capture this, which works because the members they write to are initialised
    // before the constructor's body runs.
    network = std::make_unique<Network>(
        [this](NetworkError error, const NetworkRequestPtr&) {
          // The error is journalled as its enum number, so expectations such as "errored 5" depend
          // on the numeric order of NetworkError.
          calls.push_back("errored " + std::to_string(static_cast<int>(error)));
          ++errors;
        },
        [] { return net::MakePomeloClient(); });
  }
  // The network goes before the journal, the counter, the runtime and the server, so a callback
  // raised during its teardown still finds them alive.
  ~PomeloIntegrationTest() override { network.reset(); }

  // Steps frames until the condition holds or a real-time limit passes; the manual clock
  // moves by `frame` per step while real time passes by about a millisecond.
  bool Until(const std::function<bool()>& condition, double realSeconds = 10, double frame = 0.01) {
    // With the default frame of 0.01 s per step of about 1 ms, the manual clock runs about ten
    // times faster than real time. A test that depends on the server's own timers has to pass a
    // smaller frame.
    return test::StepUntil(runtime, condition, realSeconds, frame);
  }
  // Waits for the connection and takes "connected" out of the journal, so later comparisons start
  // from an empty one. A failed ASSERT here leaves just this helper; the calling test goes on.
  void Connect(int port) {
    network->ConnectSocket("127.0.0.1", port, "test", [this] { calls.push_back("connected"); });
    ASSERT_TRUE(Until([this] { return network->SocketConnected; })) << calls.Take();
    EXPECT_EQ(calls.Take(), "connected");
  }
  // Returns the request so that a test can still change its Timeout or retry flag before stepping
  // the first frame. The answer is written through a raw pointer, so the variable behind it has to
  // live until the response arrives.
  NetworkRequestPtr Send(std::string route, JsonObjectPtr message, JsonObjectPtr* answer) {
    auto request = std::make_shared<NetworkRequest>();
    request->Route = std::move(route);
    request->Message = std::move(message);
    request->Responded = [answer](const NetworkRequestPtr&, const JsonObjectPtr& a) { *answer = a; };
    network->Request(request);
    return request;
  }
  // Gives null after a failed wait. It uses EXPECT because ASSERT can't be used in a function that
  // returns a value, so callers assert the result before reading it.
  JsonObjectPtr Call(std::string route, JsonObjectPtr message) {
    JsonObjectPtr answer;
    Send(std::move(route), std::move(message), &answer);
    EXPECT_TRUE(Until([&] { return answer != nullptr; }));
    return answer;
  }

  // The heartbeats the server has answered on its one session, asked at most every 50 ms.
  int Heartbeats() {
    // Throttled by the real clock, because Until evaluates its condition about once a millisecond
    // and each question is a control request to the server. Calls in between return the last
    // count.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAsked < std::chrono::milliseconds(50)) return heartbeats;
    lastAsked = now;
    const JsonArrayPtr connectors = JsonUtil::GetArray(server.Control("stats"), "connectors");
    // A missing list is iterated as an empty one, which leaves the previous count in place.
    for (const JsonValue& connector : connectors ? *connectors : JsonArray{}) {
      const JsonArrayPtr sessions = JsonUtil::GetArray(connector.Object(), "sessions");
      for (const JsonValue& session : sessions ? *sessions : JsonArray{}) {
        // The count is overwritten, not summed, so it is right as long as one session exists.
        heartbeats = JsonUtil::Get<int32_t>(session.Object(), "heartbeats");
      }
    }
    return heartbeats;
  }

  // An interval of 1 s keeps the heartbeat test short. Being the first member, the server is
  // destroyed last and outlives the network connected to it.
  test::TestServer server{{"--heartbeat", "1"}};
  std::chrono::steady_clock::time_point lastAsked;
  int heartbeats = 0;
  engine::Runtime runtime;
  engine::LogCapture log;
  test::CallJournal calls;
  int errors = 0;
  std::unique_ptr<Network> network;
};

TEST_F(PomeloIntegrationTest, ARequestIsAnsweredAndRoutesTravelCompressed) {
  Connect(server.Port("connector"));
  JsonObjectPtr entry = Call("connector.handler.entry", MakeObject({{"deviceId", "dev-a"}}));
  ASSERT_TRUE(entry);
  EXPECT_EQ(JsonUtil::Get<int32_t>(entry, "code"), 200);
  // The text has to come back character for character: the Chinese characters unharmed, 1 still a
  // whole number and 2.5 still a fraction.
  JsonObjectPtr echo = Call("connector.handler.echo", ParseJsonObject(R"({"text":"中文","n":[1,2.5]})"));
  ASSERT_TRUE(echo);
  EXPECT_EQ(WriteJson(echo->Get("echo")), R"({"text":"中文","n":[1,2.5]})");
  auto stats = server.Control("stats");
  ASSERT_TRUE(stats);
  EXPECT_NE(WriteJson(JsonValue(stats)).find("connector.handler.echo"), std::string::npos);
  EXPECT_EQ(errors, 0);
}

// "lobby.*" and "game.*" are not the connector's: the framework forwards them to the
// backend of that type, which sees the session the connector bound.
TEST_F(PomeloIntegrationTest, BackendRoutesReachTheirServersWithTheBoundSession) {
  for (const char* connector : {"connector", "connectorProtobuf"}) {
    SCOPED_TRACE(connector);
    // Each round gets a fresh Network, so the second connector is not reached over the first one's
    // socket. This one counts errors without journalling them, and the check after the loop covers
    // both rounds.
    network.reset(new Network([this](NetworkError, const NetworkRequestPtr&) { ++errors; },
                              [] { return net::MakePomeloClient(); }));
    Connect(server.Port(connector));
    // The deviceId sits under "client" here, and the backends below must report that same value as
    // the uid of the session.
    JsonObjectPtr entry = Call("connector.handler.entry",
                               ParseJsonObject(R"({"client":{"deviceId":"dev-backend"}})"));
    ASSERT_TRUE(entry);
    for (auto [route, id] : {std::pair{"lobby.handler.ping", "lobby-server-1"},
                             std::pair{"game.handler.ping", "game-server-1"}}) {
      JsonObjectPtr answer = Call(route, MakeObject({}));
      ASSERT_TRUE(answer) << route;
      EXPECT_EQ(JsonUtil::Get<int32_t>(answer, "code"), 200) << route;
      EXPECT_EQ(JsonUtil::Get<std::string>(answer, "server"), id);
      EXPECT_EQ(JsonUtil::Get<std::string>(answer, "uid"), "dev-backend");
    }
  }
  auto stats = server.Control("stats");
  ASSERT_TRUE(stats);
  EXPECT_NE(WriteJson(JsonValue(stats)).find("lobby.handler.ping"), std::string::npos);
  EXPECT_EQ(errors, 0);
}

// A notification has no answer to wait for, so arrival is shown by polling the server's own record
// of notifies while frames are stepped.
TEST_F(PomeloIntegrationTest, ANotifyReachesTheServer) {
  Connect(server.Port("connector"));
  auto request = std::make_shared<NetworkRequest>();
  request->Route = "connector.handler.notify";
  request->Message = MakeObject({{"hello", "world"}});
  request->IsNotification = true;
  network->Request(request);
  JsonObjectPtr notifies;
  ASSERT_TRUE(Until([&] {
    notifies = server.Control("notifies");
    return notifies && WriteJson(JsonValue(notifies)).find("world") != std::string::npos;
  }));
}

TEST_F(PomeloIntegrationTest, APushReachesTwoRegistrantsInOrder) {
  // The addresses of these two locals serve as the registrants' identities; their values are not
  // used. Both are registered before the connection exists, so registrations must not depend on an
  // open socket.
  int first = 0, second = 0;
  network->RegisterEvent(&first, "onCommands", [this](const JsonObjectPtr& m) {
    calls.push_back("first " + (m ? WriteJson(m->Get("cmds")) : std::string("without a message")));
  });
  network->RegisterEvent(&second, "onCommands", [this](const JsonObjectPtr&) { calls.push_back("second"); });
  Connect(server.Port("connector"));
  ASSERT_TRUE(Call("connector.handler.entry", MakeObject({{"deviceId", "dev-b"}})));
  server.Control("push", ParseJsonObject(R"({"route":"onCommands","msg":{"cmds":["goto://scene=Lobby"]}})"));
  // Take empties the journal at each poll, so both entries have to land between two polls. If the
  // registrants were called in different frames, "first" would be taken alone and the condition
  // would never hold.
  ASSERT_TRUE(Until([&] { return calls.Take() == R"(first ["goto://scene=Lobby"] second)"; }, 10));
  // The event is logged once per push, not once per registrant.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Server Event:   name: onCommands"), 1u);
}

TEST_F(PomeloIntegrationTest, ProtobufRoutesAreEncodedBothWays) {
  Connect(server.Port("connectorProtobuf"));
  // As varints, 1, 300 and 70000 take one, two and three bytes. Together with a negative number, a
  // repeated field and a nested object they exercise the encoding in both directions.
  auto message = ParseJsonObject(R"({"text":"hi","number":-7,"values":[1,300,70000],"item":{"name":"n","weight":1.5}})");
  JsonObjectPtr answer = Call("connector.handler.proto", message);
  ASSERT_TRUE(answer);
  EXPECT_EQ(JsonUtil::Get<int32_t>(answer, "code"), 200);
  EXPECT_EQ(JsonUtil::Get<std::string>(answer, "text"), "hi");
  EXPECT_EQ(JsonUtil::Get<int32_t>(answer, "number"), -7);
  EXPECT_EQ(WriteJson(answer->Get("values")), "[1,300,70000]");
  EXPECT_EQ(JsonUtil::Get<std::string>(JsonUtil::GetObject(answer, "item"), "name"), "n");
}

TEST_F(PomeloIntegrationTest, HeartbeatsKeepAnIdleConnectionAndSilenceBreaksIt) {
  Connect(server.Port("connector"));
  ASSERT_TRUE(Call("connector.handler.entry", MakeObject({{"deviceId", "dev-c"}})));
  // Three heartbeats answered by the server while idling (after the one the handshake's
  // acknowledgement starts): the connection stays. Counted by the server, so that a slow
  // machine only makes the wait longer.
  ASSERT_TRUE(Until([&] { return errors > 0 || Heartbeats() >= 4; }, 60, 0.001)) << calls.Take();
  EXPECT_EQ(errors, 0) << calls.Take();
  EXPECT_GE(Heartbeats(), 4);
  EXPECT_TRUE(network->SocketConnected);
  server.Control("silence");
  ASSERT_TRUE(Until([&] { return errors > 0; }, 60, 0.001));
  // The client's own detection of two silent heartbeat intervals broke it.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no data from the server for two heartbeat intervals"), 1u);
  // A silent server, a kick and a killed server all end in the same single error 5; the log line
  // above is what tells this case apart.
  EXPECT_EQ(calls.Take(), "errored 5");
}

TEST_F(PomeloIntegrationTest, AKickIsADisconnection) {
  Connect(server.Port("connector"));
  ASSERT_TRUE(Call("connector.handler.entry", MakeObject({{"deviceId", "dev-d"}})));
  server.Control("kick");
  ASSERT_TRUE(Until([&] { return errors > 0; }));
  EXPECT_EQ(calls.Take(), "errored 5");
  EXPECT_FALSE(network->SocketConnected);
}

// The server is stopped while a request that takes 3000 ms is still open. The loss must be
// reported once for the connection, and the request must stay available for sending again after a
// reconnection.
TEST_F(PomeloIntegrationTest, AServerKilledMidRequestIsOneDisconnectionAndTheRequestIsKept) {
  Connect(server.Port("connector"));
  JsonObjectPtr answer;
  auto request = Send("connector.handler.slow", MakeObject({{"delayMs", 3000}}), &answer);
  request->RetryWhenErrord = true;
  request->Timeout = 0;
  server.Control("stop");
  ASSERT_TRUE(server.WaitExited(std::chrono::seconds(5)));
  ASSERT_TRUE(Until([&] { return errors > 0; }));
  // The condition is never true on purpose: this steps frames for another 0.3 s so that a second
  // error report would have time to show up in the journal.
  Until([] { return false; }, 0.3);
  EXPECT_EQ(calls.Take(), "errored 5");
  auto moved = network->ExtractRequestsForSocketReconnecting();
  ASSERT_EQ(moved.size(), 1u);
  // The very same request object comes back, not a copy, so its callbacks and settings survive the
  // move to a new connection.
  EXPECT_EQ(moved[0], request);
  EXPECT_FALSE(answer);
}

TEST_F(PomeloIntegrationTest, ARefusedPortIsAServerError) {
  network->ConnectSocket("127.0.0.1", RefusedPort(), "test", [this] { calls.push_back("connected"); });
  ASSERT_TRUE(Until([&] { return errors > 0; }));
  // A refused connection gives 3, unlike the 5 for a connection lost after it was made. An earlier
  // "connected" would also show up in this string.
  EXPECT_EQ(calls.Take(), "errored 3");
}

TEST_F(PomeloIntegrationTest, AnUnresolvableHostIsReportedOnce) {
  // The .invalid domain is reserved and never resolves, so the outcome does not depend on the
  // network the test runs in.
  network->ConnectSocket("no-such-host.invalid", 1, "test", [this] { calls.push_back("connected"); });
  ASSERT_TRUE(Until([&] { return errors > 0; }));
  Until([] { return false; }, 0.2);
  EXPECT_EQ(calls.Take(), "errored 0");
}

TEST_F(PomeloIntegrationTest, AListenerThatNeverAnswersTheHandshakeTimesOutOnce) {
  network->ConnectSocket("127.0.0.1", server.Port("mute"), "test", [this] { calls.push_back("connected"); });
  // Frames of 0.05 s: the 5.0 s time-out comes no earlier than the 100th frame (later
  // only by the frames that pass before the attempt's worker thread gets to run).
  int frames = 0;
  ASSERT_TRUE(Until(
      [&] {
        ++frames;
        return errors > 0;
      },
      20, 0.05));
  EXPECT_EQ(calls.Take(), "errored 2");
  EXPECT_GE(frames, 100);
  // About 500 steps of 0.05 s move the manual clock by some 25 s, several times the 5 s time-out,
  // so a time-out that repeated itself would raise errors above 1.
  Until([] { return false; }, 0.5, 0.05);
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(network->SocketConnected);
}

TEST_F(PomeloIntegrationTest, CredentialsAreMaskedInEveryLogLine) {
  Connect(server.Port("connector"));
  ASSERT_TRUE(Call("connector.handler.echo", ParseJsonObject(R"({"token":"very-secret","inner":{"token":"also-secret"}})")));
  // Nobody is registered for this first push; whatever is logged about it has to be masked as
  // well.
  server.Control("push", ParseJsonObject(R"({"route":"onCommands","msg":{"token":"pushed-secret"}})"));
  int registrant = 0;
  network->RegisterEvent(&registrant, "onCommands", [this](const JsonObjectPtr&) { calls.push_back("push"); });
  server.Control("push", ParseJsonObject(R"({"route":"onCommands","msg":{"token":"pushed-secret"}})"));
  ASSERT_TRUE(Until([&] { return calls.Take() == "push"; }));
  size_t lines = 0;
  for (const auto& line : log.Lines()) {
    // Each token value in this test contains the word "secret", including the one nested in
    // "inner", so a single search covers them all.
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    if (line.text.find("******") != std::string::npos) ++lines;
  }
  EXPECT_GE(lines, 3u);  // the request, its answer and the push
}

TEST_F(PomeloIntegrationTest, AWebRequestPostsItsFormInOrderAndReadsTheAnswer) {
  const std::string gate = "http://127.0.0.1:" + std::to_string(server.Port("http")) + "/gate/entry";
  // The keys are deliberately not in alphabetical order. The form carries text, so the server must
  // see 5 as "5", 2.5 as "2.5" and null as an empty string, in the order b, a, c, d.
  auto message = ParseJsonObject(R"({"b":"x y","a":5,"c":null,"d":2.5})");
  JsonObjectPtr answer = Call(gate, message);  // no socket needed
  ASSERT_TRUE(answer);
  EXPECT_EQ(JsonUtil::Get<std::string>(answer, "ip"), "127.0.0.1");
  EXPECT_EQ(JsonUtil::Get<int32_t>(answer, "port"), server.Port("connector"));
  std::string stats = WriteJson(JsonValue(server.Control("stats")));
  EXPECT_NE(stats.find(R"({"b":"x y","a":"5","c":"","d":"2.5"})"), std::string::npos) << stats;
}

TEST_F(PomeloIntegrationTest, AFailedWebRequestIsARequestError) {
  auto request = std::make_shared<NetworkRequest>();
  request->Route = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x";
  request->Errored = [this](const NetworkRequestPtr&) { calls.push_back("own callback"); };
  network->Request(request);
  ASSERT_TRUE(Until([&] { return errors > 0; }));
  // The request's own callback runs before the network-wide one, and both run once.
  EXPECT_EQ(calls.Take(), "own callback errored 7");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Request errored: "), 1u);
}

TEST_F(PomeloIntegrationTest, AWebAnswerThatIsNoJsonObjectLeavesTheRequestToExpire) {
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port("http")) + "/files/none?status=500";
  JsonObjectPtr answer;
  auto request = Send(url, nullptr, &answer);
  // Set after sending but before the first frame is stepped. The short value lets the request
  // expire well inside the limit of Until.
  request->Timeout = 1;
  ASSERT_TRUE(Until([&] { return answer != nullptr || errors > 0; }));
  // A text body is no JSON object: no answer, the request expires.
  EXPECT_FALSE(answer);
  // The server did answer, so this is not the request error 7 of a refused connection but the
  // expiry error 6.
  EXPECT_EQ(calls.Take(), "errored 6");
}

}  // namespace
}  // namespace qemo
