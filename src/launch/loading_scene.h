// Scene "Loading", shown between two scenes: the navigation's loading progress as a bar
// and a percentage. While post-loading hooks hold the next scene hidden (the table scene
// waits for its board, and after a time-out for the player's answer to a box), the
// loading screen is all there is to show a message box on: it then has a window
// controller of its own, and a box still open when it goes is shown again in the next
// scene. At any other time it takes no windows, so requests wait for the next scene.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "store/observer.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

class Store;

class LoadingScene : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<LoadingScene>& c);

  // "载入中（{0}%）" with the share times 100, truncated.
  static std::string ProgressText(double progress);
  void OnLoadingProgressChanged(Store* sender, ObserverCallbackEventArgs& e);

  engine::Handle<engine::ProgressBar> LoadingProgressBar;
  engine::Handle<engine::Label> Progress;

  // The window controller made for a hold; null before one.
  UIWindowController* WindowController() const;

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  // Under the scene's root, as the scenes hold theirs; built-in templates first.
  void MakeWindowController();
  // The boxes shown over this screen so far are shown again in the next scene if they
  // are still open when it goes.
  void MarkOpenBoxes();

  engine::Handle<UIWindowController> windowController_;
};

}  // namespace qemo
