// The engine's log: every part writes its lines here, from any thread. Subscribers see
// each line (possibly on the writing thread); by default lines also go to stderr.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qemo::engine {

enum class LogLevel : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Log {
 public:
  using Subscriber = std::function<void(LogLevel level, const std::string& text)>;

  static void Write(LogLevel level, std::string_view text);
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Info(std::string_view text) { Write(LogLevel::Log, text); }
  static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }

  // Subscribers are called outside the log's lock, so one may log or take other locks;
  // a line written on another thread while RemoveSubscriber runs may still reach it once.
  // Lines a subscriber writes itself go to stderr only.
  static int AddSubscriber(Subscriber subscriber);
  static void RemoveSubscriber(int id);

  // Runs f; a failure it raises becomes one exception line "context: reason" and goes
  // no further. False when f failed. The context is text, or a function making it (only
  // called on failure).
  template <class C, class F>
  static bool Guarded(const C& context, F&& f) {
    try {
      std::forward<F>(f)();
      return true;
    } catch (...) {
      if constexpr (std::is_convertible_v<const C&, std::string_view>) {
        WriteFailure(context, std::current_exception());
      } else {
        WriteFailure(context(), std::current_exception());
      }
      return false;
    }
  }
  static void WriteFailure(std::string_view context, std::exception_ptr failure);

  static void SetEchoToStderr(bool echo);
  static const char* LevelName(LogLevel level);
};

}  // namespace qemo::engine
