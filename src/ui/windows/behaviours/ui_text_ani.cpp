/*
 * Adds up game time in _delta and advances the label each time Duration is reached. _index is the
 * text to show next, not the one on display, and Update alone brings up the first text only after
 * a full Duration.
 */
#include "ui/windows/behaviours/ui_text_ani.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS UITextAni

namespace qemo {

void UITextAni::Bind(engine::ClassBinder<UITextAni>& c) {
  c.Field("Label", &UITextAni::Label)
      .Field("Text", &UITextAni::Text)
      .Field("Duration", &UITextAni::Duration)
      .Method("SetText", &UITextAni::SetText);
}

void UITextAni::Start() {
  PATCHABLE_VOID(Start);
  // Zero is left as it is and changes the text on every frame.
  if (Duration < 0) Duration = 0.01f;
}

void UITextAni::Update() {
  PATCHABLE_VOID(Update);
  _delta += static_cast<float>(gameObject()->runtime().DeltaTime());
  if (_delta < Duration) return;
  // The excess is dropped, so each text stays up to the next whole frame.
  _delta = 0;
  SetText();
}

void UITextAni::SetText() {
  PATCHABLE_VOID(SetText);
  if (Text.empty()) return;
  // Wrapping before the read also covers a list that became shorter: with three texts left, an
  // _index of 3 or more restarts at 0.
  if (_index < 0 || static_cast<size_t>(_index) >= Text.size()) _index = 0;
  if (engine::Label* label = Label.Get()) label->SetText(Text[static_cast<size_t>(_index)]);
  ++_index;
}

}  // namespace qemo
