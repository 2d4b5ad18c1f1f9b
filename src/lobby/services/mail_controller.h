// The mail service: fetches the player's mailbox from the lobby server page by page into
// the root path "mails" (absent until the first page), marks mails read, deletes them and
// claims their attachments. The mail windows never call the server: they invoke the API
// keys below on the root and hear the result events.
//
// The list changes in place, announcing nothing, when a page is appended, mails are
// removed or attachments claimed: the result events are the only notice. The read marks
// are the one change written through a store path ("mails[{0}].state"). A page appended
// after the stored list skips every mail whose "_id" is already stored (two page requests
// sent before either answer ask for the same page); its event holds the stored object in
// that mail's place, so reads and deletions of what a window shows still match the list.
//
// Every answer, whatever its code, ends with its "cmds" run, after the service's own
// handling; only code 200 changes the list and raises the result event. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class MailController : public SingletonStore<MailController> {
 public:
  // The list fetched so far, in server order, first page first.
  static constexpr const char* MAILS_PATH = "mails";
  static constexpr const char* MAIL_STATE_PATH = "mails[{0}].state";
  // The initiation windows use for the first page (answered with the page as an array).
  static constexpr const char* MAIL_INITIATION = "mail";

  // API keys, on the root. Contexts: {"identity"}, "mail.get" also "lastMail"? (a mail
  // object: the page after it), "mail.read" and "mail.delete" {"identity", "mails": [the
  // stored mail objects]}, "mail.getAttachments" {"identity", "mails"?} (none: claim all).
  static constexpr const char* GET_NEXT = "mail.getNext";
  static constexpr const char* GET = "mail.get";
  static constexpr const char* READ = "mail.read";
  static constexpr const char* DELETE = "mail.delete";
  static constexpr const char* DELETE_ALL = "mail.deleteAll";
  static constexpr const char* GET_ATTACHMENTS = "mail.getAttachments";
  // Events. "mail.got" and "mail.gotAttachments" carry a new {"identity", "mails"} (the
  // page; the claimed mails, in list order); the other three the caller's own context.
  static constexpr const char* GOT = "mail.got";
  static constexpr const char* READ_DONE = "mail.readDone";
  static constexpr const char* DELETED = "mail.deleted";
  static constexpr const char* DELETED_ALL = "mail.deletedAll";
  static constexpr const char* GOT_ATTACHMENTS = "mail.gotAttachments";

  static constexpr const char* GET_LIST_ROUTE = "lobby.mail.getList";
  static constexpr const char* READ_ROUTE = "lobby.mail.read";
  static constexpr const char* DELETE_ROUTE = "lobby.mail.delete";
  static constexpr const char* DELETE_ALL_ROUTE = "lobby.mail.deleteAll";
  static constexpr const char* GET_ATTACHMENTS_ROUTE = "lobby.mail.getAttachments";

  ~MailController() override;

  // The live array at "mails"; null before the first page.
  JsonArrayPtr Mails() const;
  void SetMails(const JsonArrayPtr& mails);

  // A mail's int member ("state", "attachmentsState"): 0 when missing or no number, and,
  // with a warning, when beyond the int range.
  static int32_t MailInt(const JsonObjectPtr& mail, std::string_view key);
  // "attachmentsState" is 1: attachments wait to be claimed.
  static bool AttachmentsWaiting(const JsonObjectPtr& mail);

  // The page of a list answer: its own "mails" array (a new empty one when missing), each
  // mail's "disableTime" (0 when missing or no number) replaced by "expireDate", its
  // decimal text. An entry that is no object is left out, and a "mails" that is no array
  // read as none, with a warning naming the member.
  static JsonArrayPtr ProcessMails(const JsonObjectPtr& answer);

  void OnMailInitiating(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetNextMails(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetMails(Store* sender, ObserverCallbackEventArgs& e);
  void OnReadMails(Store* sender, ObserverCallbackEventArgs& e);
  void OnDeleteMails(Store* sender, ObserverCallbackEventArgs& e);
  void OnDeleteAllMails(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetAttachments(Store* sender, ObserverCallbackEventArgs& e);

 private:
  friend class SingletonStore<MailController>;
  MailController();

  // The page appended to the stored list (mails already stored kept out, their stored
  // objects put in the page), or made the list.
  void StorePage(const JsonArrayPtr& page, bool append);
  void MarkRead(const JsonObjectPtr& context);
  void RemoveMails(const JsonObjectPtr& context);
  // The stored mails whose "_id" the answer's "mailIds" name, marked read and claimed.
  JsonArrayPtr ClaimMails(const JsonObjectPtr& answer);
  // {"mailIds": the "_id" of each mail object in context["mails"]}.
  static JsonObjectPtr MailIdsMessage(const JsonObjectPtr& context);
  static void RunCommands(const JsonObjectPtr& answer);
};

}  // namespace qemo
