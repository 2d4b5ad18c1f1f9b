/*
 * Shows one mail in a list row and reacts to taps on it. SetData stores the mail through the base
 * class and fills the labels; SetMarks then derives the marks and icon from the stored mail, and
 * runs again when the store reports a read. A tap opens the mail and may send a read request, but
 * does not redraw the row itself: that waits for the store's notification. Store handlers live
 * from OnEnable to OnDisable.
 */
#include "lobby/windows/ui_mail_item.h"

#include <cstdint>

#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "lobby/services/mail_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIMailItem

namespace qemo {

UIMailItem::~UIMailItem() = default;

void UIMailItem::Bind(engine::ClassBinder<UIMailItem>& c) {
  c.Field("Icon", &UIMailItem::Icon)
      .Field("GetObject", &UIMailItem::GetObject)
      .Field("CheckObject", &UIMailItem::CheckObject)
      .Field("Title", &UIMailItem::Title)
      .Field("Sender", &UIMailItem::Sender)
      .Field("SendTime", &UIMailItem::SendTime)
      .Field("DeadLine", &UIMailItem::DeadLine)
      .Method("OnClick", &UIMailItem::OnClick);
}

void UIMailItem::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Register(this, MailController::READ_DONE, [this](Store* sender, ObserverCallbackEventArgs& e) { OnRead(sender, e); }, 0);
  root->Register(
      this, MailController::GOT_ATTACHMENTS, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGet(sender, e); }, 0);
}

void UIMailItem::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIMailItem::SetData(ScrollListParent* parent, JsonObjectPtr mail) {
  PATCHABLE_VOID(SetData, parent, mail);
  // Must come first: SetMarks at the end takes the mail from Data(), not from the parameter, and
  // would otherwise show the marks of the row's previous mail.
  ScrollListChild::SetData(parent, mail);
  if (engine::Label* title = Title.Get()) title->SetText(JsonUtil::Get<std::string>(mail, "title"));
  if (engine::Label* sender = Sender.Get()) sender->SetText(SENDER_PREFIX + JsonUtil::Get<std::string>(mail, "sender"));
  if (engine::Label* deadLine = DeadLine.Get()) {
    // The time left is worked out when the row is filled and does not count down while the row
    // stays on screen.
    const std::optional<DateTime> expiry =
        DataUtil::ParseDateTime(JsonUtil::Get<std::optional<std::string>>(mail, "expireDate"));
    deadLine->SetText(DeadlineText(expiry, gameObject()->runtime().Now()));
  }
  SetMarks();
}

void UIMailItem::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  ScrollListChild::OnUpdateItem(index);
}

// Works on tick differences, largest unit first: 36 hours left gives 1 day, 90 minutes gives 1
// hour, 59 seconds gives 0 minutes. An unreadable expiry becomes -1 and so takes the expired
// branch.
std::string UIMailItem::DeadlineText(const std::optional<DateTime>& expiry, const DateTime& now) {
  PATCHABLE_STATIC(DeadlineText, expiry, now);
  const int64_t left = expiry ? expiry->ticks - now.ticks : -1;
  constexpr int64_t TICKS_PER_HOUR = DateTime::kTicksPerSecond * 3600;
  constexpr int64_t TICKS_PER_MINUTE = DateTime::kTicksPerSecond * 60;
  // Whole units, truncated: integer division of a non-negative span.
  if (left >= DateTime::kTicksPerDay) {
    return CompositeFormat::Format(DAYS_LEFT_FORMAT, {JsonValue(left / DateTime::kTicksPerDay)});
  }
  // Without this test a mail that expired 90 minutes ago would fall through to the last line and
  // show -90 minutes.
  if (left < 0) return CompositeFormat::Format(MINUTES_LEFT_FORMAT, {JsonValue(0)});
  if (left >= TICKS_PER_HOUR) return CompositeFormat::Format(HOURS_LEFT_FORMAT, {JsonValue(left / TICKS_PER_HOUR)});
  return CompositeFormat::Format(MINUTES_LEFT_FORMAT, {JsonValue(left / TICKS_PER_MINUTE)});
}

// Waiting attachments take precedence over the unread mark: an unread mail with attachments shows
// the claim mark and the new-mail icon, and the unread mark only once nothing waits. A read mail
// with attachments still shows the claim mark, with the read icon.
void UIMailItem::SetMarks() {
  PATCHABLE_VOID(SetMarks);
  const JsonObjectPtr mail = Data();
  const bool waiting = MailController::AttachmentsWaiting(mail);
  const bool read = MailController::MailInt(mail, "state") == 1;
  if (engine::GameObject* get = GetObject.Get()) get->SetActive(waiting);
  if (engine::GameObject* check = CheckObject.Get()) check->SetActive(!waiting && !read);
  if (engine::Sprite* icon = Icon.Get()) icon->SetSpriteName(read ? READ_ICON : NEW_MAIL_ICON);
}

void UIMailItem::OnClick() {
  PATCHABLE_VOID(OnClick);
  const JsonObjectPtr mail = Data();
  if (!mail) return;
  UIWindowController::CreateWindow(READ_MAIL_WINDOW, UIWindowState::Show, UIWindowController::DataOf(mail));
  // The window opens whatever the state; the read request goes out for state 0 alone, so reopening
  // a read mail sends nothing.
  if (MailController::MailInt(mail, "state") != 0) return;
  JsonObjectPtr context = JsonUtil::CreateIdentity();
  // The request carries a list of mails, so the single one is wrapped in an array.
  context->Set("mails", JsonValue(MakeArray({JsonValue(mail)})));
  Store::Root()->Do(MailController::READ, context);
}

// Does not look at which mail was read: an enabled row refreshes from its own mail on any read
// notification, and passes the message to its window if it has one.
void UIMailItem::OnRead(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnRead, sender, e.Context);
  SetMarks();
  if (ScrollListParent* window = Target()) engine::SendMessage(window->gameObject(), READ_MAIL_MESSAGE, {}, false);
}

// Refreshes the claim mark alone, again from the row's own mail and not from the event.
void UIMailItem::OnGet(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGet, sender, e.Context);
  if (engine::GameObject* get = GetObject.Get()) get->SetActive(MailController::AttachmentsWaiting(Data()));
}

}  // namespace qemo
