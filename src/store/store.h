// The client's one model of everything it knows: a tree of JSON values addressed by
// dotted paths with bracketed indexes ("board.players[0].cards"). The root holds the
// shared tree; other stores keep a few top-level keys of their own and pass every other
// path to the root, renaming a first key through their parent paths. Writes announce the
// paths they changed to the change observers; stores also carry keyed actions, requests
// paired with their answers by "identity", and the initiation protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/object.h"
#include "engine/runtime/runtime.h"
#include "store/dispatcher.h"

#define PATCH_CLASS SingletonStore

namespace qemo {

class Store : public engine::Object {
 public:
  static constexpr char MEMBER_ACCESS_OPERATOR = '.';
  static constexpr char ARRAY_ACCESS_OPERATOR = '[';
  static constexpr char ARRAY_END_OPERATOR = ']';
  static constexpr const char* SET_DISPATCH_KEY = "__SET";
  static constexpr const char* UPDATED_DISPATCH_KEY = "__UPDATED";
  static constexpr const char* INITIATE_DISPATCH_KEY = "__INITIATE_";
  static constexpr const char* INITIATED_DISPATCH_KEY = "__INITIATED_";
  static constexpr const char* PATH_ERROR_MESSAGE =
      "Path first accessor must be a object key , can't be an array index.";
  static constexpr const char* PARENT_PATH_ERROR_MESSAGE =
      "Parent path last accessor must be a object key , can't be an array index.";

  // One parsed step of a path.
  struct Accessor {
    std::string Fragment;  // the text the step takes up, separators included
    bool IsArray = false;
    int32_t Index = 0;
    std::string Key;
  };

  // The parent paths of a store class are fixed when it is made (a table store passes
  // {"board.players"}); the root has none.
  explicit Store(std::vector<std::string> parentPaths = {});
  ~Store() override;

  // The root store, made on first use; it lasts until the engine runtime ends.
  static Store* Root();
  // Null for the root, else the root.
  Store* Parent() const;

  // ---- Reading: 0, false or null for anything missing or of another kind.
  template <class T>
  T Get(std::string_view path) const;
  JsonObjectPtr GetObject(std::string_view path) const { return Get<JsonObjectPtr>(path); }
  JsonArrayPtr GetArray(std::string_view path) const { return Get<JsonArrayPtr>(path); }
  int32_t GetInt(std::string_view path) const { return Get<int32_t>(path); }
  std::string GetString(std::string_view path) const { return Get<std::string>(path); }
  float GetFloat(std::string_view path) const { return Get<float>(path); }
  double GetDouble(std::string_view path) const { return Get<double>(path); }
  JsonValue GetObj(std::string_view path) const { return Get<JsonValue>(path); }
  bool GetBool(std::string_view path) const { return Get<bool>(path); }

  // ---- Writing. A failure arises inside the "__SET" dispatch and goes to the log.
  void Set(std::string_view path, JsonValue value);
  // Keys are paths; the context is consumed (its keys are removed and renamed).
  void Set(JsonObjectPtr context);
  void SetLocal(std::string_view path, JsonValue value);
  void SetLocal(JsonObjectPtr context);
  void Update(std::string_view path, const JsonObjectPtr& changes);
  void Merge(const JsonObjectPtr& object, std::string_view path);
  void Merge(const JsonArrayPtr& array, std::string_view path);

  // ---- Change observers: registered on the store that owns the path, and called at once
  // with the current value.
  ObserverPtr Updated(const void* registrant, std::string_view path, ObserverCallback callback, int32_t priority = 0);
  ObserverPtr UpdatedRoutineCallback(const void* registrant, std::string_view path, ObserverRoutineCallback callback,
                                     int32_t priority = 0);
  ObserverPtr Updated(const void* registrant, std::string_view path, ObserverCallback callback,
                      ObserverRoutineCallback routineCallback, int32_t priority);

  // ---- Actions.
  // Dispatches on this store, else on its parent, up to the root; false when none handles it.
  bool Do(const std::string& key, Context context = {}, std::function<void()> done = {});
  ObserverPtr Register(const void* registrant, std::string key, ObserverCallback callback, int32_t priority = 0);
  ObserverPtr RegisterRoutineCallback(const void* registrant, std::string key, ObserverRoutineCallback callback,
                                      int32_t priority = 0);
  ObserverPtr Register(ObserverPtr observer);
  // From both dispatchers of this store and of every ancestor. Virtual for stores that
  // hold registrations back and must drop them too.
  virtual void Unregister(const void* registrant);
  void Unregister(const ObserverPtr& observer);

  // ---- Requests: the answer on respondKey (on the root) that carries the same
  // "identity" reaches the callback once.
  bool Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
               ObserverCallback respondCallback);
  bool Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
               ObserverRoutineCallback respondRoutineCallback);
  bool Request(const std::string& requestKey, JsonObjectPtr requestArgs, const std::string& respondKey,
               ObserverCallback respondCallback, ObserverRoutineCallback respondRoutineCallback);

  // ---- Initiation, on the root.
  static bool Initiate(const void* registrant, const std::string& path, ObserverCallback callback);
  static ObserverPtr Initiating(const void* registrant, const std::string& path, ObserverCallback callback);
  static bool Initiated(const std::string& path, Context context = {});

  // A store of the registered class with that name (our own full name first, then the
  // bare name); null for a class that is not a store. An unknown name raises.
  static std::unique_ptr<Store> Create(std::string_view className);

  // ---- Paths (internal, open to tests and subclasses).
  bool IsLocalPath(std::string_view path) const;
  std::string GetPathInParent(std::string_view path) const;
  // The first step and the rest of the path; nothing for an invalid path.
  static std::optional<Accessor> GetFirstAccessor(std::string_view path, std::string_view* rest = nullptr);
  // The last step and the container path before it; nothing for an invalid path.
  static std::optional<Accessor> GetLastAccessor(std::string_view path, std::string_view* container = nullptr);

  // The store's own top-level data, read-only (the root's is the whole tree).
  const JsonObjectPtr& Data() const { return _data; }

 protected:
  // A service's reset, run at shutdown: the services go newest first, and always before
  // the root, whichever of the engine's shutdown hooks runs first.
  static void AddSingletonReset(std::function<void()> reset);

  Dispatcher& DoDispatcher() { return _doDispatcher; }
  Dispatcher& UpdatedDispatcher() { return _updatedDispatcher; }

 private:
  template <class T>
  static T OriginGet(const JsonValue& origin, std::string_view path);
  void OnSet(Store* sender, ObserverCallbackEventArgs& args);
  void OnUpdated(Store* sender, ObserverCallbackEventArgs& args);
  void LocalSet(const JsonObjectPtr& context);
  void ParentSet(const JsonObjectPtr& context);
  // Writes one local path into origin, making its containers by force; appends the
  // created containers and the written path (when it changed) to recorded.
  static void OriginForceSet(const JsonObjectPtr& origin, std::string_view path, JsonValue value,
                             std::vector<std::string>& recorded);
  // The leaves of value as paths below path.
  static JsonObjectPtr OriginFlatten(const JsonValue& value, std::string_view path);
  // Teardown (destructor, shutdown hooks) must never make a root: these give the root,
  // and the parent, only when they already exist. The root still answers RootIfAny
  // while its own destructor runs.
  static Store* RootIfAny();
  Store* ParentIfAny() const;

  // Answers for a request made with a routine callback; holds its answer observer weakly,
  // as that observer holds it.
  struct RequestRoutineCallbacker {
    std::weak_ptr<Observer> Answer;
    int32_t Identity = 0;
    ObserverRoutineCallback Callback;
    static engine::Routine Respond(std::shared_ptr<RequestRoutineCallbacker> self, Store* sender,
                                   ObserverCallbackEventArgs& args);
  };
  // The context is a JSON object whose "identity" is that one.
  static bool IsAnswer(const Context& context, int32_t identity);
  // What Create does, with a result a patch body can return.
  static Store* CreateOwned(std::string_view className);
  // The registered services' resets, newest first. ~Store runs it first for the root, so
  // no service outlives the root; a shutdown hook of its own covers a run without a root.
  static void DestroySingletons();

  Store* _parent = nullptr;
  JsonObjectPtr _data;
  Dispatcher _doDispatcher;
  Dispatcher _updatedDispatcher;
  std::vector<std::string> _parentPaths;
};

// Base of every service: a store that exists once, made on first use and kept until the
// runtime ends. The instance is stored only after its constructor has returned, so a
// constructor must not ask for its own Instance.
template <class T>
class SingletonStore : public Store {
 public:
  // A service whose constructor is not public befriends SingletonStore<T>.
  static T* Instance() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Instance);
    if (!_instance) {
      if (_constructing) throw std::logic_error("a service's constructor asked for its own Instance");
      _constructing = true;
      std::unique_ptr<T> made;
      try {
        made.reset(new T());
      } catch (...) {
        _constructing = false;
        throw;
      }
      _constructing = false;
      _instance = std::move(made);
      Store::AddSingletonReset([] { _instance.reset(); });
    }
    return _instance.get();
  }
  static T* Instantiate() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Instantiate);
    return Instance();
  }

 protected:
  using Store::Store;

 private:
  static inline std::unique_ptr<T> _instance;
  static inline bool _constructing = false;
};

}  // namespace qemo

#undef PATCH_CLASS
