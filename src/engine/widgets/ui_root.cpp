/*
 * Derives the interface height in design units and the pixels per unit from the design size and
 * the screen, afresh on each call, so a changed screen size counts at once.
 */
#include "engine/widgets/ui_root.h"

#include <algorithm>

#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"

namespace qemo::engine {

void UIRoot::Bind(ClassBinder<UIRoot>& c) {
  c.Field("manualWidth", &UIRoot::manualWidth_)
      .Field("manualHeight", &UIRoot::manualHeight_)
      .Field("fitWidth", &UIRoot::fitWidth_)
      .Field("fitHeight", &UIRoot::fitHeight_);
}

float UIRoot::ActiveHeight() const {
  const auto designWidth = static_cast<float>(std::max(manualWidth_, 1));
  const auto designHeight = static_cast<float>(std::max(manualHeight_, 1));
  const float screenAspect = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
  // A 1280 wide design on a 1920x1440 screen gives 1280 / 1.333 = 960; fitting both with a design
  // height of 720 then takes 960, and Scale is 1440 / 960 = 1.5.
  const float widthFitted = designWidth / screenAspect;  // the height that shows the whole design width
  if (fitWidth_ && fitHeight_) return std::max(widthFitted, designHeight);
  if (fitWidth_) return widthFitted;
  return designHeight;
}

float UIRoot::Scale() const { return static_cast<float>(Screen::Height()) / ActiveHeight(); }

UIRoot* UIRoot::For(const GameObject& object) {
  if (auto* root = object.GetComponentInParent<UIRoot>()) return root;
  for (GameObject* top : object.runtime().Roots()) {
    const auto roots = top->GetComponentsInChildren<UIRoot>();
    if (!roots.empty()) return roots.front();
  }
  return nullptr;
}

}  // namespace qemo::engine
