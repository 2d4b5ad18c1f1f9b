// A button that opens a window with the answer of a store action fetched in two steps: a
// click asks for the action ("get"); whoever answers raises "got", every enabled button
// then invokes its own action, and the answer raised under a button's CallBackKey opens
// that button's window.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "store/store.h"

namespace qemo {

class UIDoStoreActionButton : public engine::Component {
 public:
  ~UIDoStoreActionButton() override;
  static void Bind(engine::ClassBinder<UIDoStoreActionButton>& c);

  // The toolkit's click on this button's object.
  void OnClick();
  void OnGot(Store* sender, ObserverCallbackEventArgs& e);
  void OnCallBack(Store* sender, ObserverCallbackEventArgs& e);

  std::string DoActionKey;
  std::string CallBackKey;
  std::string WindowName;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo
