// A store scope: the store-bound components below it (and on its own object) belong to
// its store, made once by class name on first use and owned for the scope's lifetime.
#pragma once

#include <memory>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "store/store.h"

namespace qemo {

class UIStore : public engine::Component {
 public:
  ~UIStore() override;
  static void Bind(engine::ClassBinder<UIStore>& c);

  // The scope's store, made by StoreName when there is none yet. Null when StoreName names
  // a class that is not a store; a name that matches no class raises (Store::Create).
  Store* Datas();
  void SetDatas(std::unique_ptr<Store> store);

  std::string StoreName;

 private:
  std::unique_ptr<Store> _store;
};

}  // namespace qemo
