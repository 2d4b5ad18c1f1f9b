// The socket client for the Pomelo protocol: one object per connection, working on its
// own threads and calling back there.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"

namespace qemo::net {

enum class ClientState : int32_t { CLOSED = 0, CONNECTING = 1, CONNECTED = 2, DISCONNECTED = 3, TIMEOUT = 4, ERROR = 5 };

const char* ClientStateName(ClientState state);

// A failure of the operating system's socket layer, kept as the client's last error.
class SocketError : public std::runtime_error {
 public:
  enum class Kind { ConnectionRefused, TimedOut, Other };
  SocketError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class PomeloClient {
 public:
  using StateHandler = std::function<void(ClientState state)>;
  using MessageHandler = std::function<void(const JsonObjectPtr& message)>;

  virtual ~PomeloClient() = default;

  // Raised on any of the client's threads. Returns an id for RemoveStateHandler.
  virtual int AddStateHandler(StateHandler handler) = 0;
  virtual void RemoveStateHandler(int id) = 0;

  // Resolves the host, connects and calls `connected`; blocks the caller until then or
  // its own 8000 ms connect time-out.
  virtual void initClient(const std::string& host, int port, std::function<void()> connected) = 0;
  // The protocol handshake carrying the user object; `handshake` gets the server's answer.
  virtual void connect(const JsonObjectPtr& user, MessageHandler handshake) = 0;
  virtual void request(const std::string& route, const JsonObjectPtr& message, MessageHandler answered) = 0;
  // The same, with the message's JSON text as the caller has already written it; a client
  // that writes its messages another way ignores the text.
  virtual void requestWritten(const std::string& route, const JsonObjectPtr& message, std::string_view text,
                              MessageHandler answered) {
    (void)text;
    request(route, message, std::move(answered));
  }
  virtual void notify(const std::string& route, const JsonObjectPtr& message) = 0;
  virtual void on(const std::string& event, MessageHandler handler) = 0;
  virtual void clearOnEvents() = 0;
  virtual void disconnect() = 0;
  // The last failure the client met, or none.
  virtual std::exception_ptr Error() const = 0;
};

using PomeloClientFactory = std::function<std::shared_ptr<PomeloClient>()>;

// The client over TCP (standalone Asio on its own thread).
std::shared_ptr<PomeloClient> MakePomeloClient();

}  // namespace qemo::net
