// The store window: the player's balance of one currency (read once, as the window starts)
// and one market shelf, asked for once before the first frame and filled only from the
// answer to its own request when that shelf has exactly one container. Its market type
// (MarketKey), currency (CurrencyKey, under "user.") and shelf are template data.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIStoreWindow : public engine::Component {
 public:
  static constexpr const char* WINDOW_NAME = "StoreWindow";

  ~UIStoreWindow() override;
  static void Bind(engine::ClassBinder<UIStoreWindow>& c);

  void InitStore();
  void OnGotShelf(Store* sender, ObserverCallbackEventArgs& e);

  const std::string& StoreType() const { return _storeType; }
  int32_t Identity() const { return _identity; }
  const JsonObjectPtr& Data() const { return _data; }

  // Set in the template.
  engine::Handle<engine::Label> CurrencyNum;
  // A component that implements IShelfBase (UIShelf, UIShelfForGridContainer).
  engine::Handle<engine::Component> ShelfTemplate;
  std::string MarketKey;
  std::string CurrencyKey;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  JsonObjectPtr _data;
  int32_t _identity = 0;
  std::string _storeType;
};

}  // namespace qemo
