#include "engine/widgets/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace qemo::engine {

ENGINE_CLASS(ProgressBar, Component, "Engine.ProgressBar");

ProgressBar::~ProgressBar() = default;

void ProgressBar::Bind(ClassBinder<ProgressBar>& c) {
  c.Field(
       "value", [](const ProgressBar& p) { return p.Value(); },
       [](ProgressBar& p, const JsonValue& v) { p.SetValue(FromJson<float>(v)); })
      .Field("foreground", &ProgressBar::foreground_)
      .Field("fullWidth", &ProgressBar::fullWidth_);
}

void ProgressBar::Awake() {
  if (fullWidth_ <= 0) {
    if (Widget* foreground = foreground_.Get()) fullWidth_ = foreground->Width();
  }
  Show();
}

void ProgressBar::SetValue(float value) {
  value_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  Show();
}

void ProgressBar::Show() {
  Widget* foreground = foreground_.Get();
  if (!foreground || fullWidth_ <= 0) return;
  foreground->SetWidth(static_cast<int>(std::lround(value_ * static_cast<float>(fullWidth_))));
}

}  // namespace qemo::engine
