/*
 * Passes message boxes on as store actions and draws nothing itself: showing and closing both wrap
 * the box in a context and hand it to Do, differing only in the action, SHOWED or CLOSED.
 */
#include "ui/windows/message_box_controller.h"

#include "core/context.h"
#include "core/patch_slot.h"
#include "engine/class_registry.h"

namespace qemo {

ENGINE_CLASS(MessageBoxController, Store, "Qemo.MessageBoxController");

MessageBoxController::MessageBoxController() { PATCHABLE_VOID(MessageBoxController, MessageBoxController, this); }

void MessageBoxController::Show(const std::shared_ptr<MessageBox>& messageBox) {
  PATCHABLE_VOID(MessageBoxController, Show, this, messageBox);
  Do(SHOWED, Context::Of(messageBox));
}

void MessageBoxController::Close(const std::shared_ptr<MessageBox>& messageBox) {
  PATCHABLE_VOID(MessageBoxController, Close, this, messageBox);
  Do(CLOSED, Context::Of(messageBox));
}

}  // namespace qemo
