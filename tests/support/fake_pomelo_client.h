// A socket client the test drives by hand: it records what the transport asks of it and
// lets the test play the server (connect, handshake, answers, pushes, state changes).
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/wire/pomelo_client.h"

namespace qemo::test {

class FakePomeloClient : public net::PomeloClient {
 public:
  struct Sent {
    std::string route;
    JsonObjectPtr message;
    MessageHandler answered;  // empty for a notify
  };

  int AddStateHandler(StateHandler handler) override {
    std::lock_guard lock(mutex_);
    stateHandlers_[++nextId_] = std::move(handler);
    return nextId_;
  }
  void RemoveStateHandler(int id) override {
    std::lock_guard lock(mutex_);
    stateHandlers_.erase(id);
  }
  void initClient(const std::string& h, int p, std::function<void()> connected) override {
    std::lock_guard lock(mutex_);
    host = h;
    port = p;
    connected_ = std::move(connected);
    initialised = true;
  }
  void connect(const JsonObjectPtr& u, MessageHandler handshake) override {
    std::lock_guard lock(mutex_);
    user = u;
    handshake_ = std::move(handshake);
  }
  void request(const std::string& route, const JsonObjectPtr& message, MessageHandler answered) override {
    std::lock_guard lock(mutex_);
    sent.push_back({route, message, std::move(answered)});
  }
  void notify(const std::string& route, const JsonObjectPtr& message) override {
    std::lock_guard lock(mutex_);
    sent.push_back({route, message, {}});
  }
  void on(const std::string& event, MessageHandler handler) override {
    std::lock_guard lock(mutex_);
    events_[event] = std::move(handler);
  }
  void clearOnEvents() override {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  void disconnect() override { disconnected = true; }
  std::exception_ptr Error() const override { return error; }

  // ---- The test's side.
  // Waits (a bounded real time) until the transport's worker has called initClient.
  bool WaitInitialised() {
    for (int i = 0; i < 2000 && !initialised; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return initialised;
  }
  void Connect() { Take(connected_)(); }
  void AnswerHandshake() { Take(handshake_)(MakeObject({{"code", 200}})); }
  bool HasHandshake() {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(handshake_);
  }
  void Answer(size_t index, JsonObjectPtr answer) {
    MessageHandler handler;
    {
      std::lock_guard lock(mutex_);
      handler = sent.at(index).answered;
    }
    handler(answer);
  }
  bool Push(const std::string& event, JsonObjectPtr message) {
    MessageHandler handler;
    {
      std::lock_guard lock(mutex_);
      auto it = events_.find(event);
      if (it == events_.end()) return false;
      handler = it->second;
    }
    handler(message);
    return true;
  }
  void Report(net::ClientState state) {
    std::map<int, StateHandler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = stateHandlers_;
    }
    for (auto& [id, handler] : handlers) handler(state);
  }

  std::atomic<bool> initialised{false};
  std::atomic<bool> disconnected{false};
  std::string host;
  int port = 0;
  JsonObjectPtr user;
  std::vector<Sent> sent;
  std::exception_ptr error;

 private:
  template <class F>
  F Take(F& f) {
    std::lock_guard lock(mutex_);
    return f;
  }
  std::mutex mutex_;
  std::map<int, StateHandler> stateHandlers_;
  std::map<std::string, MessageHandler> events_;
  std::function<void()> connected_;
  MessageHandler handshake_;
  int nextId_ = 0;
};

}  // namespace qemo::test
