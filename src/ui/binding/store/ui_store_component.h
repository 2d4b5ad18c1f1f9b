// Base of the components that show and act on a store's paths and keys: each belongs to
// the store of the nearest enclosing scope (UIStore), else to the root store. Disabling
// one unregisters it from that store.
#pragma once

#include <functional>
#include <string>

#include "core/context.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "store/store.h"

namespace qemo {

class UIStoreComponent : public engine::Component {
 public:
  ~UIStoreComponent() override;

  // The store of the nearest scope from this object upward, searched at every call so that
  // a component moved under another scope follows it. Null when that scope has no store.
  Store* GetStore() const;
  // The key on GetStore with that store itself as the context.
  void Do(const std::string& methodName);
  void Do(const std::string& methodName, Context context);

 protected:
  // Subclasses that extend it run this first.
  void OnDisable() override;
  // GetStore, with an error logged when the scope gives none.
  Store* RequireStore() const;
  // Watches the path on GetStore (called at once with its value). A failure of the update
  // (a value of the wrong type) is logged under the handler's name and ends it, so the
  // widget keeps its state; the store's other watchers still run.
  void Watch(const std::string& path, const std::string& handler, std::function<void(const JsonValue&)> update);
};

}  // namespace qemo
