// Base of the persistent behaviours (the runner, the application object, the native
// bridge): one per class, made on first use on a scene object named after the class,
// and kept through every scene load until the runtime ends.
#pragma once

#include <atomic>
#include <string>
#include <typeindex>

#include "core/patch_slot.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS UndeadBehaviour

namespace qemo {

template <class T>
class UndeadBehaviour : public engine::Component {
 public:
  // Made on the main thread by the first use; later reads from any thread only load it.
  static T* Instance() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Instance);
    T* instance = InstanceIfAny();
    return instance ? instance : Create();
  }
  // The instance when one exists; never makes one (for teardown).
  static T* InstanceIfAny() { return static_cast<T*>(_instance.load(std::memory_order_acquire)); }
  static T* Instantiate() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Instantiate);
    return Instance();
  }
  static T* Create() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(Create);
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) throw std::logic_error("no engine runtime to host " + ObjectName());
    engine::GameObject* object = runtime->CreateObject(ObjectName());
    runtime->DontDestroyOnLoad(object);
    T* behaviour = object->AddComponent<T>();
    _instance.store(behaviour, std::memory_order_release);
    engine::Runtime::OnShutdown([] { _instance.store(nullptr, std::memory_order_release); });
    return behaviour;
  }

 protected:
  // The runtime destroys its objects before its shutdown hooks run: services torn down in
  // between must not find the destroyed instance.
  ~UndeadBehaviour() override {
    UndeadBehaviour* self = this;
    _instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  }

 private:
  static std::string ObjectName() {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(ObjectName);
    const engine::ClassInfo* info = engine::ClassRegistry::Find(std::type_index(typeid(T)));
    return info ? std::string(info->ShortName()) : std::string(typeid(T).name());
  }
  // Held as this base: the destructor compares it with `this` once T's part is gone.
  static inline std::atomic<UndeadBehaviour*> _instance{nullptr};
};

}  // namespace qemo

#undef PATCH_CLASS
