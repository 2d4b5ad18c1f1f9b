// One background thread for calls that may take their time and must not hold up the frames
// (a device SDK's): it runs the tasks handed to it one at a time, in the order they came,
// so calls that depend on each other (start, then stop) reach their target in that order.
//
// Post from any thread. The thread starts with the first task. Stop, and the destructor,
// let the running task end, drop those still queued and join the thread; tasks posted
// after Stop are dropped. A task that throws is logged as an exception line and the next
// one runs. A task must not Stop its own worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qemo::engine {

class TaskWorker {
 public:
  // name: what the log lines of a failed task say it was.
  explicit TaskWorker(std::string name);
  ~TaskWorker();
  TaskWorker(const TaskWorker&) = delete;
  TaskWorker& operator=(const TaskWorker&) = delete;

  void Post(std::function<void()> task);
  void Stop();

 private:
  void Run();

  const std::string name_;
  std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qemo::engine
