/*
 * Runs a paged mailbox in which a few row objects serve a longer list of data. OnInitiated stores
 * the first page, works out how many rows are needed and creates them; a finished drag may request
 * another page, whose answer extends the data without adding rows. A deletion clears the rows and
 * either rebuilds from the store's mails or first asks for more. Answers are matched to requests
 * by identity numbers, so _count and the instance id must not change meaning between sending and
 * receiving. Rows are tracked as handles in _mails, which Clear empties.
 */
#include "lobby/windows/ui_mails_window.h"

#include <algorithm>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/panel.h"
#include "lobby/services/mail_controller.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIMailsWindow

namespace qemo {

UIMailsWindow::~UIMailsWindow() = default;

void UIMailsWindow::Bind(engine::ClassBinder<UIMailsWindow>& c) {
  // SelectPanel is overloaded, so the cast picks the version without parameters. ReadMail is
  // registered under the constant the rows send, which keeps both ends on one name.
  c.Field("Mails", &UIMailsWindow::Mails)
      .Field("Records", &UIMailsWindow::Records)
      .Field("MailToggle", &UIMailsWindow::MailToggle)
      .Field("MailScrollView", &UIMailsWindow::MailScrollView)
      .Field("MailTemplate", &UIMailsWindow::MailTemplate)
      .Field("RecordScrollView", &UIMailsWindow::RecordScrollView)
      .Field("RecordsContainer", &UIMailsWindow::RecordsContainer)
      .Field("RecordTemplate", &UIMailsWindow::RecordTemplate)
      .Field("Tips", &UIMailsWindow::Tips)
      .Method("GetAllGifts", &UIMailsWindow::GetAllGifts)
      .Method("SelectPanel", static_cast<void (UIMailsWindow::*)()>(&UIMailsWindow::SelectPanel))
      .Method(UIMailItem::READ_MAIL_MESSAGE, &UIMailsWindow::ReadMail);
}

void UIMailsWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::ScrollView* view = MailScrollView.Get()) view->AddDragFinishedListener(this, [this] { OnDragFinished(); });
  // The templates serve as the source for CreateChild and must not appear as rows themselves.
  if (UIMailItem* row = MailTemplate.Get()) row->gameObject()->SetActive(false);
  if (UIReceiveRecordItem* row = RecordTemplate.Get()) row->gameObject()->SetActive(false);
  Store::Initiate(this, MailController::MAIL_INITIATION,
                  [this](Store* sender, ObserverCallbackEventArgs& e) { OnInitiated(sender, e); });
  Store* root = Store::Root();
  root->Register(this, MailController::GOT, [this](Store* sender, ObserverCallbackEventArgs& e) { GotMails(sender, e); }, 0);
  root->Register(
      this, MailController::DELETED, [this](Store* sender, ObserverCallbackEventArgs& e) { DeletedMails(sender, e); }, 0);
}

void UIMailsWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // The drag listener belongs to the scroll view, not the store, so it needs its own removal.
  if (engine::ScrollView* view = MailScrollView.Get()) view->RemoveDragFinishedListeners(this);
  Store::Root()->Unregister(this);
}

void UIMailsWindow::Update() {
  PATCHABLE_VOID(Update);
  // Both notices are set together or not at all: a template with fewer than two entries gets
  // neither.
  if (Tips.size() < 2) return;
  if (engine::GameObject* tip = Tips[0].target.Get()) tip->SetActive(MailRows().empty());
  if (engine::GameObject* tip = Tips[1].target.Get()) tip->SetActive(_records.empty());
}

// A null array gives an empty list, and entries that are not objects are skipped, so callers can
// pass a missing "mails" straight in.
std::vector<JsonObjectPtr> UIMailsWindow::ObjectsOf(const JsonArrayPtr& array) {
  PATCHABLE_STATIC(ObjectsOf, array);
  std::vector<JsonObjectPtr> objects;
  if (!array) return objects;
  for (const JsonValue& entry : *array) {
    if (JsonObjectPtr object = entry.Object()) objects.push_back(object);
  }
  return objects;
}

// With instance id 1200 and two requests made, this is 1202. After a third request it is 1203, and
// a late answer marked 1202 no longer matches in GotMails.
int32_t UIMailsWindow::PageIdentity() const {
  PATCHABLE(PageIdentity);
  return gameObject()->InstanceId() + _count;
}

void UIMailsWindow::OnInitiated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnInitiated, sender, e.Context);
  if (e.Context.IsNull()) return;
  // A window shown anew starts from this page alone.
  Clear();
  // The data goes in before the rows are made, because CreateRows reads it back through Datas().
  SetDatas(ObjectsOf(e.Context.Array()));
  // Two is the fallback when there is no list or no item size, which also keeps the division below
  // from a zero divisor. A panel 500 high with items of 120 gives 4 + 2 = 6 rows; without a panel
  // the height is 0 and 2 rows remain.
  _creatCount = 2;
  if (UIScrollList* list = Container.Get()) {
    const engine::Panel* panel = list->gameObject()->GetComponentInParent<engine::Panel>();
    const int32_t height = panel ? static_cast<int32_t>(panel->ClipRegion().w) : 0;
    if (list->ItemSize() > 0) _creatCount = height / list->ItemSize() + 2;
  }
  CreateRows();
}

void UIMailsWindow::CreateRows() {
  PATCHABLE_VOID(CreateRows);
  const size_t count = Datas() ? Datas()->size() : 0;
  // The count is raised to at least 0 before the cast, since a negative value would turn into a
  // huge size_t. With 4 mails and _creatCount 6, 4 rows are made.
  for (size_t i = 0; i < std::min(count, static_cast<size_t>(std::max(_creatCount, 0))); ++i) CreateMail((*Datas())[i]);
  if (UIScrollList* list = Container.Get()) list->SortBasedOnScrollMovement();
}

UIMailItem* UIMailsWindow::CreateMail(const JsonObjectPtr& mail) {
  PATCHABLE(CreateMail, mail);
  UIScrollList* list = Container.Get();
  UIMailItem* row = list ? GameHelper::CreateChild(list->gameObject(), MailTemplate.Get()) : nullptr;
  if (!row) return nullptr;
  row->SetData(this, mail);
  // Recorded so that Clear can find and destroy the row later; a row left out of _mails would stay
  // behind after a rebuild.
  _mails.emplace_back(row);
  return row;
}

UIReceiveRecordItem* UIMailsWindow::CreateRecord(const JsonObjectPtr& data) {
  PATCHABLE(CreateRecord, data);
  UIScrollList* list = RecordsContainer.Get();
  UIReceiveRecordItem* row = list ? GameHelper::CreateChild(list->gameObject(), RecordTemplate.Get()) : nullptr;
  if (!row) return nullptr;
  row->SetData(data);
  _records.emplace_back(row);
  return row;
}

void UIMailsWindow::OnDragFinished() {
  PATCHABLE_VOID(OnDragFinished);
  engine::ScrollView* view = MailScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  if (!panel) return;
  const engine::Rect bounds = view->Bounds();
  // The same point serves as both corners, so the panel is asked about the bottom edge of the
  // content alone.
  const engine::Vector2 corner{bounds.left, bounds.bottom};
  // Zero exactly when the bottom of the list is in view.
  if (panel->ConstrainOffset(corner, corner).y == 0) ToGetMails();
}

void UIMailsWindow::ToGetMails() {
  PATCHABLE_VOID(ToGetMails);
  // Counted before the identity is taken, so the request carries the same number that GotMails
  // will compute when the answer arrives.
  ++_count;
  Store::Root()->Do(MailController::GET_NEXT, JsonUtil::CreateIdentity(PageIdentity()));
}

// Copies the current list, or starts from an empty one, and hands the extended copy to SetDatas
// instead of changing the stored list in place.
void UIMailsWindow::AppendDatas(const JsonArrayPtr& mails) {
  PATCHABLE_VOID(AppendDatas, mails);
  std::vector<JsonObjectPtr> datas = Datas() ? *Datas() : std::vector<JsonObjectPtr>{};
  for (const JsonObjectPtr& mail : ObjectsOf(mails)) datas.push_back(mail);
  SetDatas(std::move(datas));
}

void UIMailsWindow::GotMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(GotMails, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const JsonArrayPtr mails = JsonUtil::GetArray(context, "mails");
  if (JsonUtil::IsIdentity(context, PageIdentity())) {
    // The rows already made take these mails as the list scrolls.
    AppendDatas(mails);
  } else if (JsonUtil::IsIdentity(context, -gameObject()->InstanceId())) {
    // The answer to the refill sent by DeletedMails, which has already cleared the rows. They have
    // to be made anew here, after the data is complete. Answers with any other identity are
    // ignored.
    AppendDatas(mails);
    RebuildList();
  }
}

void UIMailsWindow::DeletedMails(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(DeletedMails, sender, e.Context);
  Clear();
  SetDatas(ObjectsOf(Store::Root()->GetArray(MailController::MAILS_PATH)));
  // With _creatCount 6, six or more remaining mails fill the rows at once. With four, the list
  // stays without rows until the refill arrives; the four are already in Datas and the new mails
  // are added behind them.
  if (static_cast<int32_t>(Datas()->size()) >= _creatCount) {
    RebuildList();
  } else {
    Store::Root()->Do(MailController::GET_NEXT, JsonUtil::CreateIdentity(-gameObject()->InstanceId()));
  }
}

// Removes the rows but not the data, so both callers follow it with SetDatas. Handles whose row is
// already gone are skipped.
void UIMailsWindow::Clear() {
  PATCHABLE_VOID(Clear);
  for (const auto& handle : _mails) {
    if (UIMailItem* row = handle.Get()) {
      // Hidden first, so the old row is out of view whenever the destruction itself takes effect.
      row->gameObject()->SetActive(false);
      gameObject()->runtime().Destroy(row->gameObject());
    }
  }
  _mails.clear();
  if (UIScrollList* list = Container.Get()) list->Clear();
}

// Creates rows without removing old ones, so Clear must have run before, as it does in
// DeletedMails; otherwise the mails would appear twice. The scroll position is reset last, once
// the new rows exist.
void UIMailsWindow::RebuildList() {
  PATCHABLE_VOID(RebuildList);
  SetDatas(Datas());
  CreateRows();
  if (engine::ScrollView* view = MailScrollView.Get()) view->ResetPosition();
}

// Nothing is redrawn here: the rows listen for the claimed attachments themselves and update their
// own marks.
void UIMailsWindow::GetAllGifts() {
  PATCHABLE_VOID(GetAllGifts);
  Store::Root()->Do(MailController::GET_ATTACHMENTS, JsonUtil::CreateIdentity());
}

void UIMailsWindow::SelectPanel() {
  PATCHABLE_VOID(SelectPanel);
  SelectPanel(engine::Toggle::Current());
}

void UIMailsWindow::SelectPanel(engine::Toggle* toggle) {
  PATCHABLE_VOID(SelectPanel/1, toggle);
  // Ignores a null toggle and the change of any other toggle. The two panels below are set from
  // one value, so one is on exactly when the other is off.
  if (!toggle || toggle != MailToggle.Get()) return;
  if (engine::GameObject* mails = Mails.Get()) mails->SetActive(toggle->Value());
  if (engine::GameObject* records = Records.Get()) records->SetActive(!toggle->Value());
}

void UIMailsWindow::ReadMail() { PATCHABLE_VOID(ReadMail); }

// Leaves out handles whose row no longer exists, so the empty-mailbox notice in Update depends on
// living rows and not on the length of _mails.
std::vector<UIMailItem*> UIMailsWindow::MailRows() const {
  PATCHABLE(MailRows);
  std::vector<UIMailItem*> rows;
  for (const auto& handle : _mails) {
    if (UIMailItem* row = handle.Get()) rows.push_back(row);
  }
  return rows;
}

}  // namespace qemo
