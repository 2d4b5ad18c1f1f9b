/*
 * Checks in which order a Dispatcher calls the observers of a key, and what changes, failures and
 * waiting routines do to a dispatch in progress. Handlers write their names into a shared journal,
 * and Take returns what was written since the last Take, so the compared text holds both the calls
 * and their order. A plain handler runs at once when reached, while a routine handler goes on in
 * runtime.Step and the rest of its dispatch follows there.
 */
#include "store/dispatcher.h"

#include <gtest/gtest.h>

#include "support/call_journal.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"

namespace qemo {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the runtime already exists when Loom is set
  // up.
  DispatcherTest() { Loom::Instantiate(); }

  ObserverCallback Note(std::string name) {
    return [this, name](Store*, ObserverCallbackEventArgs&) { calls.push_back(name); };
  }
  // Builds an observer without registering it. Those made here share the registrant and the key k,
  // so the journal tells them apart by name.
  ObserverPtr Make(std::string name, int32_t priority = 0, bool once = false) {
    auto o = std::make_shared<Observer>();
    o->Registrant = this;
    o->Key = "k";
    o->Callback = Note(std::move(name));
    o->Priority = priority;
    o->IsCallbackOnce = once;
    return o;
  }
  // A routine handler that takes `frames` frames.
  ObserverRoutineCallback Slow(std::string name, int frames) {
    // The captures live in the lambda, not in the coroutine's frame, so the stored callback must
    // stay alive until the routine ends. With 2 frames the end is written in the second Step.
    return [this, name, frames](Store*, ObserverCallbackEventArgs&) -> engine::Routine {
      calls.push_back(name + " start");
      for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
      calls.push_back(name + " end");
    };
  }
  std::function<void()> Done() {
    return [this] { calls.push_back("done"); };
  }

  // Members are destroyed in reverse order, so the runtime declared first outlives the dispatcher
  // and the log.
  engine::Runtime runtime;
  engine::LogCapture log;
  Dispatcher dispatcher;
  test::CallJournal calls;
};

TEST_F(DispatcherTest, PriorityThenRegistrationOrder) {
  dispatcher.Register(Make("first", 0));
  dispatcher.Register(Make("second", 1));
  dispatcher.Register(Make("third", 0));
  dispatcher.Register(Make("low", -1));
  // The highest priority goes first: 1, then the two with 0 as registered, then -1.
  EXPECT_TRUE(dispatcher.Dispatch(nullptr, "k", {}, Done()));
  EXPECT_EQ(calls.Take(), "second first third low done");
}

TEST_F(DispatcherTest, TheSameObserverRegisteredTwiceIsCalledOnce) {
  auto o = Make("once");
  EXPECT_EQ(dispatcher.Register(o), o);
  EXPECT_EQ(dispatcher.Register(o), o);
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "once");
}

TEST_F(DispatcherTest, ChangesDuringADispatchApplyToTheSnapshot) {
  ObserverPtr removed;
  dispatcher.Register(this, "k", [&](Store*, ObserverCallbackEventArgs&) {
    calls.push_back("remover");
    dispatcher.Unregister(removed);
    // Make gives a new observer on every dispatch. The one added in the first dispatch is called
    // in the second, and the one added in the second would wait for a third.
    dispatcher.Register(Make("added later"));
  });
  removed = dispatcher.Register(Make("removed"));
  dispatcher.Register(Make("kept"));
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "remover kept");
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "remover kept added later");
}

TEST_F(DispatcherTest, AnObserverRemovedAndRegisteredAgainBeforeItIsReachedIsCalled) {
  ObserverPtr later = Make("later");
  dispatcher.Register(this, "k", [&](Store*, ObserverCallbackEventArgs&) {
    // The observer is absent for a moment but registered again by the time its turn comes, so it
    // keeps its place in the running dispatch.
    dispatcher.Unregister(later);
    dispatcher.Register(later);
  });
  dispatcher.Register(later);
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "later");
}

TEST_F(DispatcherTest, HandledStopsTheRestButDoneStillRuns) {
  dispatcher.Register(this, "k", [&](Store*, ObserverCallbackEventArgs& args) {
    calls.push_back("stopper");
    args.Handled = true;
  });
  dispatcher.Register(Make("skipped"));
  dispatcher.Dispatch(nullptr, "k", {}, Done());
  EXPECT_EQ(calls.Take(), "stopper done");
}

TEST_F(DispatcherTest, HandlersShareTheArgumentsAndSeeKeyAndContext) {
  dispatcher.Register(this, "k", [&](Store*, ObserverCallbackEventArgs& args) {
    calls.push_back(args.Key + "=" + WriteJson(args.Context.Json()));
    args.Handled = false;
  });
  dispatcher.Dispatch(nullptr, "k", Context(MakeObject({{"a", 1}})));
  EXPECT_EQ(calls.Take(), "k={\"a\":1}");
}

TEST_F(DispatcherTest, ARoutineHandlerHoldsBackLaterHandlersAndDone) {
  dispatcher.RegisterRoutineCallback(this, "k", Slow("slow", 2));
  dispatcher.Register(Make("plain"));
  // True means that the dispatch started; here the plain handler and done are still waiting when
  // it returns.
  EXPECT_TRUE(dispatcher.Dispatch(nullptr, "k", {}, Done()));
  EXPECT_EQ(calls.Take(), "slow start");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "slow end plain done");
}

TEST_F(DispatcherTest, ARoutineHandlerWithoutARoutineContinuesNextFrame) {
  dispatcher.RegisterRoutineCallback(this, "k", [&](Store*, ObserverCallbackEventArgs&) {
    calls.push_back("nothing");
    // An empty routine still costs the dispatch one frame before the plain handler gets its turn.
    return engine::Routine();
  });
  dispatcher.Register(Make("plain"));
  dispatcher.Dispatch(nullptr, "k", {}, Done());
  EXPECT_EQ(calls.Take(), "nothing");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "plain done");
}

TEST_F(DispatcherTest, AKeyWithoutObserversIsNotDispatched) {
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, "none", {}, Done()));
  auto o = dispatcher.Register(Make("gone"));
  dispatcher.Unregister(o);
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, "k", {}, Done()));
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(dispatcher.Keys(), (std::deque<std::string>{"k"}));  // the entry stays
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, ObserverPtr(), {}, Done()));
}

TEST_F(DispatcherTest, OnceObserversRunOnceAndARoutineOneLeavesWhenItEnds) {
  dispatcher.Register(Make("plain once", 0, true));
  auto slow = std::make_shared<Observer>();
  slow->Registrant = this;
  slow->Key = "k";
  slow->RoutineCallback = Slow("slow once", 1);
  slow->IsCallbackOnce = true;
  dispatcher.Register(slow);
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "plain once slow once start");
  EXPECT_FALSE(dispatcher.IsStale(slow));  // still live while its routine runs
  // The routine started above has not ended, so its observer is still registered and starts a
  // second time. One Step then finishes both runs, which is why the end appears twice.
  dispatcher.Dispatch(nullptr, "k", {});
  EXPECT_EQ(calls.Take(), "slow once start");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "slow once end slow once end");
  EXPECT_TRUE(dispatcher.IsStale(slow));
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, "k", {}));
}

TEST_F(DispatcherTest, AFailingHandlerEndsItsDispatchOnly) {
  bool fail = true;
  dispatcher.Register(this, "k", [&](Store*, ObserverCallbackEventArgs&) {
    calls.push_back("maybe failing");
    if (fail) throw std::runtime_error("handler broke");
  });
  dispatcher.Register(Make("after"));
  // The exception does not reach the caller. It is logged, the later handler and done are skipped,
  // and the result is still true because the dispatch had begun.
  EXPECT_TRUE(dispatcher.Dispatch(nullptr, "k", {}, Done()));
  EXPECT_EQ(calls.Take(), "maybe failing");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "handler broke"), 1u);
  // The failing observer stays registered, so the same dispatch now runs through.
  fail = false;
  dispatcher.Dispatch(nullptr, "k", {}, Done());
  EXPECT_EQ(calls.Take(), "maybe failing after done");
}

TEST_F(DispatcherTest, AFailingRoutineHandlerEndsItsDispatchWithoutDone) {
  dispatcher.RegisterRoutineCallback(this, "k", [&](Store*, ObserverCallbackEventArgs&) -> engine::Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("routine broke");
  });
  dispatcher.Register(Make("after"));
  dispatcher.Dispatch(nullptr, "k", {}, Done());
  // The exception comes in this step; the next one gives a wrongly continued dispatch time to show
  // up in the journal.
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "routine broke"), 1u);
}

TEST_F(DispatcherTest, UnregisterByRegistrantRemovesOnlyItsObservers) {
  int other = 0;
  dispatcher.Register(this, "a", Note("mine a"));
  dispatcher.Register(this, "b", Note("mine b"));
  // The address of other serves as a second registrant; its value is not used.
  dispatcher.Register(&other, "a", Note("other a"));
  dispatcher.Unregister(this);
  dispatcher.Dispatch(nullptr, "a", {});
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, "b", {}));
  EXPECT_EQ(calls.Take(), "other a");
}

TEST_F(DispatcherTest, ADispatchOutlivesItsDispatcher) {
  auto owned = std::make_unique<Dispatcher>();
  owned->RegisterRoutineCallback(this, "k", Slow("slow", 1));
  owned->Register(Make("after"));
  owned->Dispatch(nullptr, "k", {}, Done());
  // The dispatch is waiting for its routine when the dispatcher goes, so the callbacks and the
  // observers still to come must stay alive without it.
  owned.reset();
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "slow start slow end after done");
}

TEST_F(DispatcherTest, KeysWithAPrefixComeInRegistrationOrderEitherWay) {
  std::vector<std::string> keys = {"b.x", "a", "b", "b.y[0]", "bz", "c", "b.x.z", "ab"};
  // The fillers put 40 keys between the early b keys and b.late, which must still come last among
  // the matches.
  for (int i = 0; i < 40; ++i) keys.push_back("filler" + std::to_string(i));
  keys.push_back("b.late");
  for (const auto& k : keys) dispatcher.Register(this, k, Note(k));
  // For "b." the result is b.x, b.y[0], b.x.z, b.late, as registered and not sorted; "b" also
  // matches bz, "zz" matches nothing and the empty prefix matches every key.
  for (const char* prefix : {"b", "b.", "a", "zz", ""}) {
    std::vector<std::string_view> expected;
    // k has to be a reference: a view of a copy would dangle once the loop moves on.
    for (const auto& k : dispatcher.Keys()) {
      if (std::string_view(k).starts_with(prefix)) expected.push_back(k);
    }
    EXPECT_EQ(dispatcher.KeysWithPrefix(prefix), expected) << prefix;
    EXPECT_EQ(dispatcher.KeysWithPrefixByScan(prefix), expected) << prefix;
  }
}

// Views handed out by KeysWithPrefix are the dispatcher's own key texts; a shorter view of
// such a text is another key, and any other text of the same characters is the same key.
TEST_F(DispatcherTest, AKeyIsFoundByItsTextWhateverStringHoldsIt) {
  dispatcher.Register(this, "board.score", Note("score"));
  dispatcher.Register(this, "board.score.total", Note("total"));
  dispatcher.Register(this, "board", Note("board"));
  // Index 1 relies on the registration order above.
  const std::string& total = dispatcher.Keys()[1];
  const std::string copy = "board.score.total";
  struct Case {
    std::string_view key;
    const char* called;
  };
  const Case cases[] = {
      {total, "total"},
      {std::string_view(total).substr(0, 11), "score"},
      {std::string_view(total).substr(0, 5), "board"},
      {copy, "total"},
      {std::string_view(copy).substr(0, 11), "score"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    EXPECT_TRUE(dispatcher.Dispatch(nullptr, c.key, {}));
    EXPECT_EQ(calls.Take(), c.called);
  }
  // The seven characters begin a registered key but are not one themselves, so the lookup must
  // respect the length of the view.
  EXPECT_FALSE(dispatcher.Dispatch(nullptr, std::string_view(total).substr(0, 7), {}));  // "board.s"
}

// A handler that changes any list makes the rest of its dispatch check each observer again.
TEST_F(DispatcherTest, ChangesToOtherKeysDuringADispatchLeaveItsObserversCalled) {
  int other = 0;
  struct Case {
    const char* name;
    std::function<void(Dispatcher&, const ObserverPtr& later)> change;
    const char* called;
  };
  const Case cases[] = {
      {"register on another key", [&](Dispatcher& d, const ObserverPtr&) { d.Register(&other, "other", {}); }, "first later"},
      {"unregister another registrant", [&](Dispatcher& d, const ObserverPtr&) { d.Unregister(&other); }, "first later"},
      {"unregister the later one", [](Dispatcher& d, const ObserverPtr& later) { d.Unregister(later); }, "first"},
      {"later removed and back", [](Dispatcher& d, const ObserverPtr& later) { d.Unregister(later); d.Register(later); },
       "first later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dispatcher d;
    // Gives the second case something to remove; its empty callback is not run, as this key is not
    // dispatched.
    d.Register(&other, "other", {});
    // Still empty when the handler is registered, so the handler must read it by reference at
    // dispatch time.
    ObserverPtr later;
    d.Register(this, "k", [&](Store*, ObserverCallbackEventArgs&) {
      calls.push_back("first");
      c.change(d, later);
    });
    later = d.Register(Make("later"));
    d.Dispatch(nullptr, "k", {});
    EXPECT_EQ(calls.Take(), c.called);
  }
}

}  // namespace
}  // namespace qemo
