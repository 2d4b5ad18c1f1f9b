// The mailbox ("MailsWindow", opened without data): the player's mails on a recycled list
// (the rows that fit plus two), the next page asked for when a drag ends with the bottom
// of the list in view, the list rebuilt after every deletion, a button that claims every
// mail's attachments, and a receive-record panel switched in by a toggle (nothing fills
// it). It talks to the mail service only, through the root store.
//
// Page requests carry the window object's instance id plus the number of page requests
// made so far: only the latest page joins the rows' data (with no new row). The refill
// after a deletion carries the negated instance id.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/toggle.h"
#include "lobby/windows/ui_mail_item.h"
#include "lobby/windows/ui_receive_record_item.h"
#include "store/observer.h"
#include "ui/binding/list/scroll_list_parent.h"
#include "ui/binding/list/ui_scroll_list.h"

namespace qemo {

class Store;

class UIMailsWindow : public ScrollListParent {
 public:
  ~UIMailsWindow() override;
  static void Bind(engine::ClassBinder<UIMailsWindow>& c);

  // The first page, a JSON array (the initiation's answer).
  void OnInitiated(Store* sender, ObserverCallbackEventArgs& e);
  void GotMails(Store* sender, ObserverCallbackEventArgs& e);
  void DeletedMails(Store* sender, ObserverCallbackEventArgs& e);
  // The claim-all button.
  void GetAllGifts();
  // The panel toggles: only MailToggle counts (the toggle whose change is running).
  void SelectPanel();
  void SelectPanel(engine::Toggle* toggle);
  // The rows' message after a read; nothing to do.
  void ReadMail();
  void OnDragFinished();
  void ToGetMails();

  UIMailItem* CreateMail(const JsonObjectPtr& mail);
  UIReceiveRecordItem* CreateRecord(const JsonObjectPtr& data);
  // Every row destroyed and the list emptied.
  void Clear();
  void RebuildList();

  int32_t CreatCount() const { return _creatCount; }
  int32_t Count() const { return _count; }
  std::vector<UIMailItem*> MailRows() const;

  // Set in the template.
  engine::Handle<engine::GameObject> Mails;
  engine::Handle<engine::GameObject> Records;
  engine::Handle<engine::Toggle> MailToggle;
  engine::Handle<engine::ScrollView> MailScrollView;
  engine::Handle<UIMailItem> MailTemplate;
  engine::Handle<engine::ScrollView> RecordScrollView;
  engine::Handle<UIScrollList> RecordsContainer;
  engine::Handle<UIReceiveRecordItem> RecordTemplate;
  // 0: the empty-mailbox notice; 1: the empty-records notice.
  std::vector<engine::ReferenceEntry<engine::GameObject>> Tips;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // The JSON objects of the array, in order.
  static std::vector<JsonObjectPtr> ObjectsOf(const JsonArrayPtr& array);
  // Datas with the mails added at the end.
  void AppendDatas(const JsonArrayPtr& mails);
  // Rows for the first mails of Datas, up to _creatCount, laid out from the start.
  void CreateRows();
  int32_t PageIdentity() const;

  std::vector<engine::Handle<UIMailItem>> _mails;
  std::vector<engine::Handle<UIReceiveRecordItem>> _records;
  int32_t _creatCount = 0;
  int32_t _count = 0;
};

}  // namespace qemo
