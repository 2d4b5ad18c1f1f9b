/*
 * Makes the mask's three fields known to the class registry by name.
 */
#include "ui/windows/notices/ui_mask.h"

namespace qemo {

UIMask::~UIMask() = default;

void UIMask::Bind(engine::ClassBinder<UIMask>& c) {
  c.Field("Key", &UIMask::Key).Field("Content", &UIMask::Content).Field("Mask", &UIMask::Mask);
}

}  // namespace qemo
