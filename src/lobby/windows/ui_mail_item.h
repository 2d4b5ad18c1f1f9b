// One mail's row of the mailbox ("MailsWindow"): title, sender, the time left before the
// mail expires, the marks for waiting attachments and for an unread mail, and the read or
// new-mail icon. A tap opens the mail in "ReadMailWindow" and marks an unread one read.
// Rows are recycled: the list rebinds a row to another mail as it scrolls.
#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "store/observer.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class Store;

class UIMailItem : public ScrollListChild {
 public:
  static constexpr const char* READ_MAIL_WINDOW = "ReadMailWindow";
  static constexpr const char* SENDER_PREFIX = "发件人：";
  static constexpr const char* DAYS_LEFT_FORMAT = "保存时间：剩余{0}天";
  static constexpr const char* HOURS_LEFT_FORMAT = "保存时间：剩余{0}小时";
  static constexpr const char* MINUTES_LEFT_FORMAT = "保存时间：剩余{0}分钟";
  static constexpr const char* READ_ICON = "Mail_Read";
  static constexpr const char* NEW_MAIL_ICON = "Mail_NewMail";
  // The message the row sends its window after a read.
  static constexpr const char* READ_MAIL_MESSAGE = "ReadMail";

  ~UIMailItem() override;
  static void Bind(engine::ClassBinder<UIMailItem>& c);

  // Keeps the mail and its window, then fills the row.
  void SetData(ScrollListParent* parent, JsonObjectPtr mail) override;
  void OnUpdateItem(int32_t index) override;
  void OnClick();
  void OnRead(Store* sender, ObserverCallbackEventArgs& e);
  void OnGet(Store* sender, ObserverCallbackEventArgs& e);

  // The deadline text for a mail expiring at expiry (none: unreadable, as expired) seen at
  // now: whole days from one day on, else hours, else minutes, all truncated; 0 minutes
  // once expired.
  static std::string DeadlineText(const std::optional<DateTime>& expiry, const DateTime& now);

  // Set in the template.
  engine::Handle<engine::Sprite> Icon;
  engine::Handle<engine::GameObject> GetObject;
  engine::Handle<engine::GameObject> CheckObject;
  engine::Handle<engine::Label> Title;
  engine::Handle<engine::Label> Sender;
  engine::Handle<engine::Label> SendTime;
  engine::Handle<engine::Label> DeadLine;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The claim mark, the unread mark and the icon from the mail.
  void SetMarks();
};

}  // namespace qemo
