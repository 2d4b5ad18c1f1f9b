/*
 * Connects a button to the window's logic: SetUp adds a click target on the button of the same
 * object, a click submits the object's name and the key to dataBehaviour, and TearDown removes the
 * target.
 */
#include "ui/binding/tree/ui_button_data_binding.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UIButtonDataBinding

namespace qemo {

UIButtonDataBinding::~UIButtonDataBinding() = default;

void UIButtonDataBinding::Bind(engine::ClassBinder<UIButtonDataBinding>& c) {
  c.Field("dataBehaviour", &UIButtonDataBinding::dataBehaviour)
      .Method("OnButtonClicked", &UIButtonDataBinding::OnButtonClicked);
}

void UIButtonDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  button = gameObject()->GetComponent<engine::Button>();
  // The target is given by method name, so this text must match the name registered in Bind.
  if (engine::Button* b = button.Get()) b->AddOnClick(this, "OnButtonClicked");
}

void UIButtonDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  BaseDataBinding::TearDown();
  if (engine::Button* b = button.Get()) {
    // Erases only the entries that refer to this binding; other listeners of the button stay.
    std::erase_if(b->OnClickTargets(), [this](const engine::EventDelegate& d) { return d.target.Refers(this); });
  }
}

void UIButtonDataBinding::OnButtonClicked(engine::GameObject* clicked) {
  PATCHABLE_VOID(OnButtonClicked, clicked);
  // A click without an object counts as one on the binding's own object.
  if (!clicked) clicked = gameObject();
  if (DataBehaviour* behaviour = dataBehaviour.Get()) behaviour->SubmitData(clicked->Name(), FinalKey());
}

}  // namespace qemo
