#include <stdexcept>
#include <string>
#include <utility>

#include "engine/runtime/class_registry.h"
#include "store/store.h"

#define PATCH_CLASS Store

namespace qemo {

ENGINE_CLASS(Store, engine::Object, "Qemo.Store");

namespace {

// The services made during this run, oldest first.
std::vector<std::function<void()>>& SingletonResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
bool g_singletonHookArmed = false;

}  // namespace

Store::~Store() {
  // Services are stores below the root: they go while the root can still take their
  // unregistration, and before anything could make a second root.
  if (this == RootIfAny()) DestroySingletons();
  Unregister(this);
}

bool Store::Do(const std::string& key, Context context, std::function<void()> done) {
  PATCHABLE(Do, key, context, done);
  for (Store* store = this; store; store = store->Parent()) {
    // The root is the last store asked: it takes the context and callback themselves.
    if (store == RootIfAny()) return store->_doDispatcher.Dispatch(store, key, std::move(context), std::move(done));
    if (store->_doDispatcher.Dispatch(store, key, context, done)) return true;
  }
  return false;
}

ObserverPtr Store::Register(const void* registrant, std::string key, ObserverCallback callback, int32_t priority) {
  PATCHABLE(Register, registrant, key, callback, priority);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = std::move(key);
  observer->Callback = std::move(callback);
  observer->Priority = priority;
  return Register(std::move(observer));
}

ObserverPtr Store::RegisterRoutineCallback(const void* registrant, std::string key, ObserverRoutineCallback callback,
                                           int32_t priority) {
  PATCHABLE(RegisterRoutineCallback, registrant, key, callback, priority);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = std::move(key);
  observer->RoutineCallback = std::move(callback);
  observer->Priority = priority;
  return Register(std::move(observer));
}

ObserverPtr Store::Register(ObserverPtr observer) {
  PATCHABLE(Register/1, observer.get());
  return _doDispatcher.Register(std::move(observer));
}

// Registrations never make the root, so the walk needs none; this keeps Unregister safe
// from destructors at shutdown.
void Store::Unregister(const void* registrant) {
  PATCHABLE_VOID(Unregister, registrant);
  for (Store* store = this; store; store = store->ParentIfAny()) {
    store->_doDispatcher.Unregister(registrant);
    store->_updatedDispatcher.Unregister(registrant);
  }
}

void Store::Unregister(const ObserverPtr& observer) {
  PATCHABLE_VOID(Unregister/observer, observer.get());
  for (Store* store = this; store; store = store->ParentIfAny()) {
    store->_doDispatcher.Unregister(observer);
    store->_updatedDispatcher.Unregister(observer);
  }
}

bool Store::Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
                    ObserverCallback respondCallback) {
  PATCHABLE(Request, requestKey, requestArgs, respondKey, respondCallback);
  return Request(requestKey, std::move(requestArgs), respondKey, std::move(respondCallback), nullptr);
}

bool Store::Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
                    ObserverRoutineCallback respondRoutineCallback) {
  PATCHABLE(Request/routine, requestKey, requestArgs, respondKey, respondRoutineCallback);
  return Request(requestKey, std::move(requestArgs), respondKey, nullptr, std::move(respondRoutineCallback));
}

bool Store::Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
                    ObserverCallback respondCallback, ObserverRoutineCallback respondRoutineCallback) {
  PATCHABLE(Request/5, requestKey, requestArgs, respondKey, respondCallback, respondRoutineCallback);
  if (!requestArgs) {
    requestArgs = JsonUtil::CreateIdentity();
  } else if (!JsonUtil::ContainsIdentity(requestArgs)) {
    JsonUtil::SetIdentity(requestArgs);
  }
  const int32_t identity = JsonUtil::GetIdentity(requestArgs);

  auto answer = std::make_shared<Observer>();
  answer->Registrant = this;
  answer->Key = respondKey;
  // The observer's callbacks hold it weakly: it is kept by the root's list, and by a
  // dispatch under way.
  std::weak_ptr<Observer> weakAnswer = answer;
  if (respondCallback) {
    answer->Callback = [weakAnswer, identity, callback = std::move(respondCallback)](
                           Store* sender, ObserverCallbackEventArgs& args) {
      if (!IsAnswer(args.Context, identity)) return;
      if (ObserverPtr self = weakAnswer.lock()) Root()->Unregister(self);
      callback(sender, args);
    };
  }
  if (respondRoutineCallback) {
    auto callbacker = std::make_shared<RequestRoutineCallbacker>();
    callbacker->Answer = weakAnswer;
    callbacker->Identity = identity;
    callbacker->Callback = std::move(respondRoutineCallback);
    answer->RoutineCallback = [callbacker](Store* sender, ObserverCallbackEventArgs& args) {
      return RequestRoutineCallbacker::Respond(callbacker, sender, args);
    };
  }
  // Registered first, so an answer raised while the request's handler runs is caught.
  Root()->Register(std::move(answer));
  return Do(requestKey, std::move(requestArgs));
}

engine::Routine Store::RequestRoutineCallbacker::Respond(std::shared_ptr<RequestRoutineCallbacker> self,
                                                         Store* sender, ObserverCallbackEventArgs& args) {
  if (!IsAnswer(args.Context, self->Identity)) co_return;
  if (ObserverPtr answer = self->Answer.lock()) Root()->Unregister(answer);
  engine::Routine routine = self->Callback(sender, args);
  if (routine.Valid()) {
    co_await routine;
  } else {
    co_await engine::NextFrame();
  }
}

bool Store::IsAnswer(const Context& context, int32_t identity) {
  PATCHABLE_STATIC(IsAnswer, context, identity);
  JsonObjectPtr object = context.Object();
  if (!object) return false;
  try {
    return JsonUtil::ContainsIdentity(object) && JsonUtil::IsIdentity(object, identity);
  } catch (const JsonOverflowError&) {
    // An identity beyond 32 bits is no one's; raising here would end the answer's
    // dispatch for every other request and listener of the key.
    return false;
  }
}

bool Store::Initiate(const void* registrant, const std::string& path, ObserverCallback callback) {
  PATCHABLE_STATIC(Initiate, registrant, path, callback);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = INITIATED_DISPATCH_KEY + path;
  observer->Callback = std::move(callback);
  observer->IsCallbackOnce = true;
  Root()->Register(std::move(observer));
  return Root()->Do(INITIATE_DISPATCH_KEY + path, Context(path));
}

ObserverPtr Store::Initiating(const void* registrant, const std::string& path, ObserverCallback callback) {
  PATCHABLE_STATIC(Initiating, registrant, path, callback);
  return Root()->Register(registrant, INITIATE_DISPATCH_KEY + path, std::move(callback), 0);
}

bool Store::Initiated(const std::string& path, Context context) {
  PATCHABLE_STATIC(Initiated, path, context);
  return Root()->Do(INITIATED_DISPATCH_KEY + path, std::move(context));
}

// The made store is owned by the caller, which a patch body cannot hand over; the work
// and its patch slot are in CreateOwned.
std::unique_ptr<Store> Store::Create(std::string_view className) { return std::unique_ptr<Store>(CreateOwned(className)); }

Store* Store::CreateOwned(std::string_view className) {
  PATCHABLE_STATIC(Create, className);
  const engine::ClassInfo* info = engine::ClassRegistry::Find("Qemo." + std::string(className));
  if (!info) info = engine::ClassRegistry::Find(className);
  if (!info) throw std::invalid_argument("no class named \"" + std::string(className) + "\"");
  if (!info->CanCreate()) throw std::invalid_argument("class \"" + info->Name() + "\" cannot be made by name");
  std::unique_ptr<engine::Object> made = info->Create();
  auto* store = dynamic_cast<Store*>(made.get());
  if (!store) return nullptr;  // not a store: what was made is dropped
  static_cast<void>(made.release());
  return store;
}

void Store::AddSingletonReset(std::function<void()> reset) {
  PATCHABLE_STATIC_VOID(AddSingletonReset, reset);
  SingletonResets().push_back(std::move(reset));
  if (!g_singletonHookArmed) {
    g_singletonHookArmed = true;
    engine::Runtime::OnShutdown([] { DestroySingletons(); });
  }
}

void Store::DestroySingletons() {
  PATCHABLE_STATIC_VOID(DestroySingletons);
  // A service destructor that makes another service adds to the list; that one goes too.
  auto& resets = SingletonResets();
  while (!resets.empty()) {
    std::function<void()> reset = std::move(resets.back());
    resets.pop_back();
    reset();
  }
  g_singletonHookArmed = false;
}

}  // namespace qemo
