// The TCP client against a peer of a few lines that speaks the protocol on a local port:
// answers whose body is no JSON object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/json.h"
#include "engine/runtime/log_capture.h"
#include "net/wire/pomelo_client.h"
#include "net/wire/pomelo_protocol.h"

namespace qemo::net {
namespace {

// Accepts one connection, answers the handshake, then answers each request with the next
// of the given bodies.
class OnePeer {
 public:
  // The address leaves the port at 0, so the system picks a free one and getsockname reads it back
  // for Port(). Listening begins before the thread starts, which lets a client connect as soon as
  // the constructor returns.
  explicit OnePeer(std::vector<std::string> bodies) : bodies_(std::move(bodies)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no local port";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OnePeer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    // Shutting the connection down makes a blocked read return, so Serve can run to its end. The
    // descriptor is closed only after the join, because the thread may be reading from it until
    // then.
    if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
    thread_.join();
    if (connection_ >= 0) close(connection_);
  }
  int Port() const { return port_; }

 private:
  // Each package that arrives counts as the next step of the script, whatever its type: the first
  // is the handshake, the second its acknowledgement, and then one per body.
  void Serve() {
    connection_ = accept(listener_, nullptr, nullptr);
    if (connection_ < 0) return;
    if (!Next()) return;  // the handshake
    Send(Package::Encode(PackageType::Handshake, R"({"code": 200, "sys": {"heartbeat": 0}})"));
    if (!Next()) return;  // its acknowledgement
    const MessageCodec codec;
    for (const std::string& body : bodies_) {
      std::optional<Package> request = Next();
      if (!request) return;
      const Message asked = codec.Decode(request->body);
      // The answer carries the id of the request, which is how a response is matched to its
      // caller. The body may be any JSON value here, not just an object.
      Send(Package::Encode(PackageType::Data, codec.Encode(Message{MessageType::Response, asked.id, "", ParseJson(body)})));
    }
    Next();  // until the client goes
  }
  // The decoder is asked before the socket is read, so packages that came together in one read are
  // handed out one by one, and a partial one waits for more bytes. Nothing is returned once the
  // client has closed or the read fails.
  std::optional<Package> Next() {
    for (;;) {
      if (std::optional<Package> package = decoder_.Next()) return package;
      char buffer[4096];
      const ssize_t n = read(connection_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }
  // The "!" uses the result of write, since some compilers warn about an ignored result even
  // behind a cast to void.
  void Send(const std::string& bytes) { (void)!write(connection_, bytes.data(), bytes.size()); }

  std::vector<std::string> bodies_;
  int listener_ = -1;
  // Stays -1 until a client is accepted, which tells the destructor whether there is a connection
  // to end.
  int connection_ = -1;
  int port_ = 0;
  PackageDecoder decoder_;
  std::thread thread_;
};

TEST(PomeloTcpClientTest, AnAnswerThatIsNoObjectReachesTheCallerAsAnEmptyOneWithAWarningOfItsKind) {
  struct Case {
    const char* body;
    const char* kind;  // null: an object, passed on as it is
  };
  const Case cases[] = {{"[1, 2]", "an array"}, {R"("ok")", "text"}, {"null", "null"}, {"200", "a number"},
                        {"true", "a boolean"},  {R"({"code": 200})", nullptr}};
  std::vector<std::string> bodies;
  for (const Case& c : cases) bodies.push_back(c.body);
  engine::LogCapture log;
  OnePeer peer(bodies);
  std::shared_ptr<PomeloClient> client = MakePomeloClient();
  std::promise<void> connected;
  client->initClient("127.0.0.1", peer.Port(), [&] { connected.set_value(); });
  // The waits have a limit so that a lost callback fails the test instead of hanging it.
  ASSERT_EQ(connected.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::promise<void> shaken;
  client->connect(nullptr, [&](const JsonObjectPtr&) { shaken.set_value(); });
  ASSERT_EQ(shaken.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::promise<JsonObjectPtr> answered;
    client->request("lobby.handler.login", MakeObject(), [&](const JsonObjectPtr& answer) { answered.set_value(answer); });
    std::future<JsonObjectPtr> answer = answered.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const JsonObjectPtr object = answer.get();
    ASSERT_NE(object, nullptr);
    // A body of another kind must come out as an empty object, never as null; the object body must
    // come out unchanged.
    EXPECT_EQ(WriteJson(JsonValue(object)), c.kind ? "{}" : WriteJson(ParseJson(c.body)));
    if (c.kind) {
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, std::string("the answer of \"lobby.handler.login\" is ") + c.kind +
                                                         ", not an object; it is taken as {}"),
                1u);
    }
  }
  // The log is never cleared, so this is the total: five of the six bodies warn, and the real
  // object does not.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "not an object"), 5u);
  client->disconnect();
}

}  // namespace
}  // namespace qemo::net
