/*
 * Turns requests to show or close a box into the store keys SHOWED and CLOSED with the box as
 * context; it draws nothing and remembers no open box.
 */
#include "services/message_box_controller.h"

#include "core/context.h"
#include "core/patch_slot.h"

#define PATCH_CLASS MessageBoxController

namespace qemo {

MessageBoxController::MessageBoxController() { PATCHABLE_VOID(MessageBoxController); }

void MessageBoxController::Show(const std::shared_ptr<MessageBox>& messageBox) {
  PATCHABLE_VOID(Show, messageBox);
  Do(SHOWED, Context::Of(messageBox));
}

void MessageBoxController::Close(const std::shared_ptr<MessageBox>& messageBox) {
  PATCHABLE_VOID(Close, messageBox);
  Do(CLOSED, Context::Of(messageBox));
}

}  // namespace qemo
