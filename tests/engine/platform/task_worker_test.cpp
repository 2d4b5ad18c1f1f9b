/*
 * Checks a task worker by posting lambdas from the test thread and comparing what they left
 * behind. The tasks write to a mutex-guarded trail, and promises hold the test thread until a task
 * has reached a known point, so no check depends on sleeping. One test covers order, thread
 * identity and a throwing task; the other covers stopping while a task runs.
 */
#include "engine/platform/task_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/log_capture.h"

namespace qemo::engine {
namespace {

// What the tasks did, in order, from whichever thread.
class Trail {
 public:
  void Add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  // Returns a copy made under the lock, so a caller can compare it while tasks may still be
  // adding.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(TaskWorkerTest, TasksRunInTheOrderPostedOnOneThreadOfTheirOwnAndAFailureStopsOnlyItsTask) {
  LogCapture log;
  TaskWorker worker("voice calls");
  Trail trail;
  std::vector<std::thread::id> threads(3);
  std::promise<void> last;
  worker.Post([&] {
    threads[0] = std::this_thread::get_id();
    trail.Add("first");
  });
  worker.Post([] { throw std::runtime_error("no device"); });
  worker.Post([&] {
    threads[1] = std::this_thread::get_id();
    trail.Add("second");
  });
  worker.Post([&] {
    threads[2] = std::this_thread::get_id();
    trail.Add("third");
    // Set as the final act of the final task: the wait below then orders all writes to threads
    // before the reads.
    last.set_value();
  });
  last.get_future().wait();
  EXPECT_EQ(trail.Lines(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  EXPECT_EQ(log.Count(LogLevel::Exception, "voice calls"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Exception, "no device"), 1u);
}

TEST(TaskWorkerTest, StopReturnsOnlyOnceTheRunningTaskHasEndedAndLaterPostsAreDropped) {
  Trail trail;
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TaskWorker worker("voice calls");
  worker.Post([&] {
    started.set_value();
    released.wait();
    trail.Add("running");
  });
  // Without this wait Stop could come before the task has begun, and the test would not show that
  // it waits for a running one.
  started.get_future().wait();
  // Whenever the release comes, Stop has to wait for it.
  std::thread releaser([&] { release.set_value(); });
  worker.Stop();
  EXPECT_EQ(trail.Lines(), (std::vector<std::string>{"running"}));
  releaser.join();
  worker.Post([&] { trail.Add("after"); });
  worker.Stop();
  EXPECT_EQ(trail.Lines(), (std::vector<std::string>{"running"}));
}

}  // namespace
}  // namespace qemo::engine
