/*
 * Holds a clamped value and sizes the foreground widget to match it. SetValue stores the value,
 * calls Show to resize the foreground and then runs the listeners, so they find the bar already
 * updated.
 */
#include "engine/widgets/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace qemo::engine {

void ProgressBar::Bind(ClassBinder<ProgressBar>& c) {
  c.Field(
       "value", [](const ProgressBar& p) { return p.Value(); },
       [](ProgressBar& p, const JsonValue& v) { p.SetValue(FromJson<float>(v)); })
      .Field("foreground", &ProgressBar::foreground_)
      .Field("fullWidth", &ProgressBar::fullWidth_)
      .Field("onChange", &ProgressBar::onChange_);
}

void ProgressBar::Awake() {
  // The width is measured before Show narrows the foreground; measured afterwards, a partly filled
  // width would count as full.
  if (fullWidth_ <= 0) {
    if (Widget* foreground = foreground_.Get()) fullWidth_ = foreground->Width();
  }
  Show();
}

void ProgressBar::SetValue(float value) {
  // NaN is caught first because clamp would let it through, and it never equals itself, so each
  // set would count as a change.
  const float next = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (next == value_) return;
  value_ = next;
  Show();
  ExecuteAll(onChange_);
}

void ProgressBar::AddOnChange(Object* target, std::string method) {
  for (const EventDelegate& listener : onChange_) {
    if (listener.target.Get() == target && listener.method == method) return;
  }
  onChange_.push_back({target, std::move(method)});
}

void ProgressBar::RemoveOnChange(const Object* target, const std::string& method) {
  std::erase_if(onChange_, [&](const EventDelegate& d) { return d.target.Refers(target) && d.method == method; });
}

void ProgressBar::Show() {
  Widget* foreground = foreground_.Get();
  if (!foreground || fullWidth_ <= 0) return;
  // With a full width of 200, a value of 0.25 gives a width of 50.
  foreground->SetWidth(static_cast<int>(std::lround(value_ * static_cast<float>(fullWidth_))));
}

}  // namespace qemo::engine
