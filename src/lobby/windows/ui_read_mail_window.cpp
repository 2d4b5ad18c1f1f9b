/*
 * Shows one mail and sends its claim or delete to the mail service through the Store.
 * SetWindowData keeps the mail in _data, fills the labels and rebuilds the cells. OnClickButton
 * picks the action, and OnGetItems, heard while the window is enabled, picks out the answer to its
 * own claim by _identity. The button text, the marks and the action all follow
 * MailController::AttachmentsWaiting for the same mail object, so the window holds no claimed flag
 * of its own.
 */
#include "lobby/windows/ui_read_mail_window.h"

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/panel.h"
#include "lobby/services/mail_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIReadMailWindow

namespace qemo {

UIReadMailWindow::~UIReadMailWindow() = default;

void UIReadMailWindow::Bind(engine::ClassBinder<UIReadMailWindow>& c) {
  c.Field("Title", &UIReadMailWindow::Title)
      .Field("Content", &UIReadMailWindow::Content)
      .Field("ScrollView", &UIReadMailWindow::ScrollView)
      .Field("Items", &UIReadMailWindow::Items)
      .Field("ItemsContainer", &UIReadMailWindow::ItemsContainer)
      .Field("Template", &UIReadMailWindow::Template)
      .Field("ButtonText", &UIReadMailWindow::ButtonText)
      .Method("SetWindowData", &UIReadMailWindow::SetWindowData)
      .Method("OnClickButton", &UIReadMailWindow::OnClickButton);
}

void UIReadMailWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The handler captures this as a bare pointer, so the registration must end with OnDisable.
  Store::Root()->Register(
      this, MailController::GOT_ATTACHMENTS, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetItems(sender, e); },
      0);
}

void UIReadMailWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIReadMailWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  _data = json ? json->Object() : nullptr;
  // Data that is no object leaves _data null and the earlier texts and cells in place;
  // OnClickButton then does nothing.
  if (!_data) {
    engine::Log::Warning("UIReadMailWindow: the window data is no mail object");
    return;
  }
  // Hidden first and shown again only once the mail proves to have attachments.
  if (engine::GameObject* items = Items.Get()) items->SetActive(false);
  if (engine::Label* title = Title.Get()) title->SetText(JsonUtil::Get<std::string>(_data, "title"));
  if (engine::Label* content = Content.Get()) {
    content->SetText(JsonUtil::Get<std::string>(_data, "content"));
    // The body can be dragged only when it overflows its view.
    const engine::ScrollView* view = ScrollView.Get();
    const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
    // The comparison is strict: a body 600 high in a region of 400 can be dragged, one of exactly
    // 400 cannot. Without a panel to measure against, the collider is switched off.
    if (auto* collider = content->gameObject()->GetComponent<engine::BoxCollider>()) {
      collider->SetEnabled(panel && static_cast<float>(content->Height()) > panel->ClipRegion().w);
    }
  }
  // This comes after the new text is set, so the view is reset for this mail's body and not for
  // the previous one.
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
  SetButtonText();

  // Shown anew, the window shows this mail's cells alone.
  for (const auto& handle : _itemList) {
    if (UIMailGift* cell = handle.Get()) {
      // Hiding the cell first takes it out of view without relying on when Destroy takes effect.
      cell->gameObject()->SetActive(false);
      gameObject()->runtime().Destroy(cell->gameObject());
    }
  }
  _itemList.clear();
  const JsonArrayPtr attachments = JsonUtil::GetArray(_data, "attachments");
  if (!attachments || attachments->empty()) return;
  if (engine::GameObject* items = Items.Get()) items->SetActive(true);
  // Worked out once for the whole mail: the marks of all its cells agree, as attachments are not
  // claimed one by one here.
  const bool claimed = !MailController::AttachmentsWaiting(_data);
  for (size_t i = 0; i < attachments->size(); ++i) {
    const JsonObjectPtr attachment = (*attachments)[i].Object();
    if (!attachment) {
      engine::Log::Warning("UIReadMailWindow: attachments[" + std::to_string(i) + "] is no object; left out");
      continue;
    }
    UIMailGift* cell = CreateItems(attachment);
    if (engine::GameObject* mark = cell ? cell->HasGot.Get() : nullptr) mark->SetActive(claimed);
  }
  // The grid is laid out once, after the last cell has been added.
  if (engine::Grid* grid = ItemsContainer.Get()) grid->Reposition();
}

// Makes one cell under the grid, fills it and lists it for the next clean-up. Returns null, with
// nothing listed, when there is no grid or no copy could be made.
UIMailGift* UIReadMailWindow::CreateItems(const JsonObjectPtr& attachment) {
  PATCHABLE(CreateItems, attachment);
  engine::Grid* grid = ItemsContainer.Get();
  UIMailGift* cell = grid ? GameHelper::CreateChild(grid->gameObject(), Template.Get()) : nullptr;
  if (!cell) return nullptr;
  cell->SetData(attachment);
  _itemList.emplace_back(cell);
  return cell;
}

void UIReadMailWindow::SetButtonText() {
  PATCHABLE_VOID(SetButtonText);
  if (engine::Label* text = ButtonText.Get()) {
    text->SetText(MailController::AttachmentsWaiting(_data) ? CLAIM_TEXT : DELETE_TEXT);
  }
}

void UIReadMailWindow::OnClickButton() {
  PATCHABLE_VOID(OnClickButton);
  if (!_data) return;
  // Both actions take an array of mails, so the single mail is wrapped in one.
  const JsonValue mails(MakeArray({JsonValue(_data)}));
  if (MailController::AttachmentsWaiting(_data)) {
    // Stored before the action goes out, so that even an answer raised during Do finds its
    // identity. The delete below keeps none, as nothing here waits for its answer.
    _identity = DataUtil::GenerateIdentity();
    Store::Root()->Do(MailController::GET_ATTACHMENTS, MakeObject({{"identity", _identity}, {"mails", mails}}));
    return;
  }
  Store::Root()->Do(MailController::DELETE, MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"mails", mails}}));
  if (UIWindow* window = gameObject()->GetComponent<UIWindow>()) window->HideWindow();
}

void UIReadMailWindow::OnGetItems(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetItems, sender, e.Context);
  // An identity of 0 means this window has claimed nothing yet; answers to claims made elsewhere
  // fail the comparison.
  if (_identity == 0 || !JsonUtil::IsIdentity(e.Context.Object(), _identity)) return;
  // An answer that did not name this mail leaves it waiting: the marks follow the mail.
  if (MailController::AttachmentsWaiting(_data)) return;
  for (UIMailGift* cell : Cells()) {
    if (engine::GameObject* mark = cell->HasGot.Get()) mark->SetActive(true);
  }
  SetButtonText();
}

std::vector<UIMailGift*> UIReadMailWindow::Cells() const {
  PATCHABLE(Cells);
  std::vector<UIMailGift*> cells;
  for (const auto& handle : _itemList) {
    if (UIMailGift* cell = handle.Get()) cells.push_back(cell);
  }
  return cells;
}

}  // namespace qemo
