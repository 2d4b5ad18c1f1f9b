// Scene "Loading", shown between two scenes: the navigation's loading progress as a bar
// and a percentage.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "store/observer.h"

namespace qemo {

class Store;

class LoadingScene : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~LoadingScene() override;
  static void Bind(engine::ClassBinder<LoadingScene>& c);

  // "载入中（{0}%）" with the share times 100, truncated.
  static std::string ProgressText(double progress);
  void OnLoadingProgressChanged(Store* sender, ObserverCallbackEventArgs& e);

  engine::Handle<engine::ProgressBar> LoadingProgressBar;
  engine::Handle<engine::Label> Progress;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo
