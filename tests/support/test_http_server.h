// A small HTTP/1.1 server on 127.0.0.1 for the web tests: canned replies by path, faults
// (a stall, a dropped connection), and a record of the requests it got. One thread
// accepts, one thread serves each connection; every answer closes its connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qemo::engine::test {

// Binds a loopback port in the constructor, and from then on background threads take each
// connection through Read, a lookup in the replies and Serve, while the test thread calls Answer,
// Requests and Hangups. The two sides share the replies, the request record and the counters under
// one mutex. Blocking waits are cut into short polls, so that the stop flag set by the destructor
// ends them. A reply must be registered before the client's request has been read, or that request
// gets the 404.
class TestHttpServer {
 public:
  enum class Fault {
    None,
    Stall,        // reads the request and never answers
    StallInBody,  // sends the headers and half the body, then waits
    Drop,         // sends the headers and half the body, then closes
  };
  struct Reply {
    int status = 200;
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};
    Fault fault = Fault::None;
    // Values below 1 count as 1; a short body may go out in fewer pieces than asked.
    int parts = 1;  // the body goes out in this many pieces, 30 ms apart
  };
  struct Received {
    std::string method;
    std::string target;                         // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  TestHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("test server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(listener_);
      // The destructor doesn't run when a constructor throws, so the listener is closed by hand
      // just before this.
      throw std::runtime_error("test server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last: the thread uses the listener at once, and a throw above must not leave a
    // running thread behind.
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~TestHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // The acceptor goes first: after this join nothing adds to connections_, so the swap below
    // gets every connection thread.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    // Joined without the lock, since these threads take the same mutex to see the stop flag and
    // would otherwise never finish.
    for (std::thread& t : connections) t.join();
    ::close(listener_);
  }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
  }

  // The reply for a path (without the query); unknown paths get 404 "not found".
  void Answer(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

  // Returns a copy, so the test can go through it while further requests are being recorded.
  std::vector<Received> Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // Stalled connections the client closed.
  int Hangups() const {
    std::lock_guard lock(mutex_);
    return hangups_;
  }

 private:
  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  // Waits up to 20 ms for the socket; false when nothing came.
  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // A closed or failed connection also makes poll return a positive count; the recv that follows
    // then reports it.
    return ::poll(&p, 1, 20) > 0;
  }

  void Accept() {
    while (!Stopping()) {
      if (!Readable(listener_)) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      // The thread closes its descriptor whichever way Serve returns. Finished threads stay in the
      // list until the destructor joins them.
      connections_.emplace_back([this, fd] {
        Serve(fd);
        ::close(fd);
      });
    }
  }

  // Reads one request; false when the peer went away or the server stops first.
  bool Read(int fd, Received& request) {
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    char buffer[16384];
    for (;;) {
      // Complete once the head, its four-byte blank-line mark and the body are there. With the
      // mark at 35 and Content-Length 3 that is 42 bytes; without a Content-Length the head alone
      // is enough.
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
      if (Stopping()) return false;
      if (!Readable(fd)) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
      if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
        ParseHead(data.substr(0, headerEnd), request);
        auto it = request.headers.find("content-length");
        if (it != request.headers.end()) contentLength = std::stoul(it->second);
      }
    }
    request.body = data.substr(headerEnd + 4, contentLength);
    return true;
  }

  static void ParseHead(const std::string& head, Received& request) {
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space1 = first.find(' ');
    const size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
    // "/a?b=1".
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    // The head comes without its closing blank line, so its last line has no line break and ends
    // the loop.
    while (lineEnd != std::string::npos) {
      const size_t begin = lineEnd + 2;
      lineEnd = head.find("\r\n", begin);
      const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      const size_t valueBegin = line.find_first_not_of(' ', colon + 1);
      // A header sent twice keeps its last value; leading spaces are dropped.
      request.headers[name] = valueBegin == std::string::npos ? "" : line.substr(valueBegin);
    }
  }

  static bool Send(int fd, std::string_view data) {
    while (!data.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
      // end the whole test process. send may take just part of the data, hence the loop.
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Holds the connection until the client closes it or the server stops.
  void Hold(int fd) {
    char buffer[256];
    while (!Stopping()) {
      if (!Readable(fd)) continue;
      // Bytes that still arrive are thrown away. The end of the connection or an error counts as a
      // hangup; leaving because the server stops does not.
      if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
        std::lock_guard lock(mutex_);
        ++hangups_;
        return;
      }
    }
  }

  void Serve(int fd) {
    Received request;
    if (!Read(fd, request)) return;
    Reply reply{404, "not found", {}, Fault::None, 1};
    {
      std::lock_guard lock(mutex_);
      // Recorded before any fault acts, so stalled and dropped requests show up in Requests too.
      received_.push_back(request);
      auto it = replies_.find(request.target.substr(0, request.target.find('?')));
      // Copied under the lock, so a later Answer can't change a reply that is being sent.
      if (it != replies_.end()) reply = it->second;
    }
    if (reply.fault == Fault::Stall) return Hold(fd);

    // Content-Length states the full size even when half the body follows, which is how the client
    // can tell that the body was cut short.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Length: " +
                       std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    if (!Send(fd, head)) return;
    const bool partial = reply.fault == Fault::StallInBody || reply.fault == Fault::Drop;
    // Half is rounded down: a body of 5 bytes sends 2.
    const std::string_view body(reply.body.data(), partial ? reply.body.size() / 2 : reply.body.size());
    const size_t parts = static_cast<size_t>(std::max(1, reply.parts));
    // Rounded up, so 10 bytes in 3 parts go out as 4, 4 and 2. An empty body gives 0, but then the
    // loop below doesn't run.
    const size_t piece = (body.size() + parts - 1) / parts;
    for (size_t offset = 0; offset < body.size(); offset += piece) {
      if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (!Send(fd, body.substr(offset, piece))) return;
    }
    if (reply.fault == Fault::StallInBody) return Hold(fd);
    ::shutdown(fd, SHUT_WR);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  // Guards the fields below it; the port and the listener are set before the acceptor starts and
  // need no lock.
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::map<std::string, Reply> replies_;
  std::vector<Received> received_;
  std::vector<std::thread> connections_;
  int hangups_ = 0;
};

// A port on 127.0.0.1 that refuses connections: bound, so no one else takes it, but not
// listening.
class RefusingPort {
 public:
  // The port in the zeroed address is 0, so the kernel chooses it. Without a listen call,
  // connection attempts to it are refused.
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("refusing port: cannot bind");
    }
    port_ = ntohs(address.sin_port);
  }
  // Until this close the port stays reserved, so the refusal holds for the object's lifetime.
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qemo::engine::test
