/*
 * Each Update formats the runtime's current time into a stack buffer and hands it to the bound
 * label, so five past nine reads "09:05". Without a label the clock is not read at all.
 */
#include "ui/windows/behaviours/ui_clock_label.h"

#include <cstdio>

#include "core/date_time.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS UIClockLabel

namespace qemo {

void UIClockLabel::Bind(engine::ClassBinder<UIClockLabel>& c) { c.Field("Label", &UIClockLabel::Label); }

void UIClockLabel::Update() {
  PATCHABLE_VOID(Update);
  engine::Label* label = Label.Get();
  if (!label) return;
  const DateTime now = gameObject()->runtime().Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", now.Hour(), now.Minute());
  label->SetText(text);
}

}  // namespace qemo
