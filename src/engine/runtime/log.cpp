/*
 * Sends each line to stderr and to the subscribers. Write takes a snapshot of the subscribers
 * under the mutex and calls them after releasing it, so a subscriber can add or remove subscribers
 * without a deadlock. A per-thread flag marks that a subscriber is running.
 */
#include "engine/runtime/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qemo::engine {

namespace {

struct LogState {
  std::mutex mutex;
  // Shared pointers keep a subscriber's function alive for a Write that has already taken its
  // snapshot when RemoveSubscriber erases the entry.
  std::vector<std::pair<int, std::shared_ptr<Log::Subscriber>>> subscribers;
  int nextId = 1;
  std::atomic<bool> echo{true};
};

LogState& State() {
  // Never destroyed: a socket thread may still log while the statics are torn down at the
  // program's exit.
  static LogState& state = *new LogState;
  return state;
}

// Kept per thread, so lines that other threads write meanwhile still reach the subscribers.
thread_local bool t_inSubscriber = false;

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Assert: return "assert";
    case LogLevel::Warning: return "warning";
    case LogLevel::Log: return "log";
    case LogLevel::Exception: return "exception";
  }
  return "log";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  const std::string line(text);
  // A line written by a subscriber is printed even with the echo off, since stderr is the only
  // place it goes.
  if (state.echo.load(std::memory_order_relaxed) || t_inSubscriber) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
  }
  if (t_inSubscriber) return;  // no feedback loops through subscribers
  std::vector<std::shared_ptr<Subscriber>> targets;
  {
    std::lock_guard lock(state.mutex);
    targets.reserve(state.subscribers.size());
    for (auto& [id, subscriber] : state.subscribers) targets.push_back(subscriber);
  }
  t_inSubscriber = true;
  for (auto& subscriber : targets) {
    // A failure that escaped here would skip the remaining subscribers and leave t_inSubscriber
    // set, cutting this thread's later lines off from all of them.
    try {
      (*subscriber)(level, line);
    } catch (...) {
      std::fprintf(stderr, "[error] a log subscriber failed\n");
    }
  }
  t_inSubscriber = false;
}

int Log::AddSubscriber(Subscriber subscriber) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  const int id = state.nextId++;
  state.subscribers.emplace_back(id, std::make_shared<Subscriber>(std::move(subscriber)));
  return id;
}

void Log::RemoveSubscriber(int id) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.subscribers, [id](const auto& entry) { return entry.first == id; });
}

void Log::WriteFailure(std::string_view context, std::exception_ptr failure) {
  std::string reason = "unknown failure";
  try {
    // Rethrowing is the way to look inside an exception_ptr. A std::runtime_error("no key") with
    // the context "open" gives "open: no key"; a null pointer or another thrown type keeps
    // "unknown failure".
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  std::string line(context);
  line += ": ";
  line += reason;
  Write(LogLevel::Exception, line);
}

void Log::SetEchoToStderr(bool echo) { State().echo.store(echo, std::memory_order_relaxed); }

}  // namespace qemo::engine
