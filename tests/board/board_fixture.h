// A board wired to a fake game server: pushes go through the transport and reach the
// board on the main thread in the next frame, as they do in the client. Every board
// event and "board.sync" is recorded with its context; routine handlers can hold events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "core/json.h"
#include "core/operation.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "store/store_path.h"
#include "support/fake_pomelo_client.h"

namespace qemo::test {

class BoardTest : public ::testing::Test {
 protected:
  static constexpr int32_t USER = 9;

  BoardTest() {
    Loom::Instantiate();
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    board = BoardController::Instance();
    Store::Root()->Set(StorePath::USER_ID, USER);
    for (const char* key : kEvents) Record(key);
    Record(BoardKeys::SYNC);
  }
  ~BoardTest() override { NetworkController::UseClientFactory({}); }

  // The socket is connected and its handshake answered, so pushes can arrive.
  void Connect() {
    NetworkController::Instance()->Transport().ConnectSocket("127.0.0.1", 1, "t", [] {});
    ASSERT_TRUE(clients.Newest().WaitInitialised());
    clients.Newest().Connect();
    clients.Newest().AnswerHandshake();
    runtime.Step(0.125);
  }

  // One push, delivered in the next frame.
  void Push(const std::string& event, const std::string& message) {
    if (clients.empty() || !clients.Newest().HasHandshake()) {
      ASSERT_NO_FATAL_FAILURE(Connect());
    }
    ASSERT_TRUE(clients.Newest().Push(event, ParseJsonObject(message)));
    runtime.Step(0.125);
  }
  void Update(const std::string& message) { Push(BoardController::BOARD_UPDATED_NETWORK_EVENT_NAME, message); }
  void Act(const std::string& message) { Push(BoardController::BOARD_ACTED_NETWORK_EVENT_NAME, message); }

  // The push counts of the viewing user (and of another player, who never counts).
  static std::string Counts(int current, int last) {
    return R"("pushCounts": [{"uid": 4, "current": 99, "last": 98}, {"uid": 9, "current": )" +
           std::to_string(current) + R"(, "last": )" + std::to_string(last) + "}]";
  }

  // Events raised since the last call, "key context" each, joined by " | ".
  std::string Events() {
    std::string text;
    for (const std::string& e : events) text += (text.empty() ? "" : " | ") + e;
    events.clear();
    return text;
  }
  // The warnings logged, in order.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& line : log.Lines()) {
      if (line.level == engine::LogLevel::Warning) texts.push_back(line.text);
    }
    return texts;
  }
  std::string At(const std::string& path) const { return WriteJson(Store::Root()->GetObj(path)); }

  // The player is logged in and connected, so actions leave at once.
  void Online() {
    if (clients.empty() || !clients.Newest().HasHandshake()) {
      ASSERT_NO_FATAL_FAILURE(Connect());
    }
    auto logined = std::make_shared<Operation>();
    logined->SetState(OperationState::Successful);
    Store::Root()->Do("user.logined", Context(logined));
    NetworkController::Instance()->SetState(NetworkState::Connected);
  }
  // The requests sent since the last call, "route message" each, joined by " | ".
  std::string Sent() {
    std::string text;
    if (clients.empty()) return text;
    auto& sent = clients.Newest().sent;
    for (; taken < sent.size(); ++taken) {
      text += (text.empty() ? "" : " | ") + sent[taken].route + " " + WriteJson(sent[taken].message);
    }
    return text;
  }
  // Answers the newest request sent; the answer reaches the client in the next frame.
  void AnswerNewest(const std::string& answer) {
    ASSERT_FALSE(clients.empty());
    ASSERT_FALSE(clients.Newest().sent.empty());
    clients.Newest().Answer(clients.Newest().sent.size() - 1, ParseJsonObject(answer));
    runtime.Step(0.125);
  }
  // From now on the key's context is recorded among the events too.
  void Listen(const std::string& key) { Record(key); }
  // Only the board's own handlers stay: no table listens.
  void NoTable() { Store::Root()->Unregister(this); }

  // From now on the event's handling runs for that many seconds of the manual clock.
  void Hold(const std::string& key, double seconds) {
    Store::Root()->RegisterRoutineCallback(this, key, [seconds](Store*, ObserverCallbackEventArgs&) {
      return Wait(seconds);
    }, -1);
  }

  static constexpr const char* kEvents[] = {
      BoardKeys::INITED,   BoardKeys::DEALT,         BoardKeys::DRAWN,
      BoardKeys::DISCARDED, BoardKeys::DECIDING,     BoardKeys::DECLARED,
      BoardKeys::LOST,     BoardKeys::SCORE_CHANGED, BoardKeys::FINISHED,
      BoardKeys::VOTING,   BoardKeys::VOTED,         BoardKeys::STATE_CHANGED};

  engine::Runtime runtime;
  engine::LogCapture log;
  FakeClients clients;
  BoardController* board = nullptr;
  std::vector<std::string> events;
  size_t taken = 0;

 private:
  void Record(const std::string& key) {
    Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
      events.push_back(key + " " + WriteJson(e.Context.Json()));
    });
  }
  static engine::Routine Wait(double seconds) { co_await engine::WaitSeconds(seconds); }
};

}  // namespace qemo::test
