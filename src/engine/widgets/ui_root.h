// The interface root: the design size the interface is authored for and whether it must
// fit the screen's width, its height, or both. From the screen size it gives the height
// of the interface in design units (ActiveHeight) and the screen pixels per design unit
// (Scale):
//   fit height only, or neither: the design height;
//   fit width only: the design width over the screen's aspect ratio;
//   both: whichever of the two keeps the whole design size on the screen.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo::engine {

class UIRoot : public Component {
 public:
  static void Bind(ClassBinder<UIRoot>& c);
  // The interface root above the object, else the first one in the scene; null when none.
  static UIRoot* For(const GameObject& object);

  int ManualWidth() const { return manualWidth_; }
  void SetManualWidth(int width) { manualWidth_ = width; }
  int ManualHeight() const { return manualHeight_; }
  void SetManualHeight(int height) { manualHeight_ = height; }
  bool FitWidth() const { return fitWidth_; }
  void SetFitWidth(bool fit) { fitWidth_ = fit; }
  bool FitHeight() const { return fitHeight_; }
  void SetFitHeight(bool fit) { fitHeight_ = fit; }

  // For the current screen size (engine::Screen); design sizes below 1 count as 1.
  float ActiveHeight() const;
  float Scale() const;

 private:
  int manualWidth_ = 1280;
  int manualHeight_ = 720;
  bool fitWidth_ = false;
  bool fitHeight_ = true;
};

}  // namespace qemo::engine
