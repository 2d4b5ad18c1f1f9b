/*
 * Checks how stores pass keyed messages: a dispatch climbs from a store to the root, a request is
 * paired with its answer by an identity number, and consumers wait for a provider to announce
 * itself. Handlers run inside the dispatching call unless a routine holds the rest back, and then
 * runtime.Step moves it on. The fixture shares one runtime, root store and call journal among the
 * handlers, and each check empties the journal. The later tests make stores from class names and
 * follow singleton services through the life of a runtime.
 */
#include <gtest/gtest.h>

#include "support/call_journal.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "core/data_util.h"
#include "core/json_util.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "support/types_environment.h"

namespace qemo {
namespace {

// A routine that notes its start and end, `frames` frames apart.
engine::Routine Frames(test::CallJournal* calls, std::string name, int frames) {
  // The name is a by-value parameter, so the coroutine keeps its own copy across the awaits. The
  // start is noted as soon as the routine is started; with 1 frame the end comes in the next Step,
  // with 2 in the one after.
  calls->push_back(name + " start");
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  calls->push_back(name + " end");
}

class StoreActionsTest : public ::testing::Test {
 protected:
  StoreActionsTest() { Loom::Instantiate(); }

  ObserverCallback Note(std::string name) {
    return [this, name](Store*, ObserverCallbackEventArgs&) { calls.push_back(name); };
  }
  // Notes the name and which store sent the dispatch.
  ObserverCallback NoteSender(std::string name, const Store* table) {
    // The table pointer is only compared with the sender, while root is read from the fixture when
    // the handler runs.
    return [this, name, table](Store* sender, ObserverCallbackEventArgs&) {
      calls.push_back(name + "@" + (sender == root ? "root" : sender == table ? "table" : "other"));
    };
  }
  std::function<void()> Done() {
    return [this] { calls.push_back("done"); };
  }
  // Warnings are left out, so a test that expects 0 here still allows them.
  size_t Failures() const { return log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Exception); }
  // A service that answers "svc.get" at once on "svc.got" with the request's identity.
  void AnswerAtOnce() {
    // The answer goes out while the request is still being dispatched. That reaches the requester
    // only because Request puts its answer observer in place before it sends the request key.
    root->Register(this, "svc.get", [](Store*, ObserverCallbackEventArgs& args) {
      Store::Root()->Do("svc.got", JsonUtil::CreateIdentity(JsonUtil::GetIdentity(args.Context.Object())));
    });
  }

  // Members are built in this order, and both Store::Root() below and the runner made in the
  // constructor body need a current runtime.
  engine::Runtime runtime;
  engine::LogCapture log;
  Store* root = Store::Root();
  test::CallJournal calls;
  // Only its address is used, as an owner different from the fixture.
  int other = 0;  // a second registrant
};

TEST_F(StoreActionsTest, AnAnswerWithinTheHandlerCallsBackBeforeRequestReturns) {
  AnswerAtOnce();
  Store* answeredBy = nullptr;
  auto args = MakeObject({{"identity", 64}});
  // The result tells whether "svc.get" found a handler, not whether an answer came.
  EXPECT_TRUE(root->Request("svc.get", args, "svc.got", [&](Store* sender, ObserverCallbackEventArgs& a) {
    answeredBy = sender;
    calls.push_back(a.Key + " " + std::to_string(JsonUtil::GetIdentity(a.Context.Object())));
  }));
  EXPECT_EQ(calls.Take(), "svc.got 64");
  EXPECT_EQ(answeredBy, root);
  // The answer observer is gone: the key has no observers left.
  EXPECT_FALSE(root->Do("svc.got", JsonUtil::CreateIdentity(64)));
  EXPECT_EQ(calls.Take(), "");
}

TEST_F(StoreActionsTest, PendingRequestsOnOneAnswerKeyAreAnsweredByIdentity) {
  std::vector<int32_t> pending;
  root->Register(this, "svc.get", [&](Store*, ObserverCallbackEventArgs& args) {
    pending.push_back(JsonUtil::GetIdentity(args.Context.Object()));
  });
  root->Register(this, "svc.got", Note("listener"));
  // No context is given, so Request makes one with a fresh identity for each call; the handler
  // collects both numbers to answer later.
  EXPECT_TRUE(root->Request("svc.get", nullptr, "svc.got", Note("first")));
  EXPECT_TRUE(root->Request("svc.get", nullptr, "svc.got", Note("second")));
  ASSERT_EQ(pending.size(), 2u);
  ASSERT_NE(pending[0], pending[1]);

  // Answered in reverse order, so matching by age instead of identity would call "first" here. The
  // listener was registered before both requests and comes first each time.
  root->Do("svc.got", JsonUtil::CreateIdentity(pending[1]));
  EXPECT_EQ(calls.Take(), "listener second");
  root->Do("svc.got", JsonUtil::CreateIdentity(pending[0]));
  EXPECT_EQ(calls.Take(), "listener first");
  // Both requests are settled and their observers gone, so repeated answers reach the plain
  // listener alone.
  root->Do("svc.got", JsonUtil::CreateIdentity(pending[0]));
  root->Do("svc.got", JsonUtil::CreateIdentity(pending[1]));
  EXPECT_EQ(calls.Take(), "listener listener");
}

TEST_F(StoreActionsTest, RequestKeepsAnIdentityOrWritesAFreshOneIntoTheCallersContext) {
  struct Case {
    const char* name;
    JsonObjectPtr args;  // null: none given
    int32_t identity;    // what the handler and the answer carry
  };
  constexpr int32_t kFresh = 500;
  const Case cases[] = {
      {"absent", nullptr, kFresh},
      {"kept", MakeObject({{"identity", 42}, {"x", 1}}), 42},
      {"zero", MakeObject({{"identity", 0}, {"x", 1}}), kFresh},
      {"missing", MakeObject({{"x", 1}}), kFresh},
      {"text is no identity", MakeObject({{"identity", "42"}, {"x", 1}}), kFresh},
  };
  JsonObjectPtr received;
  root->Register(this, "svc.get", [&](Store*, ObserverCallbackEventArgs& args) {
    received = args.Context.Object();
    Store::Root()->Do("svc.got", JsonUtil::CreateIdentity(JsonUtil::GetIdentity(received)));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the source of identities back for every case, so one that needs a fresh number gets 500
    // however many were handed out before.
    DataUtil::SetIdentityForTest(kFresh);
    received = nullptr;
    int answers = 0;
    EXPECT_TRUE(root->Request("svc.get", c.args, "svc.got", [&](Store*, ObserverCallbackEventArgs&) { ++answers; }));
    // Stops here if the handler never ran, as the lines below look into the object.
    ASSERT_TRUE(received);
    EXPECT_EQ(JsonUtil::GetIdentity(received), c.identity);
    EXPECT_EQ(answers, 1);
    if (c.args) {
      EXPECT_EQ(received, c.args);  // the caller's own object, changed in place
      // Identity and "x" in each case: an unusable identity is overwritten and a missing one
      // added, with nothing else touched.
      EXPECT_EQ(received->size(), 2u);
    } else {
      // A context made by Request itself holds the identity and nothing more.
      EXPECT_EQ(received->size(), 1u);
    }
  }
}

TEST_F(StoreActionsTest, AnUnhandledRequestKeepsItsAnswerObserverUntilTheAnswer) {
  int answers = 0;
  // False says only that nobody handled the request key. The answer observer stays registered, so
  // an answer sent later from elsewhere still arrives.
  EXPECT_FALSE(root->Request("nobody.get", MakeObject({{"identity", 77}}), "nobody.got",
                             [&](Store*, ObserverCallbackEventArgs&) { ++answers; }));
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(root->Do("nobody.got", JsonUtil::CreateIdentity(78)));  // offered, not taken
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(root->Do("nobody.got", JsonUtil::CreateIdentity(77)));
  EXPECT_EQ(answers, 1);
  // The match on 77 removed the observer, which leaves the key without any, and Do reports that as
  // false.
  EXPECT_FALSE(root->Do("nobody.got", JsonUtil::CreateIdentity(77)));
  EXPECT_EQ(answers, 1);
}

TEST_F(StoreActionsTest, ContextsThatAreNotTheAnswerArePassedOverSilently) {
  // The last entry is 4294967373, whose low 32 bits are 77. Cutting it down to 32 bits would make
  // it look like the answer, so the range has to be checked before comparing.
  const std::pair<const char*, Context> strays[] = {
      {"text", Context("77")},
      {"array", Context(MakeArray({77}))},
      {"no identity", Context(MakeObject({{"code", 0}}))},
      {"identity 0", Context(JsonUtil::CreateIdentity(0))},
      {"another identity", Context(JsonUtil::CreateIdentity(76))},
      {"identity as text", Context(MakeObject({{"identity", "77"}}))},
      {"identity beyond 32 bits", Context(MakeObject({{"identity", int64_t{77} + (int64_t{1} << 32)}}))},
  };
  int answers = 0;
  root->Request("nobody.get", JsonUtil::CreateIdentity(77), "nobody.got",
                [&](Store*, ObserverCallbackEventArgs&) { ++answers; });
  root->Register(this, "nobody.got", Note("listener"));
  for (const auto& [name, context] : strays) {
    SCOPED_TRACE(name);
    // The waiting observer ignores the stray without stopping the dispatch: the listener and the
    // completion callback still run.
    EXPECT_TRUE(root->Do("nobody.got", context, Done()));
    EXPECT_EQ(calls.Take(), "listener done");
  }
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(Failures(), 0u);
  root->Do("nobody.got", JsonUtil::CreateIdentity(77));
  EXPECT_EQ(answers, 1);
}

TEST_F(StoreActionsTest, DoClimbsFromAStoreToTheRootUnlessTheStoreHandlesTheKey) {
  Store table({"board.players"});
  table.Register(this, "table.key", NoteSender("table's", &table));
  root->Register(this, "table.key", NoteSender("root's", &table));
  root->Register(this, "other.key", NoteSender("root's", &table));
  struct Case {
    Store* from;
    const char* key;
    bool handled;
    const char* calls;
  };
  // The sender a handler sees is the store it was registered on, so "other.key" sent from the
  // table reports the root. A store with its own handler ends the climb, which is why the root's
  // "table.key" handler stays silent in the first case. Nothing goes down from the root to the
  // table, and an unhandled key does not call the completion callback.
  const Case cases[] = {
      {&table, "table.key", true, "table's@table done"},
      {&table, "other.key", true, "root's@root done"},
      {&table, "nobody.key", false, ""},
      {root, "table.key", true, "root's@root done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.from == root ? " from the root" : " from the table"));
    EXPECT_EQ(c.from->Do(c.key, {}, Done()), c.handled);
    EXPECT_EQ(calls.Take(), c.calls);
  }
}

TEST_F(StoreActionsTest, UnregisterThroughAStoreReachesBothDispatchersOfTheRoot) {
  Store table({"board.players"});
  ObserverPtr mine = root->Register(this, "k", Note("mine"));
  root->Register(this, "k", Note("mine too"));
  root->Register(&other, "k", Note("other's"));
  root->Updated(this, "watched", Note("my change"));
  root->Updated(&other, "watched", Note("other's change"));
  EXPECT_EQ(calls.Take(), "my change other's change");  // called at once

  // Removing by observer takes out this one alone; "mine too" has the same owner and stays. The
  // observer was registered on the root, yet the table can remove it.
  table.Unregister(mine);
  root->Do("k");
  EXPECT_EQ(calls.Take(), "mine too other's");

  // Removing by owner clears both kinds at once: the handlers added with Register and the change
  // observers added with Updated.
  table.Unregister(this);
  root->Do("k");
  root->Set("watched", 1);
  EXPECT_EQ(calls.Take(), "other's other's change");
}

TEST_F(StoreActionsTest, InitiationCallsEveryWaitingConsumerOnceWithTheProvidersContext) {
  std::vector<std::string> asked;
  Store::Initiating(this, "mail", [&](Store*, ObserverCallbackEventArgs& args) {
    // On failure ASSERT_TRUE returns from this lambda only, and the test itself goes on.
    const std::string* name = args.Context.Json().String();
    ASSERT_TRUE(name) << args.Key << " without its name";
    asked.push_back(args.Key + " " + *name);
  });
  auto consumer = [this](std::string name) {
    return [this, name](Store*, ObserverCallbackEventArgs& args) {
      calls.push_back(name + " " + std::to_string(JsonUtil::Get<int32_t>(args.Context.Object(), "n")));
    };
  };
  // True means a provider was asked, not that the consumer has been called. The consumer waits in
  // either case, as "board" shows further down.
  EXPECT_TRUE(Store::Initiate(this, "mail", consumer("first")));
  EXPECT_TRUE(Store::Initiate(&other, "mail", consumer("second")));
  EXPECT_FALSE(Store::Initiate(this, "board", consumer("board")));  // no provider yet
  EXPECT_EQ(asked, (std::vector<std::string>{"__INITIATE_mail mail", "__INITIATE_mail mail"}));
  EXPECT_EQ(calls.Take(), "");

  // One announcement serves both waiting consumers and forgets them, so the next one for "mail"
  // finds nobody and returns false.
  EXPECT_TRUE(Store::Initiated("mail", MakeObject({{"n", 1}})));
  EXPECT_EQ(calls.Take(), "first 1 second 1");
  EXPECT_FALSE(Store::Initiated("mail", MakeObject({{"n", 2}})));
  EXPECT_EQ(calls.Take(), "");

  // The consumer that found no provider is still told by a later announcement.
  EXPECT_TRUE(Store::Initiated("board", MakeObject({{"n", 3}})));
  EXPECT_EQ(calls.Take(), "board 3");
}

TEST_F(StoreActionsTest, AProviderThatAnswersInItsHandlerAnswersWithinInitiate) {
  // This works only because Initiate registers the consumer before it asks the provider; in the
  // other order the announcement would come too early.
  Store::Initiating(this, "board", [](Store*, ObserverCallbackEventArgs&) { Store::Initiated("board"); });
  EXPECT_TRUE(Store::Initiate(this, "board", Note("ready")));
  EXPECT_EQ(calls.Take(), "ready");
  // The provider stays registered and is asked again. The first consumer was dropped once it was
  // served, so only the new one is called.
  EXPECT_TRUE(Store::Initiate(this, "board", Note("ready again")));
  EXPECT_EQ(calls.Take(), "ready again");
}

TEST_F(StoreActionsTest, DestroyingAStoreRemovesItsObserversButNotOthers) {
  auto store = std::make_unique<Store>();
  // Used as the owner of observers on the root, which ties them to the life of this store.
  Store* gone = store.get();
  root->Updated(gone, "shared", Note("store's change"));
  root->Updated(this, "shared", Note("other's change"));
  root->Register(gone, "svc.event", Note("store's event"));
  root->Register(this, "svc.event", Note("other's event"));
  store->Request("svc.get", JsonUtil::CreateIdentity(900), "svc.got", Note("answer"));
  root->Register(this, "svc.got", Note("listener"));
  // A write through the store that a slower handler holds back until the store is gone:
  // its own "__SET" observer must not run on it afterwards.
  store->RegisterRoutineCallback(
      this, Store::SET_DISPATCH_KEY,
      [this](Store*, ObserverCallbackEventArgs&) { return Frames(&calls, "hold", 1); }, 1);
  // Higher priorities run first, so "hold" at 1 comes before this one at -1, and the store's own
  // handling of the write is caught between them.
  store->Register(this, Store::SET_DISPATCH_KEY, Note("after"), -1);
  store->Set("late", 1);
  EXPECT_EQ(calls.Take(), "store's change other's change hold start");

  store.reset();
  // The dispatch outlives the store that began it: once the routine ends, "after" still runs and
  // only the store's own observer is skipped, so "late" is never written.
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "hold end after");
  EXPECT_TRUE(root->GetObj("late").IsNull());

  // Each of the three keys had one observer tied to the store and one owned by the fixture; only
  // the latter may answer now.
  root->Set("shared", 2);
  root->Do("svc.event");
  root->Do("svc.got", JsonUtil::CreateIdentity(900));
  EXPECT_EQ(calls.Take(), "other's change other's event listener");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(StoreActionsTest, ARoutineAnswerHoldsBackTheAnswersDispatch) {
  // The explicit type selects the form of Request that takes a routine. The request is made before
  // the listener is registered, so the caller's routine comes first and can hold the listener
  // back.
  auto caller = ObserverRoutineCallback([this](Store*, ObserverCallbackEventArgs&) {
    return Frames(&calls, "caller", 2);
  });
  root->Request("svc.get", JsonUtil::CreateIdentity(31), "svc.got", caller);
  root->Register(this, "svc.got", Note("listener"));

  // Not the answer: the routine ends at once and holds nothing back.
  EXPECT_TRUE(root->Do("svc.got", JsonUtil::CreateIdentity(30), Done()));
  EXPECT_EQ(calls.Take(), "listener done");

  // The routine spans two frames. Until it ends, both the listener and the completion callback
  // wait; the first Step therefore adds nothing and the second releases them all.
  EXPECT_TRUE(root->Do("svc.got", JsonUtil::CreateIdentity(31), Done()));
  EXPECT_EQ(calls.Take(), "caller start");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "caller end listener done");

  EXPECT_TRUE(root->Do("svc.got", JsonUtil::CreateIdentity(31), Done()));
  EXPECT_EQ(calls.Take(), "listener done");
}

TEST_F(StoreActionsTest, ARequestWithBothCallbacksCallsThePlainOneFirst) {
  AnswerAtOnce();
  // The answer arrives inside Request, so the plain callback has run and the routine has started
  // by the time it returns. Request does not wait for the routine's end, which comes a frame
  // later.
  root->Request("svc.get", nullptr, "svc.got", Note("plain"),
                [this](Store*, ObserverCallbackEventArgs&) { return Frames(&calls, "routine", 1); });
  EXPECT_EQ(calls.Take(), "plain routine start");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "routine end");
}

// ---- Create

int g_droppedNonStores = 0;

// These add nothing to Store; their distinct types alone show which registered name was picked.
class CreatableStore : public Store {};
class BareNamedStore : public Store {};
class OwnNamedStore : public Store {};
class ForeignNamedStore : public Store {};
class NotAStore : public engine::Object {
 public:
  // Counts destructions, to show that Create disposes of an object it made and then found to be no
  // store.
  ~NotAStore() override { ++g_droppedNonStores; }
};
class AbstractStore : public Store {
 public:
  // The pure virtual method means that the class can be registered but no object of it can be
  // made.
  virtual void Work() = 0;
};

[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(CreatableStore, Store, "Qemo.StoreTestCreatable");
  ENGINE_CLASS(BareNamedStore, Store, "StoreTestBareNamed");
  // Shares its short name with the class registered next, so a lookup of "StoreTestPrecedence" has
  // two candidates and has to prefer one.
  ENGINE_CLASS(OwnNamedStore, Store, "Qemo.StoreTestPrecedence");
  ENGINE_CLASS(ForeignNamedStore, Store, "StoreTestPrecedence");
  ENGINE_CLASS(NotAStore, engine::Object, "Qemo.StoreTestNotAStore");
  ENGINE_CLASS(AbstractStore, Store, "Qemo.StoreTestAbstract");
});

TEST_F(StoreActionsTest, CreateMakesAStoreOfTheNamedClassOwnNamesFirst) {
  struct Case {
    const char* name;
    std::optional<std::type_index> made;  // none: nothing returned
  };
  // A short name is tried with "Qemo." in front before it is tried as written.
  // "StoreTestPrecedence" fits both ways and gives OwnNamedStore, while "StoreTestBareNamed"
  // exists only as written and is found second. A full name works too. A class that exists but is
  // no store gives null instead of an exception.
  const Case cases[] = {
      {"Store", typeid(Store)},
      {"StoreTestCreatable", typeid(CreatableStore)},
      {"Qemo.StoreTestCreatable", typeid(CreatableStore)},
      {"StoreTestBareNamed", typeid(BareNamedStore)},
      {"StoreTestPrecedence", typeid(OwnNamedStore)},
      {"StoreTestNotAStore", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Store> store = Store::Create(c.name);
    if (c.made) {
      ASSERT_TRUE(store);
      // Applied to a reference to a polymorphic object, typeid gives the class it was made as, not
      // Store.
      const Store& made = *store;
      EXPECT_EQ(std::type_index(typeid(made)), *c.made);
    } else {
      EXPECT_FALSE(store);
    }
  }
  // One case made a NotAStore, and it was destroyed rather than leaked.
  EXPECT_EQ(g_droppedNonStores, 1);
}

TEST_F(StoreActionsTest, CreateOfAnUnknownOrAbstractClassRaises) {
  for (const char* name : {"StoreTestNoSuchClass", "", "StoreTestAbstract"}) {
    SCOPED_TRACE(name);
    // A name that cannot be turned into an object raises, unlike one that yields an object of the
    // wrong kind, which returns null.
    EXPECT_THROW(Store::Create(name), std::invalid_argument);
  }
}

// ---- SingletonStore

class CountedService : public SingletonStore<CountedService> {
 public:
  // Counts constructions across all runtimes of the process, so tests compare it with a reading
  // taken beforehand.
  static inline int made = 0;
  int mark = 0;

 private:
  // The constructor is private, so the base needs friendship to build the one instance.
  friend class SingletonStore<CountedService>;
  CountedService() { ++made; }
};

// Reads the root's "mark" while it goes, to show the root was still there.
class RootWatcher : public SingletonStore<RootWatcher> {
 public:
  // Static because the test reads it after the watcher has been destroyed; -1 means that the
  // destructor has not written it.
  static inline int seenMark = -1;
  ~RootWatcher() override { seenMark = Store::Root()->GetInt("mark"); }

 private:
  friend class SingletonStore<RootWatcher>;
  RootWatcher() = default;
};

class SelfAskingService : public SingletonStore<SelfAskingService> {
 public:
  static inline bool ask = true;

 private:
  friend class SingletonStore<SelfAskingService>;
  SelfAskingService() {
    if (ask) {
      // Cleared before the nested call, so only the first construction asks for itself and a later
      // attempt can finish.
      ask = false;
      Instance();
    }
  }
};

TEST_F(StoreActionsTest, SingletonInstanceIsMadeOnce) {
  const int before = CountedService::made;
  CountedService* first = CountedService::Instance();
  EXPECT_EQ(CountedService::Instance(), first);
  EXPECT_EQ(CountedService::Instantiate(), first);
  EXPECT_EQ(CountedService::made, before + 1);
}

TEST_F(StoreActionsTest, ASingletonConstructorAskingForItsOwnInstanceRaises) {
  SelfAskingService::ask = true;
  EXPECT_THROW(SelfAskingService::Instance(), std::logic_error);
  // The exception left the constructor unfinished. This call succeeds only if the mark of a
  // construction in progress was taken back as well.
  EXPECT_NE(SelfAskingService::Instance(), nullptr);  // nothing was left half made
}

TEST_F(StoreActionsTest, EachServiceHasItsOwnInstanceSlot) {
  // A body for one service's Instance must not answer for another's.
  CountedService* counted = CountedService::Instance();
  // Fetched before the replacement goes in, to have the real instance to compare with afterwards.
  RootWatcher* watcher = RootWatcher::Instance();
  PatchSlots::Install("SingletonStore.Instance<RootWatcher>", [](const ScriptValue&, std::vector<ScriptValue>&) {
    return ScriptValue();
  });
  // The replacement returns an empty value, which arrives as a null pointer. The slot name
  // contains the class, so CountedService keeps its own body.
  EXPECT_EQ(RootWatcher::Instance(), nullptr);
  EXPECT_EQ(CountedService::Instance(), counted);
  PatchSlots::RemoveAll();
  // The same pointer as before: the replacement hid the instance without destroying it.
  EXPECT_EQ(RootWatcher::Instance(), watcher);
}

TEST(StoreSingletonTest, EachRuntimeGetsAFreshInstance) {
  const int before = CountedService::made;
  {
    engine::Runtime runtime;
    CountedService::Instance()->mark = 7;
  }
  engine::Runtime runtime;
  // A mark of 7 would mean that the instance of the earlier runtime had been carried over.
  EXPECT_EQ(CountedService::Instance()->mark, 0);
  EXPECT_EQ(CountedService::made, before + 2);
}

// Destroying in reverse order of creation would pass only when the root was made first. Both
// orders are tried because the watcher's destructor reads the root and needs it alive either way.
TEST(StoreSingletonTest, ServicesGoBeforeTheRootWhicheverWasMadeFirst) {
  for (bool rootFirst : {true, false}) {
    SCOPED_TRACE(rootFirst ? "root made first" : "service made first");
    RootWatcher::seenMark = -1;
    {
      engine::Runtime runtime;
      if (rootFirst) Store::Root()->Set("mark", 7);
      RootWatcher::Instance();
      if (!rootFirst) Store::Root()->Set("mark", 7);
    }
    // Checked outside the inner scope, since the value is written while the runtime is being
    // destroyed.
    EXPECT_EQ(RootWatcher::seenMark, 7);
  }
}

}  // namespace
}  // namespace qemo
