/*
 * Connects components to the store of their scope: Watch brings values in, Do sends actions out,
 * and OnDisable drops the registrations made under this component.
 */
#include "ui/binding/store/ui_store_component.h"

#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/store/ui_store.h"

#define PATCH_CLASS UIStoreComponent

namespace qemo {

ENGINE_CLASS(UIStoreComponent, engine::Component, "Qemo.UIStoreComponent");

UIStoreComponent::~UIStoreComponent() = default;

Store* UIStoreComponent::GetStore() const {
  PATCHABLE(GetStore);
  for (engine::GameObject* object = gameObject(); object; object = object->Parent()) {
    // The nearest scope decides even when its store is null; the search goes no further and does
    // not fall back to the root.
    if (UIStore* scope = object->GetComponent<UIStore>()) return scope->Datas();
  }
  return Store::Root();
}

Store* UIStoreComponent::RequireStore() const {
  PATCHABLE(RequireStore);
  Store* store = GetStore();
  if (!store) engine::Log::Error(Describe() + ": its store scope names no store class");
  return store;
}

void UIStoreComponent::Do(const std::string& methodName) {
  PATCHABLE_VOID(Do, methodName);
  if (Store* store = RequireStore()) store->Do(methodName, Context::Of(store));
}

void UIStoreComponent::Do(const std::string& methodName, Context context) {
  PATCHABLE_VOID(Do/2, methodName, context);
  if (Store* store = RequireStore()) store->Do(methodName, std::move(context));
}

void UIStoreComponent::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  engine::Log::Guarded(Describe() + ".OnDisable", [this] {
    // Uses GetStore rather than RequireStore, so a scope without a store is not reported again on
    // disable.
    if (Store* store = GetStore()) store->Unregister(this);
  });
}

void UIStoreComponent::Watch(const std::string& path, const std::string& handler,
                             std::function<void(const JsonValue&)> update) {
  PATCHABLE_VOID(Watch, path, handler, update);
  engine::Log::Guarded(Describe() + ".OnEnable", [&] {
    Store* store = RequireStore();
    if (!store) return;
    // Registers under this component, the same key OnDisable passes to Unregister. The handler
    // name and update are captured by value because they outlive this call.
    store->Updated(this, path, [this, handler, update = std::move(update)](Store*, ObserverCallbackEventArgs& e) {
      // The outer guard covers only the registration; this one covers each later delivery.
      engine::Log::Guarded([&] { return Describe() + "." + handler; }, [&] { update(e.Context.Json()); });
    });
  });
}

}  // namespace qemo
