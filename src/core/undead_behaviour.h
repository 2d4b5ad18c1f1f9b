// Base of the persistent behaviours (the runner, the application object, the native
// bridge): one per class, made on first use on a scene object named after the class,
// and kept through every scene load until the runtime ends.
#pragma once

#include <atomic>
#include <string>
#include <typeindex>

#include "core/patch_slot.h"
#include "engine/class_registry.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/runtime.h"

namespace qemo {

template <class T>
class UndeadBehaviour : public engine::Component {
 public:
  // Made on the main thread by the first use; later reads from any thread only load it.
  static T* Instance() {
    T* instance = _instance.load(std::memory_order_acquire);
    return instance ? instance : Create();
  }
  // The instance when one exists; never makes one (for teardown).
  static T* InstanceIfAny() { return _instance.load(std::memory_order_acquire); }
  static T* Instantiate() {
    PATCHABLE(UndeadBehaviour, Instantiate, nullptr);
    return Instance();
  }
  static T* Create() {
    PATCHABLE(UndeadBehaviour, Create, nullptr);
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) throw std::logic_error("no engine runtime to host " + ObjectName());
    engine::GameObject* object = runtime->CreateObject(ObjectName());
    runtime->DontDestroyOnLoad(object);
    T* behaviour = object->AddComponent<T>();
    _self.store(static_cast<UndeadBehaviour*>(behaviour), std::memory_order_release);
    _instance.store(behaviour, std::memory_order_release);
    engine::Runtime::OnShutdown([] { _instance.store(nullptr, std::memory_order_release); });
    return behaviour;
  }

 protected:
  // The runtime destroys its objects before its shutdown hooks run: services torn down in
  // between must not find the destroyed instance.
  ~UndeadBehaviour() override {
    const UndeadBehaviour* self = this;
    if (_self.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
      _instance.store(nullptr, std::memory_order_release);
    }
  }

 private:
  static std::string ObjectName() {
    const engine::ClassInfo* info = engine::ClassRegistry::Find(std::type_index(typeid(T)));
    return info ? std::string(info->ShortName()) : std::string(typeid(T).name());
  }
  static inline std::atomic<T*> _instance{nullptr};
  // The instance as this base, compared by the destructor.
  static inline std::atomic<const UndeadBehaviour*> _self{nullptr};
};

}  // namespace qemo
