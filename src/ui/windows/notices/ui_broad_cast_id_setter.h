// Lets the marquee on the same object accept another kind of message while a boolean
// at a root store path is true, and return to its own kind when it turns false.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "store/observer.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"

namespace qemo {

class Store;

class UIBroadCastIdSetter : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIBroadCastIdSetter>& c);

  // The observer of StoreKey.
  void SetBroadCastId(Store* sender, ObserverCallbackEventArgs& e);

  std::string StoreKey;
  std::string BroadCastId;
  engine::Handle<UIScrollMessageController> BroadCast;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _originalKey;
  // A switch is in effect: only then is there an original ID to return to.
  bool _isSwitched = false;
};

}  // namespace qemo
