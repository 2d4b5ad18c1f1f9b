/*
 * Posts items to a HandOff from the main thread and from socket threads, then drives them with
 * runtime.Step. Handlers append to a journal, so the order and the step in which they ran can be
 * read back. The last test lets the runtime go first and follows what becomes of the items through
 * weak pointers.
 */
#include "net/session/hand_off.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/data_util.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "support/call_journal.h"

namespace qemo {
namespace {

class HandOffTest : public ::testing::Test {
 protected:
  HandOffTest() { Loom::Instantiate(); }
  engine::Runtime runtime;
  engine::LogCapture log;
  test::CallJournal calls;
  std::shared_ptr<HandOff> handOff = std::make_shared<HandOff>();
};

TEST_F(HandOffTest, ABatchFromASocketThreadRunsInOrderOnTheMainThreadAsOneRunnerAction) {
  const auto mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  // If this is 7, the batch's action takes 8 and the second call returns 9, a difference of 2; 200
  // separate actions would give 201.
  const int32_t before = DataUtil::GenerateIdentity();
  std::thread socket([&] {
    for (int i = 0; i < 200; ++i) {
      handOff->Post([&, i] {
        calls.push_back(std::to_string(i));
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
      });
    }
  });
  // With all posts finished by here, the empty journal below proves that they wait for a step.
  socket.join();
  // Runner actions take their ids from the same counter: the batch queued one.
  EXPECT_EQ(DataUtil::GenerateIdentity() - before, 2);
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.1);
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += (i ? " " : "") + std::to_string(i);
  EXPECT_EQ(calls.Take(), expected);
  EXPECT_TRUE(allOnMain);
  // The next batch queues anew.
  handOff->Post([&] { calls.push_back("later"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "later");
}

TEST_F(HandOffTest, AFailingItemEndsThePassAndTheRestKeepTheirTurn) {
  handOff->Post([&] { calls.push_back("one"); });
  handOff->Post([] { throw std::runtime_error("answer handler broke"); });
  handOff->Post([&] { calls.push_back("three"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "one");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "answer handler broke"), 1u);
  // "three" is still queued, so the next step runs both in posting order. The failed item is not
  // tried again, or it would end that pass too.
  handOff->Post([&] { calls.push_back("four"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "three four");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
}

TEST_F(HandOffTest, ItemsPostedWhileABatchRunsFollowIt) {
  handOff->Post([&] {
    calls.push_back("first");
    handOff->Post([&] { calls.push_back("posted meanwhile"); });
  });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "first posted meanwhile");
}

TEST(HandOffTeardownTest, ItemsPostedOnceTheRunnerIsGoneAreFreedAndNeverRun) {
  engine::LogCapture log;
  auto handOff = std::make_shared<HandOff>();
  auto waiting = std::make_shared<int>(1);
  std::weak_ptr<int> watchWaiting = waiting;
  {
    engine::Runtime runtime;
    Loom::Instantiate();
    // The pointer is moved into the thread and copied into the item, so after the join only the
    // item keeps it alive.
    std::thread socket([&, p = std::move(waiting)] { handOff->Post([p] { ADD_FAILURE() << "ran after the teardown"; }); });
    socket.join();
  }
  auto late = std::make_shared<int>(2);
  std::weak_ptr<int> watchLate = late;
  std::thread socket([&, p = std::move(late)] { handOff->Post([p] { ADD_FAILURE() << "ran after the teardown"; }); });
  socket.join();
  // A late item is freed at once, while the HandOff still exists; the waiting one is checked only
  // after the HandOff is released.
  EXPECT_TRUE(watchLate.expired());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the main-thread runner is gone"), 1u);
  handOff.reset();
  EXPECT_TRUE(watchWaiting.expired());
}

}  // namespace
}  // namespace qemo
