// A socket client the test drives by hand: it records what the transport asks of it and
// lets the test play the server (connect, handshake, answers, pushes, state changes).
// Playing a step the transport never made possible fails the test with a message instead
// of calling an empty handler.
#pragma once

#include <gtest/gtest.h>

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
  void Connect() {
    if (auto connected = Take(connected_)) return connected();
    ADD_FAILURE() << "no socket to connect: the transport never called initClient";
  }
  void AnswerHandshake() {
    if (auto handshake = Take(handshake_)) return handshake(MakeObject({{"code", 200}}));
    ADD_FAILURE() << "no handshake to answer: the transport never called connect";
  }
  bool HasHandshake() {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(handshake_);
  }
  void Answer(size_t index, JsonObjectPtr answer) {
    MessageHandler handler;
    {
      std::lock_guard lock(mutex_);
      if (index >= sent.size()) {
        ADD_FAILURE() << "no request " << index << " to answer: " << sent.size() << " sent";
        return;
      }
      handler = sent[index].answered;
      if (!handler) {
        ADD_FAILURE() << "sent " << index << " (" << sent[index].route << ") is a notify: it takes no answer";
        return;
      }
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

// The clients a factory made, oldest first. Newest() with none made fails the test and
// hands out an idle client that nothing drives, so the test's other checks still run.
class FakeClients : public std::vector<std::shared_ptr<FakePomeloClient>> {
 public:
  std::shared_ptr<FakePomeloClient> Make() { return emplace_back(std::make_shared<FakePomeloClient>()); }
  FakePomeloClient& Newest() {
    if (!empty()) return *back();
    ADD_FAILURE() << "the transport made no socket client";
    return idle_;
  }

 private:
  FakePomeloClient idle_;
};

}  // namespace qemo::test
