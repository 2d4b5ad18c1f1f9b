// Scene "Init": shows the connection state and the progress of the resource
// initialisation, and makes the persistent application object.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "store/observer.h"

namespace qemo {

class Store;

class Init : public engine::Component {
 public:
  static constexpr const char* CLOSED_TEXT = "网络关闭";
  static constexpr const char* CONNECTING_TEXT = "连接中...";
  static constexpr const char* ERRORED_TEXT = "网络错误...";

  static void Bind(engine::ClassBinder<Init>& c);

  // "resource.enables.guestLogin"; false when missing.
  bool GuestAllowed();
  // Asks the account service to open the user agreement.
  void GetProtocol();

  void OnNetworkStateChanged(Store* sender, ObserverCallbackEventArgs& e);
  void OnResourceIniting(Store* sender, ObserverCallbackEventArgs& e);

  engine::Handle<engine::Label> Content;
  engine::Handle<engine::ProgressBar> Progress;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
};

}  // namespace qemo
