/*
 * Opens, fills and closes message-box windows. ShowMessageBox picks a template and has
 * UIWindowController create it; the creation callback puts the box into _msgBoxes, which
 * HideMessage searches by record. SetWindowData stores the record, fills the labels and clones the
 * button template. CloseMessageBox marks the box in closing_ and sends HideWindow, while
 * OnHidingWindow sets the same flag, unlists the box and clears its automatic clicks. OnDestroy
 * reads closing_ to tell an ordinary close from a box that went with its scene.
 */
#include "ui/windows/controller/ui_message_box.h"

#include <optional>
#include <utility>

#include "content/navigation.h"
#include "core/patch_slot.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/pivot.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIMessageBox

namespace qemo {

UIMessageBox::~UIMessageBox() = default;

void UIMessageBox::Bind(engine::ClassBinder<UIMessageBox>& c) {
  c.Field("Content", &UIMessageBox::content_)
      .Field("Signature", &UIMessageBox::signature_)
      .Field("Title", &UIMessageBox::title_)
      .Field("ButtonGrid", &UIMessageBox::buttonGrid_)
      .Field("ButtonTemplate", &UIMessageBox::buttonTemplate_)
      .Field("DefaultContentColor", &UIMessageBox::defaultContentColor_)
      .Field("CancelButton", &UIMessageBox::cancelButton_)
      .Field("MinWidth", &UIMessageBox::minWidth_)
      .Field("DefaultWidth", &UIMessageBox::defaultWidth_)
      .Method("SetWindowData", &UIMessageBox::SetWindowData)
      .Method("CancelWindow", &UIMessageBox::CancelWindow)
      .Method("CloseMessageBox", &UIMessageBox::CloseMessageBox)
      .Method("OnHidingWindow", &UIMessageBox::OnHidingWindow);
}

// The scene matters only for an empty type: in scene "sy" it gives SyMessageBox, elsewhere
// MessageBox, while "ann" gives MessageBox_ann everywhere. The empty result for other types is
// what makes ShowMessageBox open nothing.
std::string UIMessageBox::TemplateNameOf(const std::string& type) {
  PATCHABLE_STATIC(TemplateNameOf, type);
  if (type.empty()) return Navigation::Instance()->CurrentSceneContextSceneId() == "sy" ? kSyMessageBox : kMessageBox;
  if (type == "ann") return kAnnMessageBox;
  if (type == "update") return kUpdateMessageBox;
  return {};
}

void UIMessageBox::ShowMessageBox(std::shared_ptr<MessageBox> data) {
  PATCHABLE_STATIC_VOID(ShowMessageBox, data);
  if (!data) return;
  const std::string name = TemplateNameOf(data->Type);
  if (name.empty()) return;
  // The record is moved away here, so its type has to be read before this call.
  UIWindowController::CreateWindow(name, UIWindowState::Show, engine::Argument::Of(std::move(data)),
                                   [](UIWindow* window) {
                                     // Creation may yield no window. The box is listed only in
                                     // this callback, so HideMessage cannot find it any earlier.
                                     if (!window || !window->gameObject()) return;
                                     if (auto* box = window->gameObject()->GetComponent<UIMessageBox>()) {
                                       _msgBoxes.Add(box);
                                     }
                                   });
}

void UIMessageBox::ShowMessageBox(std::string title, std::string message) {
  PATCHABLE_STATIC_VOID(ShowMessageBox/2, title, message);
  auto data = std::make_shared<MessageBox>();
  data->Title = std::move(title);
  data->Message = std::move(message);
  ShowMessageBox(std::move(data));
}

// Matches the record by pointer, so another record with the same text closes nothing. If two boxes
// show one record, only the first in the list closes.
void UIMessageBox::HideMessage(const std::shared_ptr<MessageBox>& obj) {
  PATCHABLE_STATIC_VOID(HideMessage, obj);
  if (!obj) return;
  UIMessageBox* found = nullptr;
  for (UIMessageBox* box : _msgBoxes.List()) {
    if (box->_currentData == obj) {
      found = box;
      break;
    }
  }
  // Done after the loop because hiding takes the box out of _msgBoxes, which could change the list
  // while it is being walked.
  if (found) found->CloseMessageBox();
}

std::vector<UIMessageBox*> UIMessageBox::MessageBoxes() {
  PATCHABLE_STATIC(MessageBoxes);
  return _msgBoxes.List();
}

void UIMessageBox::Awake() {
  PATCHABLE_VOID(Awake);
  // The template serves only as the source of copies; left active, it would show as an extra
  // button. SetWindowData activates each copy it keeps.
  if (UIMessageBoxButton* button = buttonTemplate_.Get()) button->gameObject()->SetActive(false);
}

void UIMessageBox::Update() {
  PATCHABLE_VOID(Update);
  UpdateDialogHeight();
}

void UIMessageBox::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // Needed for a box destroyed without hiding first, since otherwise OnHidingWindow is what takes
  // it off the list.
  RemoveFromMessageBoxes();
  // Still open: it went with its scene, not with a button or a close request.
  if (!showAgainInNextScene_ || closing_ || !_currentData) return;
  // Without a listener the box is not shown again. The listener gets the same record, so a close
  // request for that record still cancels it.
  if (UIGameEventListenerAcrossScenes* listener = UIGameEventListenerAcrossScenes::Current()) {
    listener->ShowInNextScene(_currentData);
  }
}

void UIMessageBox::ShowAgainInNextScene() {
  PATCHABLE_VOID(ShowAgainInNextScene);
  showAgainInNextScene_ = true;
}

bool UIMessageBox::SetWindowData(const engine::Argument& data) {
  PATCHABLE(SetWindowData, data);
  const auto* record = data.AnyAs<std::shared_ptr<MessageBox>>();
  // Two failures are caught: an argument of another type, and one of the right type holding a null
  // record.
  if (!record || !*record) {
    _currentData = nullptr;
    return false;
  }
  _currentData = *record;
  // Lets a window that was hidden and is given data again accept a close; otherwise
  // CloseMessageBox would return at its first check.
  closing_ = false;
  engine::Label* content = content_.Get();
  engine::Grid* grid = buttonGrid_.Get();
  UIMessageBoxButton* buttonTemplate = buttonTemplate_.Get();
  if (!content || !grid || !buttonTemplate) return false;
  const MessageBox& box = *_currentData;

  if (engine::Label* title = title_.Get()) title->SetText(box.Title);
  if (engine::GameObject* cancel = cancelButton_.Get()) cancel->SetActive(box.Cancelable);

  const std::string color = GameHelper::ToBBCode(defaultContentColor_);
  content->SetText(color + box.Message);
  engine::Label* signature = signature_.Get();
  // A size of 0 keeps the font sizes the labels already have.
  if (box.ContentSize != 0) {
    content->SetFontSize(box.ContentSize);
    if (signature) signature->SetFontSize(box.ContentSize);
  }
  if (signature) {
    if (!box.Signature.empty() && box.Type == "ann") {
      signature->SetText(color + box.Signature);
    } else {
      signature->gameObject()->SetActive(false);
    }
  }

  // With the default limits, a width of 300 becomes 430, 500 stays 500, and 0 means unset and
  // gives 612. There is no upper limit.
  if (box.Width != 0) {
    // Resized about its centre, then pivoted back so the text stays left-aligned.
    content->SetPivot(engine::Pivot::Center);
    content->SetWidth(box.Width > minWidth_ ? box.Width : minWidth_);
    content->SetPivot(engine::Pivot::Left);
  } else {
    content->SetWidth(defaultWidth_);
  }

  // A copy of the list, so changes to the record's buttons during the loop cannot disturb the
  // iteration.
  const std::vector<std::shared_ptr<ButtonData>> buttons = box.Buttons;
  engine::GameObject* gridObject = grid->gameObject();
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::GameObject* copy = engine::Instantiate(*buttonTemplate->gameObject(), gridObject);
    if (!copy) continue;
    copy->SetLocalPosition({});
    copy->SetLocalRotation({});
    copy->SetLocalScale({1, 1, 1});
    copy->SetLayer(gridObject->Layer());
    auto* button = copy->GetComponent<UIMessageBoxButton>();
    // SetData fails on a null entry, and its copy is destroyed without being activated. The index
    // still advances, so a list whose second entry is null gives Btn0 and Btn2.
    if (button && button->SetData(gameObject(), buttons[i])) {
      copy->SetName("Btn" + std::to_string(i));
      copy->SetActive(true);
    } else {
      copy->runtime().Destroy(copy);
    }
  }
  // Runs once the loop has settled which copies stay.
  grid->Reposition();
  return true;
}

void UIMessageBox::CancelWindow() { PATCHABLE_VOID(CancelWindow); }

void UIMessageBox::CloseMessageBox() {
  PATCHABLE_VOID(CloseMessageBox);
  if (closing_) return;
  // Set before the message goes out, so a second request arriving while HideWindow is handled
  // stops at the check above.
  closing_ = true;
  engine::SendMessage(gameObject(), "HideWindow");
}

void UIMessageBox::OnHidingWindow() {
  PATCHABLE_VOID(OnHidingWindow);
  // Hiding can also start without CloseMessageBox, so the flag is set here too; otherwise
  // OnDestroy could take the box for one lost with its scene.
  closing_ = true;
  RemoveFromMessageBoxes();
  CancelAutoClicks();
}

void UIMessageBox::UpdateDialogHeight() { PATCHABLE_VOID(UpdateDialogHeight); }

void UIMessageBox::CancelAutoClicks() {
  PATCHABLE_VOID(CancelAutoClicks);
  if (!_currentData) return;
  for (const std::shared_ptr<ButtonData>& button : _currentData->Buttons) {
    // Changes the ButtonData shared with the record, so every holder of the record sees the date
    // cleared.
    if (button && button->AutoClickDate()) button->SetAutoClickDate(std::nullopt);
  }
}

void UIMessageBox::RemoveFromMessageBoxes() {
  PATCHABLE_VOID(RemoveFromMessageBoxes);
  _msgBoxes.Remove(this);
}

}  // namespace qemo
