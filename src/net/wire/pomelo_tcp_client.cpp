// The Pomelo client over TCP: standalone Asio on one thread of its own per connection.
// Callbacks (states, the handshake, answers, pushes) run on that thread; the transport
// hands them to the main thread.
#include <asio.hpp>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/runtime/log.h"
#include "net/wire/pomelo_client.h"
#include "net/wire/pomelo_protocol.h"
#include "services/bridge.h"

namespace qemo::net {

const char* ClientStateName(ClientState state) {
  switch (state) {
    case ClientState::CLOSED: return "CLOSED";
    case ClientState::CONNECTING: return "CONNECTING";
    case ClientState::CONNECTED: return "CONNECTED";
    case ClientState::DISCONNECTED: return "DISCONNECTED";
    case ClientState::TIMEOUT: return "TIMEOUT";
    case ClientState::ERROR: return "ERROR";
  }
  return "UNKNOWN";
}

namespace {

constexpr auto kConnectTimeout = std::chrono::milliseconds(8000);
constexpr const char* kClientType = "qemo-client";
constexpr const char* kClientVersion = "1.8.0";

asio::steady_timer::duration Seconds(double seconds) {
  return std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<double>(seconds));
}

SocketError ToSocketError(const asio::error_code& error) {
  SocketError::Kind kind = SocketError::Kind::Other;
  if (error == asio::error::connection_refused) kind = SocketError::Kind::ConnectionRefused;
  if (error == asio::error::timed_out) kind = SocketError::Kind::TimedOut;
  return SocketError(kind, error.message());
}

class PomeloTcpClient : public PomeloClient, public std::enable_shared_from_this<PomeloTcpClient> {
 public:
  ~PomeloTcpClient() override {
    // The client's thread holds the client while it runs, so this runs either on that
    // thread, at its very end, or where the thread never started.
    closed_ = true;
    CloseSocket();
    work_.reset();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      io_.stop();
      thread_.join();
    }
  }

  int AddStateHandler(StateHandler handler) override {
    std::lock_guard lock(mutex_);
    stateHandlers_[++nextHandler_] = std::move(handler);
    return nextHandler_;
  }
  void RemoveStateHandler(int id) override {
    std::lock_guard lock(mutex_);
    stateHandlers_.erase(id);
  }

  void initClient(const std::string& host, int port, std::function<void()> connected) override {
    std::optional<std::string> address = Bridge::ParseIPAddress(host);
    asio::error_code parsed;
    asio::ip::address ip;
    if (address) ip = asio::ip::make_address(*address, parsed);
    if (!address || parsed) {
      Fail(std::make_exception_ptr(std::runtime_error("Can not parse host: " + host)));
      return;
    }
    Report(ClientState::CONNECTING);
    auto self = shared_from_this();
    {
      std::lock_guard lock(mutex_);
      if (closed_) return EndInitLocked();
      started_ = true;
      thread_ = std::thread([self] { self->io_.run(); });
    }

    asio::post(io_, [self, endpoint = asio::ip::tcp::endpoint(ip, static_cast<uint16_t>(port)), connected] {
      if (self->closed_) return self->EndInit();
      self->connectTimer_.expires_after(kConnectTimeout);
      self->connectTimer_.async_wait([self](const asio::error_code& error) {
        if (error || self->state_ == ClientState::CONNECTED || self->state_ == ClientState::ERROR) return;
        self->Report(ClientState::TIMEOUT);
        self->CloseSocket();
        self->EndInit();
      });
      self->socket_.async_connect(endpoint, [self, connected](const asio::error_code& error) {
        self->connectTimer_.cancel();
        if (self->closed_ || self->state_ == ClientState::TIMEOUT) return self->EndInit();
        if (error) {
          self->Fail(std::make_exception_ptr(ToSocketError(error)));
          return self->EndInit();
        }
        asio::error_code ignored;
        self->socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        self->Report(ClientState::CONNECTED);
        self->Read();
        self->EndInit();
        if (connected) connected();
      });
    });

    std::unique_lock lock(mutex_);
    initDone_.wait(lock, [this] { return initEnded_; });
  }

  void connect(const JsonObjectPtr& user, MessageHandler handshake) override {
    {
      std::lock_guard lock(mutex_);
      handshake_ = std::move(handshake);
    }
    Send(Package::Encode(PackageType::Handshake, Handshake::EncodeRequest(kClientType, kClientVersion, user)));
  }

  void request(const std::string& route, const JsonObjectPtr& message, MessageHandler answered) override {
    requestWritten(route, message, {}, std::move(answered));
  }

  void requestWritten(const std::string& route, const JsonObjectPtr& message, std::string_view text,
                      MessageHandler answered) override {
    std::string bytes;
    {
      std::lock_guard lock(mutex_);
      // The server reads ids as signed 32-bit numbers.
      if (nextRequest_ > 0x7FFFFFFFu) nextRequest_ = 1;
      const uint32_t id = nextRequest_++;
      pending_[id] = {route, std::move(answered)};
      Message m{MessageType::Request, id, route, JsonValue(message ? message : MakeObject())};
      if (!EncodeLocked(m, bytes, message ? text : std::string_view())) {
        pending_.erase(id);
        return;
      }
    }
    Send(std::move(bytes));
  }

  void notify(const std::string& route, const JsonObjectPtr& message) override {
    std::string bytes;
    {
      std::lock_guard lock(mutex_);
      Message m{MessageType::Notify, 0, route, JsonValue(message ? message : MakeObject())};
      if (!EncodeLocked(m, bytes)) return;
    }
    Send(std::move(bytes));
  }

  void on(const std::string& event, MessageHandler handler) override {
    std::lock_guard lock(mutex_);
    events_[event] = std::move(handler);
  }
  void clearOnEvents() override {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  void disconnect() override { Close(); }

  std::exception_ptr Error() const override {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  // Encodes a data package under the lock (the codec comes with the handshake).
  bool EncodeLocked(const Message& message, std::string& bytes, std::string_view bodyText = {}) {
    try {
      bytes = codec_.EncodePackage(message, bodyText);
      return true;
    } catch (const std::exception& e) {
      engine::Log::Error("cannot send \"" + message.route + "\": " + e.what());
      return false;
    }
  }

  void Report(ClientState state) {
    // A connection ends once: two causes seen in one moment (the silence timer and the
    // server's own close) are not two endings.
    auto ended = [](ClientState s) { return s == ClientState::DISCONNECTED || s == ClientState::ERROR; };
    const ClientState previous = state_.exchange(state);
    if (ended(state) && ended(previous)) return;
    std::map<int, StateHandler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = stateHandlers_;
    }
    for (auto& [id, handler] : handlers) handler(state);
  }

  void Fail(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      error_ = error;
    }
    Report(ClientState::ERROR);
    CloseSocket();
    EndInit();
  }

  void EndInit() {
    std::lock_guard lock(mutex_);
    EndInitLocked();
  }
  void EndInitLocked() {
    initEnded_ = true;
    initDone_.notify_all();
  }

  // Any thread: the bytes join the outgoing buffer; the client's thread writes whatever
  // has gathered in one go, so a burst of requests costs one wake-up and one write.
  void Send(std::string bytes) {
    if (closed_ || !started_) return;
    bool wake;
    {
      std::lock_guard lock(outgoingMutex_);
      wake = outgoing_.empty();
      outgoing_ += bytes;
    }
    if (!wake) return;
    asio::post(io_, [self = shared_from_this()] {
      if (!self->closed_ && !self->writing_) self->WriteNext();
    });
  }

  // On the client's thread.
  void WriteNext() {
    {
      std::lock_guard lock(outgoingMutex_);
      writing_ = !outgoing_.empty();
      if (!writing_) return;
      std::swap(written_, outgoing_);
      outgoing_.clear();
    }
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(written_), [self](const asio::error_code& error, size_t) {
      if (error) return self->Broken(error);
      self->WriteNext();
    });
  }

  void Read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(readBuffer_), [self](const asio::error_code& error, size_t size) {
      if (error) return self->Broken(error);
      self->Heard();
      try {
        self->decoder_.Feed(std::string_view(self->readBuffer_.data(), size));
        while (auto package = self->decoder_.NextView()) {
          if (!self->Handle(*package)) return;
        }
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("protocol error from the server: ") + e.what());
        return self->Fail(std::current_exception());
      }
      self->Read();
    });
  }

  // False when the connection ended.
  // The package's body lives in the decoder's buffer until the next read.
  bool Handle(const PackageView& package) {
    switch (package.type) {
      case PackageType::Handshake: return HandleHandshake(package.body);
      case PackageType::Heartbeat: return true;
      case PackageType::Data: HandleData(package.body); return true;
      case PackageType::Kick:
        engine::Log::Warning("kicked by the server: " + std::string(package.body));
        Ended(ClientState::DISCONNECTED);
        return false;
      case PackageType::HandshakeAck: throw ProtocolError("a handshake acknowledgement from the server");
    }
    return true;
  }

  bool HandleHandshake(std::string_view body) {
    HandshakeAnswer answer = Handshake::ParseAnswer(body);
    if (answer.code != HandshakeAnswer::CODE_OK) {
      Fail(std::make_exception_ptr(std::runtime_error("handshake refused with code " + std::to_string(answer.code))));
      return false;
    }
    MessageHandler handshake;
    {
      std::lock_guard lock(mutex_);
      codec_ = MessageCodec(answer.dictionary, answer.clientProtos, answer.serverProtos);
      heartbeat_ = answer.heartbeatSeconds;
      handshake = handshake_;
    }
    Send(Package::Encode(PackageType::HandshakeAck));
    if (heartbeat_ > 0) {
      Beat();
      Heard();
    }
    if (handshake) handshake(answer.message);
    return true;
  }

  void HandleData(std::string_view body) {
    MessageHandler handler;
    Message message;
    std::string route;
    {
      std::lock_guard lock(mutex_);
      message = codec_.Decode(body, [this](uint32_t id) {
        auto it = pending_.find(id);
        return it == pending_.end() ? std::string() : it->second.first;
      });
      if (message.type == MessageType::Response) {
        auto it = pending_.find(message.id);
        if (it == pending_.end()) return;  // an answer nobody waits for
        route = it->second.first;
        handler = std::move(it->second.second);
        pending_.erase(it);
      } else if (message.type == MessageType::Push) {
        auto it = events_.find(message.route);
        if (it != events_.end()) handler = it->second;
      }
    }
    if (!handler) return;
    JsonObjectPtr object = message.body.Object();
    if (!object) {
      // The handlers read members: anything else reads as an object without any. Only its
      // kind is logged, as the body is neither masked nor bounded.
      const bool answer = message.type == MessageType::Response;
      const JsonValue& b = message.body;
      const char* kind = b.IsNull() ? "null" : b.IsArray() ? "an array" : b.IsString() ? "text" : b.IsBool() ? "a boolean" : "a number";
      engine::Log::Warning(std::string(answer ? "the answer of \"" : "the push \"") +
                           (answer ? route : message.route) + "\" is " + kind + ", not an object; it is taken as {}");
      object = MakeObject();
    }
    handler(object);
  }

  // Heartbeats at the server's interval.
  void Beat() {
    auto self = shared_from_this();
    heartbeatTimer_.expires_after(Seconds(heartbeat_));
    heartbeatTimer_.async_wait([self](const asio::error_code& error) {
      if (error || self->closed_) return;
      self->Send(Package::Encode(PackageType::Heartbeat));
      self->Beat();
    });
  }

  // Anything from the server proves the connection; silence for two intervals breaks it.
  void Heard() {
    if (heartbeat_ <= 0) return;
    auto self = shared_from_this();
    silenceTimer_.expires_after(Seconds(2 * heartbeat_));
    silenceTimer_.async_wait([self](const asio::error_code& error) {
      if (error || self->closed_) return;
      engine::Log::Warning("no data from the server for two heartbeat intervals");
      self->Ended(ClientState::DISCONNECTED);
    });
  }

  void Broken(const asio::error_code& error) {
    if (closed_ || error == asio::error::operation_aborted) return;
    if (error != asio::error::eof) {
      std::lock_guard lock(mutex_);
      error_ = std::make_exception_ptr(ToSocketError(error));
    }
    Ended(ClientState::DISCONNECTED);
  }

  void Ended(ClientState state) {
    if (closed_) return;
    Report(state);
    CloseSocket();
  }

  // On the client's thread.
  void CloseSocket() {
    asio::error_code ignored;
    connectTimer_.cancel();
    heartbeatTimer_.cancel();
    silenceTimer_.cancel();
    socket_.close(ignored);
  }

  // Any thread: ends the connection for good; no state is reported for it.
  void Close() {
    if (closed_.exchange(true)) return;
    {
      std::lock_guard lock(mutex_);
      pending_.clear();
      events_.clear();
      stateHandlers_.clear();
    }
    {
      std::lock_guard lock(mutex_);
      // Without a thread nothing would run a posted close (and it would keep the client).
      if (started_) {
        // The socket closes on the client's thread; its thread ends once nothing is left.
        asio::post(io_, [self = shared_from_this()] {
          self->CloseSocket();
          self->work_.reset();
        });
      }
    }
    EndInit();
  }

  asio::io_context io_;
  // Keeps the client's thread running until the connection is closed.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{asio::make_work_guard(io_)};
  asio::ip::tcp::socket socket_{io_};
  asio::steady_timer connectTimer_{io_};
  asio::steady_timer heartbeatTimer_{io_};
  asio::steady_timer silenceTimer_{io_};
  std::thread thread_;
  std::array<char, 16384> readBuffer_{};
  std::mutex outgoingMutex_;
  std::string outgoing_;  // gathered for the next write; under outgoingMutex_
  std::string written_;   // being written; client's thread only
  bool writing_ = false;  // a write is under way; client's thread only
  PackageDecoder decoder_;          // client's thread only

  mutable std::mutex mutex_;
  std::condition_variable initDone_;
  bool initEnded_ = false;
  std::map<int, StateHandler> stateHandlers_;
  int nextHandler_ = 0;
  std::map<std::string, MessageHandler> events_;
  std::map<uint32_t, std::pair<std::string, MessageHandler>> pending_;
  uint32_t nextRequest_ = 1;
  MessageCodec codec_;
  MessageHandler handshake_;
  std::exception_ptr error_;
  double heartbeat_ = 0;  // written before the first heartbeat, read on the client's thread
  std::atomic<ClientState> state_{ClientState::CLOSED};
  std::atomic<bool> closed_{false};
  std::atomic<bool> started_{false};  // the client's thread runs
};

}  // namespace

std::shared_ptr<PomeloClient> MakePomeloClient() { return std::make_shared<PomeloTcpClient>(); }

}  // namespace qemo::net
