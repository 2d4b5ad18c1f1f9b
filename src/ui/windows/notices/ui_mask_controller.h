// Finds the masks below it and shows one by key on the root store's "ShowMask", hides one
// or all on "HideMask", and hides all of them by itself when the connection is no longer
// connected and when the board answers a join or create room request.
#pragma once

#include <map>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "store/store.h"

namespace qemo {

class UIMask;

class UIMaskController : public engine::Component {
 public:
  // Context {"key", "text"}; "HideMask" takes a mask key, or nothing for all.
  static constexpr const char* SHOW_MASK = "ShowMask";
  static constexpr const char* HIDE_MASK = "HideMask";

  ~UIMaskController() override;
  static void Bind(engine::ClassBinder<UIMaskController>& c);

  void OnShowMask(Store* sender, ObserverCallbackEventArgs& e);
  void OnHideMask(Store* sender, ObserverCallbackEventArgs& e);
  void OnNetworkStateChanged(Store* sender, ObserverCallbackEventArgs& e);
  void OnBoardAnswered(Store* sender, ObserverCallbackEventArgs& e);
  void HideAll();

  // Filled while enabled.
  std::map<std::string, engine::Handle<UIMask>> Masks;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo
