// The voice button of the table interfaces. The table interfaces follow its cancel state:
// whether letting go now would cancel the recording instead of sending it.
#pragma once

#include "chat/static_event.h"

namespace qemo {

class UISpeakButton {
 public:
  // Raised with true when a release now would cancel, false when it would send.
  static StaticEvent<bool>& OnShowCancelState();
};

}  // namespace qemo
