/*
 * Sends the contents of two input fields as one SUBMIT_IDENTITY command when the submit method is
 * called; it keeps no state and does not wait for an answer.
 */
#include "lobby/windows/ui_submit_id_card_window.h"

#include <string>

#include "core/patch_slot.h"
#include "lobby/services/user_controller.h"
#include "store/store.h"

#define PATCH_CLASS UISubmitIDCardWindow

namespace qemo {

UISubmitIDCardWindow::~UISubmitIDCardWindow() = default;

void UISubmitIDCardWindow::Bind(engine::ClassBinder<UISubmitIDCardWindow>& c) {
  c.Field("Name", &UISubmitIDCardWindow::Name)
      .Field("IDCardCode", &UISubmitIDCardWindow::IDCardCode)
      .Method("OnClickSubmit", &UISubmitIDCardWindow::OnClickSubmit);
}

void UISubmitIDCardWindow::OnClickSubmit() {
  PATCHABLE_VOID(OnClickSubmit);
  // A missing input widget yields an empty string instead of stopping the submission, so the
  // command carries both "name" and "id" in any case.
  auto text = [](const engine::Handle<engine::InputField>& input) {
    const engine::InputField* field = input.Get();
    return field ? field->Value() : std::string();
  };
  Store::Root()->Do(UserController::SUBMIT_IDENTITY, MakeObject({{"name", text(Name)}, {"id", text(IDCardCode)}}));
}

}  // namespace qemo
