/*
 * Keeps a button's enabled state and sprite names, and runs its click targets. The three setters
 * each store their value and then call ShowState, which puts the name for the current state on the
 * target sprite.
 */
#include "engine/button.h"

#include <utility>

namespace qemo::engine {

ENGINE_CLASS(Button, Component, "Engine.Button");

Button::~Button() = default;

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

void Button::SetNormalSprite(std::string name) {
  normalSprite_ = std::move(name);
  ShowState();
}

void Button::SetDisabledSprite(std::string name) {
  disabledSprite_ = std::move(name);
  ShowState();
}

// Runs the targets in list order; the enabled state is not consulted here.
void Button::Click() {
  // A copy: a target may change the list.
  const std::vector<EventDelegate> targets = onClick_;
  for (const EventDelegate& target : targets) target.Execute();
}

void Button::ShowState() {
  Sprite* sprite = tweenTarget_.Get();
  const std::string& name = isEnabled_ ? normalSprite_ : disabledSprite_;
  // An empty name means no sprite for that state, so the one showing stays.
  if (sprite && !name.empty()) sprite->SetSpriteName(name);
}

}  // namespace qemo::engine
