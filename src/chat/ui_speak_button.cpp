/*
 * Holds the one shared cancel-state event, made at its first use.
 */
#include "chat/ui_speak_button.h"

namespace qemo {

StaticEvent<bool>& UISpeakButton::OnShowCancelState() {
  static StaticEvent<bool> event;
  return event;
}

}  // namespace qemo
