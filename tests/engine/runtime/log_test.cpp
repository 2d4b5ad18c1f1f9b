/*
 * Checks how log lines reach subscribers, including from several threads and from a subscriber
 * that misbehaves, and how Guarded turns exceptions into log lines. Subscribers are global, so
 * each test removes its own; LogCapture collects lines for counting.
 */
#include <thread>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/log_capture.h"
#include <gtest/gtest.h>

namespace qemo::engine {
namespace {

// The numbers are pinned so that reordering the enumerators fails here.
TEST(LogTest, LevelsKeepTheirValues) {
  EXPECT_EQ(static_cast<int>(LogLevel::Error), 0);
  EXPECT_EQ(static_cast<int>(LogLevel::Assert), 1);
  EXPECT_EQ(static_cast<int>(LogLevel::Warning), 2);
  EXPECT_EQ(static_cast<int>(LogLevel::Log), 3);
  EXPECT_EQ(static_cast<int>(LogLevel::Exception), 4);
}

TEST(LogTest, SubscribersSeeEachLineUntilRemoved) {
  std::vector<std::pair<LogLevel, std::string>> seen;
  const int id = Log::AddSubscriber([&](LogLevel level, const std::string& text) { seen.emplace_back(level, text); });
  Log::Error("e");
  Log::Warning("w");
  Log::Info("i");
  Log::Write(LogLevel::Assert, "a");
  // The callback writes to a local vector, so it has to be removed before that vector goes out of
  // scope.
  Log::RemoveSubscriber(id);
  Log::Info("unseen");
  using P = std::pair<LogLevel, std::string>;
  EXPECT_EQ(seen, (std::vector<P>{{LogLevel::Error, "e"}, {LogLevel::Warning, "w"}, {LogLevel::Log, "i"},
                                  {LogLevel::Assert, "a"}}));
}

TEST(LogTest, LinesFromManyThreadsAllArrive) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) Log::Info("worker line");
    });
  }
  // Joining first ensures that all 4 * 100 lines have been written before they are counted.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.Count(LogLevel::Log, "worker line"), 400u);
}

TEST(LogTest, ASubscriberThatLogsOrFailsDoesNotLoop) {
  LogCapture capture;
  int calls = 0;
  const int id = Log::AddSubscriber([&](LogLevel, const std::string&) {
    ++calls;
    // A line logged from inside a subscriber is delivered to no one, so the capture counts only
    // "once". The exception that follows does not reach the caller either.
    Log::Info("from a subscriber");
    throw std::runtime_error("subscriber failed");
  });
  Log::Info("once");
  Log::RemoveSubscriber(id);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.Count(LogLevel::Log), 1u);
}

TEST(LogTest, GuardedLogsAFailureWithItsContext) {
  LogCapture capture;
  EXPECT_TRUE(Log::Guarded("fine", [] {}));
  EXPECT_FALSE(Log::Guarded("loading the table", [] { throw std::runtime_error("no seats"); }));
  // The context may also be a function returning the text. An int is not a std::exception and has
  // no message, so the line says "unknown failure".
  EXPECT_FALSE(Log::Guarded([] { return std::string("lazy context"); }, [] { throw 7; }));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "loading the table: no seats");
  EXPECT_EQ(lines[1].text, "lazy context: unknown failure");
  EXPECT_EQ(lines[1].level, LogLevel::Exception);
}

}  // namespace
}  // namespace qemo::engine
