/*
 * Runs queued tasks on one thread that Post starts and Stop joins, with a single mutex over the
 * queue, the stop flag and the thread handle.
 */
#include "engine/platform/task_worker.h"

#include <utility>

#include "engine/runtime/log.h"

namespace qemo::engine {

TaskWorker::TaskWorker(std::string name) : name_(std::move(name)) {}

TaskWorker::~TaskWorker() { Stop(); }

void TaskWorker::Post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void TaskWorker::Stop() {
  std::thread ending;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
    // Taken out under the lock but joined outside it, since Run needs the mutex to see the flag
    // and return.
    ending = std::move(thread_);
  }
  wake_.notify_one();
  if (ending.joinable()) ending.join();
}

void TaskWorker::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    Log::Guarded(name_, task);
  }
}

}  // namespace qemo::engine
