/*
 * Implements an on/off switch that can join a numbered group, where turning one on turns the other
 * live ones off. OnClick applies the group's rule and passes on to SetValue, which updates the
 * group, then the sprite, then the listeners. Members are looked up in the tree each time, so no
 * list needs upkeep.
 */
#include "engine/toggle.h"

#include "engine/game_object.h"
#include "engine/runtime.h"

namespace qemo::engine {

ENGINE_CLASS(Toggle, Component, "Engine.Toggle");

Toggle::~Toggle() = default;

namespace {

// The group's toggles that are live, in the order their objects sit in the tree.
std::vector<Toggle*> GroupOf(int group) {
  std::vector<Toggle*> found;
  const Runtime* runtime = Runtime::Current();
  // Group 0 means ungrouped.
  if (group == 0 || !runtime) return found;
  for (GameObject* root : runtime->Roots()) {
    for (Toggle* t : root->GetComponentsInChildren<Toggle>()) {
      if (t->Group() == group && t->IsActiveAndEnabled()) found.push_back(t);
    }
  }
  return found;
}

}  // namespace

void Toggle::Bind(ClassBinder<Toggle>& c) {
  c.Field("value", &Toggle::value_)
      .Field("group", &Toggle::group_)
      .Field("optionCanBeNone", &Toggle::optionCanBeNone_)
      .Field("activeSprite", &Toggle::activeSprite_)
      .Field("onChange", &Toggle::onChange_)
      .Method("OnClick", &Toggle::OnClick);
}

// Shows the authored value without telling the listeners.
void Toggle::Awake() { Show(); }

void Toggle::OnEnable() {
  // Two options authored on: the one enabled later wins.
  if (value_ && group_ != 0) {
    for (Toggle* other : GroupOf(group_)) {
      if (other != this && other->value_) other->SetValue(false);
    }
  }
}

void Toggle::SetValue(bool value) {
  if (value == value_) return;
  // Stored before the others change: with A on and B switched on, A's listeners run first and
  // already find B on. The others are set to false, which touches no group, so the recursion stops
  // there.
  value_ = value;
  if (value_ && group_ != 0) {
    for (Toggle* other : GroupOf(group_)) {
      if (other != this && other->value_) other->SetValue(false);
    }
  }
  Show();
  // A copy, as a listener may change the list.
  const std::vector<EventDelegate> targets = onChange_;
  for (const EventDelegate& target : targets) target.Execute();
}

void Toggle::SetActiveSprite(Widget* widget) {
  activeSprite_ = widget;
  Show();
}

void Toggle::OnClick() {
  if (!IsActiveAndEnabled()) return;
  // Only clicks are held to this; SetValue(false) can still leave a group with none on.
  if (value_ && group_ != 0 && !optionCanBeNone_) return;
  SetValue(!value_);
}

Toggle* Toggle::GetActiveToggle(int group) {
  for (Toggle* t : GroupOf(group)) {
    if (t->value_) return t;
  }
  return nullptr;
}

void Toggle::Show() {
  if (Widget* sprite = activeSprite_.Get()) sprite->SetAlpha(value_ ? 1.0f : 0.0f);
}

}  // namespace qemo::engine
