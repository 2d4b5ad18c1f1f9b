/*
 * Turns three bool fields into window requests, polled once per Update, so setting a field is
 * enough to trigger one. With HideWindow and ShowWindow both set in a frame, the show request
 * comes last.
 */
#include "devtools/test_view_model.h"

#include "core/patch_slot.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS TestViewModel

namespace qemo::devtools {

void TestViewModel::Bind(engine::ClassBinder<TestViewModel>& c) {
  c.Field("CreateWindow", &TestViewModel::CreateWindow)
      .Field("HideWindow", &TestViewModel::HideWindow)
      .Field("ShowWindow", &TestViewModel::ShowWindow);
}

void TestViewModel::Update() {
  PATCHABLE_VOID(Update);
  if (CreateWindow) {
    // Cleared before the call, so the request is not repeated next frame even if the call throws.
    CreateWindow = false;
    UIWindowController::CreateWindow(WINDOW_NAME, UIWindowState::Show, engine::Argument());
  }
  if (HideWindow) {
    HideWindow = false;
    UIWindowController::SetWindowState(WINDOW_NAME, UIWindowState::Hide);
  }
  if (ShowWindow) {
    ShowWindow = false;
    UIWindowController::SetWindowState(WINDOW_NAME, UIWindowState::Show);
  }
}

}  // namespace qemo::devtools
