/*
 * Loads finished rooms page by page and shows them in a small set of recycled rows. SetWindowData
 * sends the first request, OnDragFinished asks for the next page at the end of the content, and
 * OnRecords appends each accepted page to _datas. _identity ties an answer to the latest request.
 * One row can be open at a time: _lastMsg remembers it, and while it is set the list is frozen and
 * the other rows are hidden. OnShare runs apart from this, as a routine that fills a board and
 * passes it to the bridge.
 */
#include "lobby/windows/ui_game_records_window.h"

#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/widgets/panel.h"
#include "lobby/services/records_controller.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIGameRecordsWindow

namespace qemo {

void UIGameRecordsWindow::Bind(engine::ClassBinder<UIGameRecordsWindow>& c) {
  c.Field("ScrollView", &UIGameRecordsWindow::ScrollView)
      .Field("Container", &UIGameRecordsWindow::Container)
      .Field("Template", &UIGameRecordsWindow::Template)
      .Field("TargetPoint", &UIGameRecordsWindow::TargetPoint)
      .Field("ShareObject", &UIGameRecordsWindow::ShareObject)
      .Field("SharCamera", &UIGameRecordsWindow::SharCamera)
      .Field("Tip", &UIGameRecordsWindow::Tip)
      .Method("SetWindowData", &UIGameRecordsWindow::SetWindowData);
}

void UIGameRecordsWindow::Start() {
  PATCHABLE_VOID(Start);
  if (UIScrollList* list = Container.Get()) list->SetCullContent(false);
}

void UIGameRecordsWindow::Update() {
  PATCHABLE_VOID(Update);
  // Checked each frame: the tip shows until the first row has been created.
  if (engine::GameObject* tip = Tip.Get()) tip->SetActive(_items.empty());
}

void UIGameRecordsWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (UIMyScrollView* view = ScrollView.Get()) view->AddDragFinishedListener(this, [this] { OnDragFinished(); });
  Store::Root()->Register(this, RecordsController::GOT_RECORDS,
                          [this](Store*, ObserverCallbackEventArgs& e) { OnRecords(e.Context.Object()); });
}

void UIGameRecordsWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  Store::Root()->Unregister(this);
  if (UIMyScrollView* view = ScrollView.Get()) view->RemoveDragFinishedListeners(this);
}

void UIGameRecordsWindow::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  if (const UIWindow* window = gameObject()->GetComponent<UIWindow>()) Cache::ClearMemory(window->WindowName);
}

void UIGameRecordsWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  // The request gets an identity below, so it is copied first to leave the caller's object
  // unchanged.
  JsonObjectPtr request = json ? JsonUtil::Copy(json->Object()) : nullptr;
  if (!request) {
    engine::Log::Warning("GameRecordsWindow: the window data is no object");
    return;
  }
  // Kept for later pages: with an "id" the window stays on that one room, without one
  // OnDragFinished asks for the general list.
  _roomCode = JsonUtil::Get<std::optional<std::string>>(request, "id");
  _identity = DataUtil::GenerateIdentity();
  request->Set(JsonUtil::IDENTITY_KEY, _identity);
  Do(RecordsController::GET_RECORDS, request);
}

void UIGameRecordsWindow::OnDragFinished() {
  PATCHABLE_VOID(OnDragFinished);
  UIMyScrollView* view = ScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  if (!panel) return;
  // The lowest point of the content: in view when nothing would have to move for it.
  const engine::Rect bounds = view->Bounds();
  const engine::Vector2 bottom{bounds.left, bounds.bottom};
  // A vertical offset other than 0 means the end of the content is still out of view, so no
  // further page is needed yet.
  if (panel->ConstrainOffset(bottom, bottom).y != 0) return;
  _identity = DataUtil::GenerateIdentity();
  JsonObjectPtr request = MakeObject(
      {{JsonUtil::IDENTITY_KEY, _identity}, {"type", RecordsController::ROOM_TYPE}, {"next", true}});
  // A one-room window pages through that room's list, not the general one.
  if (_roomCode) request->Set("id", *_roomCode);
  Store::Root()->Do(RecordsController::GET_RECORDS, request);
}

void UIGameRecordsWindow::OnRecords(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnRecords, answer);
  const JsonArrayPtr records = JsonUtil::GetArray(answer, "records");
  // An answer to another request, or one without a list, changes nothing.
  if (!JsonUtil::IsIdentity(answer, _identity) || !records) return;
  // Created with the first accepted answer and then only added to, so the indexes already given to
  // rows stay valid.
  if (!_datas) _datas.emplace();
  for (const JsonValue& r : *records) {
    if (JsonObjectPtr record = r.Object()) _datas->push_back(record);
  }
  UIScrollList* list = Container.Get();
  if (!list) return;
  // The list is told the number of records, not of row objects, because the few rows stand for all
  // of them.
  list->SetRealItemCount(static_cast<int32_t>(_datas->size()));
  const engine::Panel* panel = list->gameObject()->GetComponentInParent<engine::Panel>();
  const int height = panel ? static_cast<int>(panel->ClipRegion().w) : 0;
  // Rows that fit plus two: a height of 600 and an item size of 140 give 4 + 2 = 6.
  _creatCount = (list->ItemSize() > 0 ? height / list->ItemSize() : 0) + 2;
  for (size_t i = 0; i < records->size(); ++i) {
    // With a limit of 6, a first page of 20 records creates six rows and the next page none; a
    // first page of 3 creates three, and later pages fill up the rest.
    if (static_cast<int32_t>(_items.size()) >= _creatCount) break;
    CreateItem();
    list->SortBasedOnScrollMovement();
  }
}

void UIGameRecordsWindow::CreateItem() {
  PATCHABLE_VOID(CreateItem);
  // Needs Container to be set; OnRecords calls this only after it has found the list.
  UIGameRecordItem* row = GameHelper::CreateChild(Container->gameObject(), Template.Get());
  if (!row) return;
  row->gameObject()->SetName("Item_" + std::to_string(_items.size()));
  // Gives the row its window but no record yet; OnUpdateItem supplies that by index.
  row->SetData(this, nullptr);
  _items.emplace_back(row);
}

engine::Vector3 UIGameRecordsWindow::OffsetOf(engine::Vector3 position) const {
  PATCHABLE(OffsetOf, position);
  const engine::GameObject* target = TargetPoint.Get();
  if (!target) return {};
  // World to this window's space, as a direction: the window neither turns nor moves it.
  const engine::Vector3 scale = gameObject()->WorldScale();
  const float dy = target->WorldPosition().y - position.y;
  // Divides the world distance by the window's scale. A target at y 2.0, a row at 0.5 and a scale
  // of 0.005 give 1.5 / 0.005 = 300. A scale of 0 leaves the distance undivided.
  return {0, scale.y != 0 ? dy / scale.y : dy, 0};
}

void UIGameRecordsWindow::ShowOtherRows(bool shown, const engine::GameObject* sender) {
  PATCHABLE_VOID(ShowOtherRows, shown, sender);
  for (const auto& item : _items) {
    // A null sender matches no row, so the call made on closing reaches all of them. Rows that no
    // longer exist are skipped.
    if (UIGameRecordItem* row = item.Get(); row && row->gameObject() != sender) row->gameObject()->SetActive(shown);
  }
}

void UIGameRecordsWindow::OnOpenItem(const OpenItemMessage& message) {
  // patch: not passed message (a row's handle and position have no script form)
  PATCHABLE_VOID(OnOpenItem);
  UIMyScrollView* view = ScrollView.Get();
  // An empty _lastMsg means no row is open, so a closing message has nothing to undo and is
  // ignored.
  if (!_lastMsg) {
    if (!message.Open) return;
    // List and scrolling are switched off while a row is open, so the row stays at the target
    // point it is moved to.
    if (Container) Container->SetEnabled(false);
    if (view) {
      view->SetEnabled(false);
      view->MoveRelative(OffsetOf(message.Position), _moveDuration);
    }
    _lastMsg = message;
    ShowOtherRows(false, message.Sender.Get());
    return;
  }
  // While one row is open, messages from other rows change nothing.
  if (message.InstanceID != _lastMsg->InstanceID) return;
  if (Container) Container->SetEnabled(true);
  if (view) {
    view->SetEnabled(true);
    // Uses the position recorded on opening, not the one in this message: the row has moved since,
    // and only the old position gives the same offset to reverse.
    const engine::Vector3 offset = OffsetOf(_lastMsg->Position);
    view->MoveRelative({-offset.x, -offset.y, -offset.z}, _moveDuration);
  }
  ShowOtherRows(true, nullptr);
  // Cleared last, because the way back is worked out from it.
  _lastMsg.reset();
}

void UIGameRecordsWindow::OnShare(const JsonObjectPtr& record) {
  PATCHABLE_VOID(OnShare, record);
  StartRoutine(Share(record));
}

// The record is taken by value: the routine continues after OnShare has returned, when a reference
// to its argument could be dangling.
engine::Routine UIGameRecordsWindow::Share(JsonObjectPtr record) {
  PATCHABLE_ROUTINE(Share, record);
  UIShootScreenResult* board = ShareObject.Get();
  if (!board) co_return;
  board->gameObject()->SetActive(true);
  board->SetData(record);
  // An avatar that never arrives holds the share back only so long.
  double waited = 0;
  // Unscaled time keeps the limit in real seconds even when the game's time scale is changed. The
  // share goes ahead in either case, with the board as far as it is filled.
  while (!board->Done() && waited < SHARE_WAIT_SECONDS) {
    co_await engine::NextFrame{};
    waited += gameObject()->runtime().UnscaledDeltaTime();
  }
  // Leaves the filled board a short moment on screen before its camera is handed over for the
  // picture.
  co_await engine::WaitSeconds(0.1);
  Bridge::Instance()->ShareImage(SharCamera.Get(), {});
  board->gameObject()->SetActive(false);
}

}  // namespace qemo
