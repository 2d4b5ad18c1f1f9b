/*
 * Answers mailbox calls made on the store by asking the server, then brings the stored list in
 * line with the reply. A request's callback, on success, changes the list or its mails first and
 * raises the result event second, so listeners find the new state in place; commands from the
 * server run last. Mails are matched in two ways: by object identity when a caller hands them in,
 * and by a text "_id" when the server names them. Code that copies mail objects therefore breaks
 * the link between what a window holds and what is stored.
 */
#include "lobby/services/mail_controller.h"

#include <optional>
#include <string>

#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS MailController

namespace qemo {

namespace {

// The mail's "_id" when it is text; an id of another kind matches nothing.
std::optional<std::string> IdOf(const JsonObjectPtr& mail) {
  return JsonUtil::Get<std::optional<std::string>>(mail, "_id");
}

}  // namespace

MailController::MailController() {
  PATCHABLE_VOID(MailController);
  Initiating(this, MAIL_INITIATION, [this](Store* sender, ObserverCallbackEventArgs& e) { OnMailInitiating(sender, e); });
  Store* root = Root();
  root->Register(this, GET_NEXT, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetNextMails(sender, e); }, 0);
  root->Register(this, GET, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetMails(sender, e); }, 0);
  root->Register(this, READ, [this](Store* sender, ObserverCallbackEventArgs& e) { OnReadMails(sender, e); }, 0);
  root->Register(this, DELETE, [this](Store* sender, ObserverCallbackEventArgs& e) { OnDeleteMails(sender, e); }, 0);
  root->Register(
      this, DELETE_ALL, [this](Store* sender, ObserverCallbackEventArgs& e) { OnDeleteAllMails(sender, e); }, 0);
  root->Register(
      this, GET_ATTACHMENTS, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetAttachments(sender, e); }, 0);
}

MailController::~MailController() { Root()->Unregister(this); }

JsonArrayPtr MailController::Mails() const {
  PATCHABLE(Mails);
  return GetArray(MAILS_PATH);
}

void MailController::SetMails(const JsonArrayPtr& mails) {
  PATCHABLE_VOID(SetMails, mails);
  Set(MAILS_PATH, JsonValue(mails));
}

int32_t MailController::MailInt(const JsonObjectPtr& mail, std::string_view key) {
  PATCHABLE_STATIC(MailInt, mail, key);
  try {
    // A value such as 3000000000 lies above the int32 limit of 2147483647 and makes the read
    // throw; the catch turns it into 0, so one bad field does not stop the caller.
    return JsonUtil::Get<int32_t>(mail, key);
  } catch (const JsonOverflowError&) {
    engine::Log::Warning("mail " + JsonUtil::Get<std::string>(mail, "_id") + ": \"" + std::string(key) +
                         "\" is beyond the int range; read as 0");
    return 0;
  }
}

bool MailController::AttachmentsWaiting(const JsonObjectPtr& mail) {
  PATCHABLE_STATIC(AttachmentsWaiting, mail);
  // Exactly 1 counts. A missing, non-numeric or overflowing member comes back from MailInt as 0
  // and so means nothing is waiting.
  return MailInt(mail, "attachmentsState") == 1;
}

// Changes the answer's own mail objects and has to run before StorePage swaps stored ones into the
// page. Those have already lost their "disableTime", so a second pass would overwrite their
// "expireDate" with the text of 0.
JsonArrayPtr MailController::ProcessMails(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(ProcessMails, answer);
  const JsonValue given = JsonUtil::Get<JsonValue>(answer, "mails");
  JsonArrayPtr page = given.Array();
  if (!page) {
    // A missing member gives an empty page silently; a value of the wrong kind is logged as well.
    if (!given.IsNull()) engine::Log::Warning(std::string(GET_LIST_ROUTE) + ": \"mails\" is no array; the page is empty");
    return MakeArray();
  }
  JsonArray kept;
  for (size_t i = 0; i < page->size(); ++i) {
    const JsonObjectPtr mail = (*page)[i].Object();
    // The index logged is the position in the server's array, even after earlier entries were
    // dropped: for [mail, 5, mail] the warning names mails[1] and two mails remain.
    if (!mail) {
      engine::Log::Warning(std::string(GET_LIST_ROUTE) + ": mails[" + std::to_string(i) + "] is no object; left out");
      continue;
    }
    const JsonValue disableTime = JsonUtil::Get<JsonValue>(mail, "disableTime");
    if (!disableTime.IsNull() && !disableTime.IsNumber()) {
      engine::Log::Warning(std::string(GET_LIST_ROUTE) + ": mails[" + std::to_string(i) +
                           "].disableTime is no number; read as 0");
    }
    // Reading also takes "disableTime" out of the mail, so the check of its kind above has to come
    // first.
    const double expiry = JsonUtil::Extract<double>(mail, "disableTime");
    mail->Set("expireDate", JsonValue(DataUtil::ToText(JsonValue(expiry))));
    kept.push_back(JsonValue(mail));
  }
  // The answer's own array stays the page: windows hold its mails.
  if (kept.size() != page->size()) *page = std::move(kept);
  return page;
}

// Passing no context makes OnGetMails send no "lastMailId" and replace the list instead of
// appending to it.
void MailController::OnMailInitiating(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnMailInitiating, sender, e.Context);
  // Every initiation asks for the first page anew; its answer replaces the list.
  Request(GET, nullptr, GOT, [](Store*, ObserverCallbackEventArgs& got) {
    Initiated(MAIL_INITIATION, JsonValue(JsonUtil::GetArray(got.Context.Object(), "mails")));
  });
}

void MailController::OnGetNextMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetNextMails, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) context = MakeObject();
  // Without a stored list the context keeps whatever "lastMail" the caller gave. An empty list
  // sets it to null, which OnGetMails treats as a call for the first page.
  if (const JsonArrayPtr mails = Mails()) {
    context->Set("lastMail", mails->empty() ? JsonValue() : mails->back());
  }
  Root()->Do(GET, context);
}

void MailController::OnGetMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetMails, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const JsonObjectPtr lastMail = JsonUtil::GetObject(context, "lastMail");
  JsonObjectPtr message = MakeObject();
  if (lastMail) message->Set("lastMailId", JsonUtil::Get<JsonValue>(lastMail, "_id"));
  // Whether to append is settled when the request goes out, from the presence of "lastMail", and
  // not from the list's state when the answer arrives.
  NetworkController::Instance()->Request(
      GET_LIST_ROUTE, message,
      [this, identity, append = lastMail != nullptr](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          const JsonArrayPtr page = ProcessMails(answer);
          // Has to come before the event, since it may put stored objects into the page. Otherwise
          // windows would receive objects that MarkRead and RemoveMails cannot find in the list by
          // identity.
          StorePage(page, append);
          Do(GOT, MakeObject({{"identity", identity}, {"mails", JsonValue(page)}}));
        }
        RunCommands(answer);
      },
      true, true, true);
}

// With a and b stored, an appended page of b and c leaves a, b, c in the list, while the page now
// refers to the stored b. The stored object wins, so fields that differ in the fresh b are
// dropped.
void MailController::StorePage(const JsonArrayPtr& page, bool append) {
  PATCHABLE_VOID(StorePage, page, append);
  const JsonArrayPtr mails = Mails();
  if (!append || !mails) {
    SetMails(page);
    return;
  }
  for (JsonValue& entry : *page) {
    const std::optional<std::string> id = IdOf(entry.Object());
    JsonObjectPtr stored;
    for (const JsonValue& kept : *mails) {
      // The test on id matters: two mails without a text "_id" would otherwise compare equal, and
      // the second would be taken for a duplicate.
      if (id && IdOf(kept.Object()) == id) {
        stored = kept.Object();
        break;
      }
    }
    if (stored) {
      entry = JsonValue(stored);
    } else {
      // Because the search covers mails added in this same loop, an "_id" repeated within an
      // appended page is stored once.
      mails->push_back(entry);
    }
  }
}

void MailController::OnReadMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnReadMails, sender, e.Context);
  // Copied because the callback runs when the answer comes, by which time e may be gone; the copy
  // then serves as the event's context.
  const Context context = e.Context;
  NetworkController::Instance()->Request(
      READ_ROUTE, MailIdsMessage(context.Object()),
      [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          MarkRead(context.Object());
          Do(READ_DONE, context);
        }
        RunCommands(answer);
      },
      true, true, true);
}

void MailController::MarkRead(const JsonObjectPtr& context) {
  PATCHABLE_VOID(MarkRead, context);
  const JsonArrayPtr given = JsonUtil::GetArray(context, "mails");
  if (!given) return;
  for (const JsonValue& entry : *given) {
    const JsonObjectPtr mail = entry.Object();
    if (!mail) continue;
    // Fetched and searched again for each mail, so the index fits the list as it stands at that
    // write, not as it was before an earlier one.
    const JsonArrayPtr mails = Mails();
    std::optional<size_t> index;
    for (size_t i = 0; mails && i < mails->size(); ++i) {
      if ((*mails)[i].Object() == mail) {
        index = i;
        break;
      }
    }
    if (index) {
      // For the third mail the index is 2 and the path becomes "mails[2].state".
      Set(CompositeFormat::Format(MAIL_STATE_PATH, {JsonValue(static_cast<int32_t>(*index))}), JsonValue(1));
    } else {
      // A mail that has left the list, for instance through a deletion answered in the meantime,
      // has no path. Its object is marked directly, so whoever still holds it sees the state.
      mail->Set("state", JsonValue(1));
    }
  }
}

void MailController::OnDeleteMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnDeleteMails, sender, e.Context);
  const Context context = e.Context;
  NetworkController::Instance()->Request(
      DELETE_ROUTE, MailIdsMessage(context.Object()),
      [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          RemoveMails(context.Object());
          Do(DELETED, context);
        }
        RunCommands(answer);
      },
      true, true, true);
}

void MailController::RemoveMails(const JsonObjectPtr& context) {
  PATCHABLE_VOID(RemoveMails, context);
  const JsonArrayPtr given = JsonUtil::GetArray(context, "mails");
  const JsonArrayPtr mails = Mails();
  if (!given || !mails) return;
  // Erases within the live array and keeps the order of the rest. A mail goes when it is the very
  // object the caller passed; a different object with an equal "_id" removes nothing.
  std::erase_if(*mails, [&given](const JsonValue& kept) {
    const JsonObjectPtr mail = kept.Object();
    // Without this, a stored entry that is no object would match a given entry that is none, since
    // both yield a null pointer.
    if (!mail) return false;
    for (const JsonValue& entry : *given) {
      if (entry.Object() == mail) return true;
    }
    return false;
  });
}

void MailController::OnDeleteAllMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnDeleteAllMails, sender, e.Context);
  const Context context = e.Context;
  NetworkController::Instance()->Request(
      DELETE_ALL_ROUTE,
      [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          // An empty array instead of null: a following GET_NEXT then finds a list with no last
          // mail and asks for the first page.
          SetMails(MakeArray());
          Do(DELETED_ALL, context);
        }
        RunCommands(answer);
      },
      true, true, true);
}

void MailController::OnGetAttachments(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetAttachments, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  // An empty "mails" array still sends an empty "mailIds"; without the array the message has no
  // such member, which is the request to claim everything.
  const JsonObjectPtr message = JsonUtil::GetArray(context, "mails") ? MailIdsMessage(context) : MakeObject();
  NetworkController::Instance()->Request(
      GET_ATTACHMENTS_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          Do(GOT_ATTACHMENTS, MakeObject({{"identity", identity}, {"mails", JsonValue(ClaimMails(answer))}}));
        }
        RunCommands(answer);
      },
      true, true, true);
}

JsonArrayPtr MailController::ClaimMails(const JsonObjectPtr& answer) {
  PATCHABLE(ClaimMails, answer);
  JsonArrayPtr claimed = MakeArray();
  const JsonArrayPtr ids = JsonUtil::GetArray(answer, "mailIds");
  const JsonArrayPtr mails = Mails();
  if (!ids || !mails) return claimed;
  // Walking the stored list instead of the ids gives the result in list order and passes over ids
  // of mails that are not stored.
  for (const JsonValue& kept : *mails) {
    const JsonObjectPtr mail = kept.Object();
    const std::optional<std::string> id = IdOf(mail);
    if (!id) continue;
    for (const JsonValue& claimedId : *ids) {
      if (claimedId.String() && *claimedId.String() == *id) {
        mail->Set("state", JsonValue(1));
        // From here on AttachmentsWaiting is false for this mail.
        mail->Set("attachmentsState", JsonValue(0));
        claimed->push_back(kept);
        // Stopping at the first match keeps an id named twice from adding the mail twice.
        break;
      }
    }
  }
  return claimed;
}

JsonObjectPtr MailController::MailIdsMessage(const JsonObjectPtr& context) {
  PATCHABLE_STATIC(MailIdsMessage, context);
  JsonArrayPtr ids = MakeArray();
  if (const JsonArrayPtr mails = JsonUtil::GetArray(context, "mails")) {
    for (const JsonValue& entry : *mails) {
      // Entries that are no objects are skipped, so the message can hold fewer ids than the
      // context holds entries.
      if (const JsonObjectPtr mail = entry.Object()) ids->push_back(JsonUtil::Get<JsonValue>(mail, "_id"));
    }
  }
  return MakeObject({{"mailIds", JsonValue(ids)}});
}

void MailController::RunCommands(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC_VOID(RunCommands, answer);
  CommandController::Instance()->ProcessMessage(answer, "cmds");
}

}  // namespace qemo
