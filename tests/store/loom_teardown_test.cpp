// Work queued from other threads while the runtime goes away: dropped and freed at once,
// never making a runner off the main thread.
#include "store/loom.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"

namespace qemo {
namespace {

struct Producer {
  const char* name;
  // Queues an action that holds `payload`.
  std::function<int32_t(std::shared_ptr<int> payload)> queue;
};

const Producer kProducers[] = {
    {"an action", [](std::shared_ptr<int> p) { return Loom::InvokeOnMainThread([p] {}); }},
    {"a delayed action", [](std::shared_ptr<int> p) { return Loom::InvokeOnMainThread([p] {}, 2.0f); }},
    {"a dated action", [](std::shared_ptr<int> p) { return Loom::InvokeOnMainThread([p] {}, DateTime{}); }},
    {"a repeating action", [](std::shared_ptr<int> p) { return Loom::InvokeRepeatedly([p](float) {}, 1.0f); }},
    {"a dated repeating action",
     [](std::shared_ptr<int> p) { return Loom::InvokeRepeatedly([p](float) {}, 1.0f, DateTime{}); }},
};

// Runs the producer on a thread of its own, as a socket thread would.
struct Outcome {
  int32_t id = -1;
  bool payloadFreed = false;
  bool runnerMade = false;
};
Outcome QueueFromAnotherThread(const Producer& producer) {
  Outcome outcome;
  std::thread worker([&] {
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    outcome.id = producer.queue(std::move(payload));
    outcome.payloadFreed = watch.expired();
    outcome.runnerMade = Loom::InstanceIfAny() != nullptr;
    Loom::CancelInvoke(outcome.id == 0 ? 12345 : outcome.id);  // nothing there to cancel
    outcome.runnerMade = outcome.runnerMade || Loom::InstanceIfAny() != nullptr;
  });
  worker.join();
  return outcome;
}

void ExpectDropped(const Outcome& outcome, const engine::LogCapture& log, const Producer& producer) {
  SCOPED_TRACE(producer.name);
  EXPECT_EQ(outcome.id, 0);
  EXPECT_TRUE(outcome.payloadFreed);
  EXPECT_FALSE(outcome.runnerMade);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the main-thread runner is gone"), 1u);
}

TEST(LoomTeardownTest, WorkFromAnotherThreadDuringTheTeardownIsDroppedAndFreed) {
  for (const Producer& producer : kProducers) {
    engine::LogCapture log;
    Outcome outcome;
    {
      engine::Runtime runtime;
      Loom::Instantiate();
      // The runner is destroyed with the objects; the shutdown hooks run after that,
      // while the runtime is still current.
      engine::Runtime::OnShutdown([&] { outcome = QueueFromAnotherThread(producer); });
    }
    ExpectDropped(outcome, log, producer);
  }
}

TEST(LoomTeardownTest, WorkFromAnotherThreadAfterTheRuntimeIsGoneIsDroppedAndFreed) {
  for (const Producer& producer : kProducers) {
    engine::LogCapture log;
    {
      engine::Runtime runtime;
      Loom::Instantiate();
    }
    ExpectDropped(QueueFromAnotherThread(producer), log, producer);
  }
}

TEST(LoomTeardownTest, ActionsStillQueuedAtTheTeardownAreFreedWithTheRunner) {
  auto payload = std::make_shared<int>(1);
  std::weak_ptr<int> watch = payload;
  bool ran = false;
  {
    engine::Runtime runtime;
    Loom::Instantiate();
    std::thread worker([&, p = std::move(payload)] { Loom::InvokeOnMainThread([p, &ran] { ran = true; }, 60.0f); });
    worker.join();
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
}

TEST(LoomTeardownTest, TheNextRuntimeGetsAFreshRunnerFromTheMainThread) {
  {
    engine::Runtime runtime;
    Loom::Instantiate();
  }
  engine::Runtime runtime;
  bool ran = false;
  EXPECT_NE(Loom::InvokeOnMainThread([&] { ran = true; }), 0);  // made here, on the main thread
  std::thread late([&] { EXPECT_NE(Loom::InvokeOnMainThread([] {}), 0); });
  late.join();
  runtime.Step(0.1);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qemo
