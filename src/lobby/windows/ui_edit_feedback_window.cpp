/*
 * Sends the input field's text through the root store under a fresh identity and hides the window
 * when an answer carries that same identity. _identity joins the two halves: OnClickSubmit writes
 * it and OnSubmittedFeedback compares it. The subscription lasts from OnEnable to OnDisable, so a
 * disabled window hears no answers.
 */
#include "lobby/windows/ui_edit_feedback_window.h"

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/services/user_controller.h"
#include "services/message_box.h"
#include "store/store.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window.h"

#define PATCH_CLASS UIEditFeedbackWindow

namespace qemo {

UIEditFeedbackWindow::~UIEditFeedbackWindow() = default;

void UIEditFeedbackWindow::Bind(engine::ClassBinder<UIEditFeedbackWindow>& c) {
  c.Field("Input", &UIEditFeedbackWindow::Input).Method("OnClickSubmit", &UIEditFeedbackWindow::OnClickSubmit);
}

void UIEditFeedbackWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, UserController::SUBMITTED_FEEDBACK,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnSubmittedFeedback(sender, e); }, 0);
}

void UIEditFeedbackWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIEditFeedbackWindow::OnClickSubmit() {
  PATCHABLE_VOID(OnClickSubmit);
  const engine::InputField* input = Input.Get();
  // A missing input field counts as empty text and ends in the same message box.
  const std::string text = input ? input->Value() : std::string();
  // Blanks are content: only nothing at all is refused here.
  if (text.empty()) {
    UIMessageBox::ShowMessageBox(MessageBox::Create(EMPTY_CONTENT_TEXT, std::vector<std::shared_ptr<ButtonData>>{}));
    return;
  }
  // Stored before the command is sent, so that an answer is matched against this submission even
  // if it comes while Do is running.
  _identity = DataUtil::GenerateIdentity();
  Store::Root()->Do(UserController::SUBMIT_FEEDBACK, MakeObject({{"identity", _identity}, {"content", text}}));
}

void UIEditFeedbackWindow::OnSubmittedFeedback(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSubmittedFeedback, sender, e.Context);
  if (JsonUtil::GetIdentity(e.Context.Object()) != _identity) return;
  if (UIWindow* window = gameObject()->GetComponent<UIWindow>()) window->HideWindow();
}

}  // namespace qemo
