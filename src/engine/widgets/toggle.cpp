/*
 * Sets and flips toggles, keeps a group to one option that is on, and runs the change listeners.
 * Taps and calls from code end in Set, which stores the value, turns off the group's others,
 * updates the sprite and then notifies. Scene data writes the value directly, so Awake and
 * OnEnable bring sprite and group into line afterwards.
 */
#include "engine/widgets/toggle.h"

#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

Toggle* current = nullptr;

// The group's toggles that are live, in the order their objects sit in the tree.
std::vector<Toggle*> GroupOf(int group) {
  std::vector<Toggle*> found;
  const Runtime* runtime = Runtime::Current();
  // Group 0 gives an empty list, so GetActiveToggle(0) is null.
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
  c.Field(
       "value", [](const Toggle& t) { return t.value_; },
       [](Toggle& t, const JsonValue& v) { t.value_ = t.startsActive_ = FromJson<bool>(v); })
      .Field("group", &Toggle::group_)
      .Field("optionCanBeNone", &Toggle::optionCanBeNone_)
      .Field("activeSprite", &Toggle::activeSprite_)
      .Field("onChange", &Toggle::onChange_)
      .Method("OnClick", &Toggle::OnClick);
}

void Toggle::Awake() { Show(); }

// Two options authored on: the one enabled later wins.
void Toggle::OnEnable() { TurnOffOthers(); }

void Toggle::Set(bool value, bool notify) {
  // Setting the same value again notifies nobody.
  if (value == value_) return;
  // Stored before the others go off, so their listeners already see this one on.
  value_ = value;
  TurnOffOthers();
  Show();
  if (!notify) return;
  // A listener may destroy this toggle or edit its list, so the loop uses only locals: a handle
  // and a copy.
  Handle<Toggle> self(this);
  const std::vector<EventDelegate> targets = onChange_;
  Toggle* const outer = current;
  for (const EventDelegate& target : targets) {
    // A listener may change other toggles; each sees its own toggle as current.
    current = self.Get();
    target.Execute();
  }
  current = outer;
}

void Toggle::AddOnChange(Object* target, std::string method) {
  for (const EventDelegate& listener : onChange_) {
    if (listener.target.Get() == target && listener.method == method) return;
  }
  onChange_.push_back({target, std::move(method)});
}

void Toggle::RemoveOnChange(const Object* target, const std::string& method) {
  std::erase_if(onChange_, [&](const EventDelegate& d) { return d.target.Refers(target) && d.method == method; });
}

Toggle* Toggle::Current() { return current; }

void Toggle::SetActiveSprite(Widget* widget) {
  activeSprite_ = widget;
  Show();
}

void Toggle::OnClick() {
  if (!IsActiveAndEnabled()) return;
  // Otherwise the tap would leave the group with no option on.
  if (value_ && group_ != 0 && !optionCanBeNone_) return;
  SetValue(!value_);
}

Toggle* Toggle::GetActiveToggle(int group) {
  for (Toggle* t : GroupOf(group)) {
    if (t->value_) return t;
  }
  return nullptr;
}

void Toggle::TurnOffOthers() {
  if (!value_ || group_ == 0) return;
  for (Toggle* other : GroupOf(group_)) {
    // With A on and B tapped, A's listeners run before B's.
    if (other != this && other->value_) other->SetValue(false);
  }
}

void Toggle::Show() {
  if (Widget* sprite = activeSprite_.Get()) sprite->SetAlpha(value_ ? 1.0f : 0.0f);
}

}  // namespace qemo::engine
