/*
 * Creates a scope's store on first request and owns it from then on.
 */
#include "ui/binding/store/ui_store.h"

#include <utility>

#include "core/patch_slot.h"

#define PATCH_CLASS UIStore

namespace qemo {

ENGINE_CLASS(UIStore, engine::Component, "Qemo.UIStore");

UIStore::~UIStore() = default;

void UIStore::Bind(engine::ClassBinder<UIStore>& c) { c.Field("StoreName", &UIStore::StoreName); }

Store* UIStore::Datas() {
  PATCHABLE(Datas);
  // A null result is not remembered, so the next call tries again.
  if (!_store) _store = Store::Create(StoreName);
  return _store.get();
}

void UIStore::SetDatas(std::unique_ptr<Store> store) {
  PATCHABLE_VOID(SetDatas, store.get());
  // Destroys the former store, ending pointers obtained from Datas.
  _store = std::move(store);
}

}  // namespace qemo
