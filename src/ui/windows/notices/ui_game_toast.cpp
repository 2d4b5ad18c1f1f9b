/*
 * Shows one toast and destroys its object when its time is up. SetData stores the record, notes
 * the start time and fades the text in; from then on Update calls HideToast, which waits for the
 * lifetime to pass and then destroys the object, either at once or after a fade-out.
 */
#include "ui/windows/notices/ui_game_toast.h"

#include <algorithm>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIGameToast

namespace qemo {

namespace {

constexpr float kFadeInSeconds = 0.5f;
constexpr float kLongestFadeOut = 1;

DateTime LocalNow() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? runtime->Now() : DateTime{};
}

}  // namespace

void UIGameToast::Bind(engine::ClassBinder<UIGameToast>& c) {
  c.Field("Content", &UIGameToast::Content).Field("BG", &UIGameToast::BG);
}

GameToastDataPtr UIGameToast::DataContext() const {
  PATCHABLE(DataContext);
  return _dataContext;
}

void UIGameToast::SetData(GameToastDataPtr data, bool isFadeOut) {
  PATCHABLE_VOID(SetData, data, isFadeOut);
  _dataContext = std::move(data);
  _isFadeOut = isFadeOut;
  // The fade-out lasts no longer than the toast's life: a lifetime of 0.4 s fades in 0.4 s, one of
  // 2 s in 1 s.
  _fadeTime = _dataContext ? std::min(_dataContext->LifeTime, kLongestFadeOut) : kLongestFadeOut;
  _startTime = LocalNow();
  engine::Label* label = Content.Get();
  if (!label) {
    engine::Log::Error("UIGameToast: " + Describe() + " has no Content label");
    return;
  }
  label->SetText(_dataContext ? _dataContext->Content : std::string());
  // Read before the alpha is cleared: it is the fade's target, so a label set to 0.8 returns to
  // 0.8 and not to 1.
  const float shown = label->Alpha();
  label->SetAlpha(0);
  GameHelper::DOAlpha(label, shown, kFadeInSeconds);
}

void UIGameToast::HideToast() {
  PATCHABLE_VOID(HideToast);
  if (!_dataContext || _isFading) return;
  const double elapsed =
      static_cast<double>(LocalNow().ticks - _startTime.ticks) / static_cast<double>(DateTime::kTicksPerSecond);
  // The lifetime is read from the shared record on each call, so a later change to it still counts
  // here, though not for _fadeTime.
  if (!(elapsed > _dataContext->LifeTime)) return;
  engine::Label* label = Content.Get();
  if (!_isFadeOut || !label) {
    gameObject()->runtime().Destroy(gameObject());
    return;
  }
  // Update goes on calling during the fade; without the flag each call would start another one.
  _isFading = true;
  // A handle, because the object may be destroyed by other means before the fade completes; the
  // callback then does nothing.
  engine::Handle<engine::GameObject> self(gameObject());
  GameHelper::DOAlpha(label, 0, _fadeTime)->OnComplete([self] {
    if (engine::GameObject* object = self.Get()) object->runtime().Destroy(object);
  });
}

void UIGameToast::Update() {
  PATCHABLE_VOID(Update);
  if (_dataContext) HideToast();
}

}  // namespace qemo
