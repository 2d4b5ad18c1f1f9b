/*
 * Keeps the shown sprite in step with the enabled flag and passes taps on to the click targets.
 * OnTapped checks the button's state first; Click checks nothing, so code may call it on a
 * disabled button.
 */
#include "engine/widgets/button.h"

namespace qemo::engine {

void Button::Bind(ClassBinder<Button>& c) {
  c.Field("isEnabled", &Button::isEnabled_)
      .Field("onClick", &Button::onClick_)
      .Field("tweenTarget", &Button::tweenTarget_)
      .Field("normalSprite", &Button::normalSprite_)
      .Field("disabledSprite", &Button::disabledSprite_);
}

void Button::SetIsEnabled(bool enabled) {
  isEnabled_ = enabled;
  ShowState();
}

void Button::Click() { ExecuteAll(onClick_); }

void Button::ShowState() {
  Sprite* sprite = tweenTarget_.Get();
  const std::string& name = isEnabled_ ? normalSprite_ : disabledSprite_;
  // An empty name leaves the sprite the target already shows.
  if (sprite && !name.empty()) sprite->SetSpriteName(name);
}

void Button::OnTapped() {
  if (!IsDestroyed() && IsActiveAndEnabled() && IsEnabled()) Click();
}

}  // namespace qemo::engine
