/*
 * Runs a paged leaderboard: requests go out through the root store, answers come back as an event,
 * and accepted players are turned into a small set of reusable rows. SetData, ChangeDate and
 * OnEnable ask for the first page, while the end of a drag or GetNextPage asks for more. OnRankGot
 * compares the answer's identity with _identity, then replaces or extends the base class's data
 * and lets CreateItems add rows up to the limit. The configuration in _data must be set before any
 * request is sent.
 */
#include "lobby/windows/ui_rank.h"

#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/math/vector2.h"
#include "engine/widgets/panel.h"
#include "lobby/services/ranks_controller.h"
#include "net/commands/command_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIRank

namespace qemo {

UIRank::~UIRank() = default;

void UIRank::Bind(engine::ClassBinder<UIRank>& c) {
  c.Field("Text", &UIRank::Text)
      .Field("ScrollView", &UIRank::ScrollView)
      .Field("ItemTemplate", &UIRank::ItemTemplate)
      .Field("MyInfo", &UIRank::MyInfo)
      .Field("DateButtonText", &UIRank::DateButtonText)
      .Field("RewardInfoButton", &UIRank::RewardInfoButton)
      .Method("ChangeDate", &UIRank::ChangeDate)
      .Method("GetNextPage", &UIRank::GetNextPage)
      .Method("GetDetailed", &UIRank::GetDetailed);
}

void UIRank::SetData(JsonObjectPtr config) {
  PATCHABLE_VOID(SetData, config);
  _data = std::move(config);
  if (Text) Text->SetText(JsonUtil::Get<std::string>(_data, "Text"));
  _dateIndex = 0;
  if (DateButtonText) DateButtonText->SetText(YESTERDAY_TEXT);
  // An inactive page sends nothing here; OnEnable asks later, as long as the page still has no
  // rows of data.
  if (gameObject()->ActiveInHierarchy()) Request(false);
  if (RewardInfoButton) RewardInfoButton->SetActive(!JsonUtil::Get<std::string>(_data, "RightButton").empty());
}

void UIRank::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Listeners are keyed by this, which lets OnDisable remove exactly these and keeps repeated
  // enabling from stacking them up.
  if (engine::ScrollView* view = ScrollView.Get()) view->AddDragFinishedListener(this, [this] { OnDragFinished(); });
  Store::Root()->Register(this, RanksController::GOT, [this](Store* sender, ObserverCallbackEventArgs& e) {
    OnRankGot(sender, e);
  });
  // Answers that came while the page was hidden were missed.
  if (_data && (!Datas() || Datas()->empty())) Request(false);
}

void UIRank::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  if (engine::ScrollView* view = ScrollView.Get()) view->RemoveDragFinishedListeners(this);
  Store::Root()->Unregister(this);
}

void UIRank::Request(bool nextPage) {
  PATCHABLE_VOID(Request, nextPage);
  if (!_data) return;
  // The new identity is stored before the request is sent, so even an answer arriving during Do
  // would match it.
  if (!nextPage) _identity = DataUtil::GenerateIdentity();
  JsonObjectPtr context = MakeObject({{"identity", _identity},
                                      {"key", JsonUtil::Get<std::string>(_data, "Key")},
                                      {"date", _dateIndex},
                                      {"nextPage", nextPage}});
  // "game" is copied as it stands, and the key is left out entirely when the configuration has
  // none.
  if (_data->Contains("Game")) context->Set("game", _data->Get("Game"));
  Store::Root()->Do(RanksController::GET, context);
}

void UIRank::OnDragFinished() {
  PATCHABLE_VOID(OnDragFinished);
  engine::ScrollView* view = ScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  if (!panel) return;
  // The bottom of the content is in view exactly when its lowest corner needs no move.
  const engine::Rect bounds = view->Bounds();
  const engine::Vector2 corner{bounds.left, bounds.bottom};
  // The same point serves as both corners of the area, so only the lower edge is tested and the
  // height of the content plays no part.
  if (panel->ConstrainOffset(corner, corner).y == 0) Request(true);
}

void UIRank::GetNextPage() {
  PATCHABLE_VOID(GetNextPage);
  Request(true);
}

void UIRank::ChangeDate() {
  PATCHABLE_VOID(ChangeDate);
  if (DateButtonText) {
    // The label names the day a press leads to, not the one on show. When it reads "昨天数据" the page
    // shows today, so a press sets the index to -1 and the label to "今天数据"; the next press returns
    // to 0. Without a label the date stays put and the first page is simply asked for again.
    const bool today = DateButtonText->Text() == YESTERDAY_TEXT;
    DateButtonText->SetText(today ? TODAY_TEXT : YESTERDAY_TEXT);
    _dateIndex = today ? -1 : 0;
  }
  Request(false);
}

void UIRank::GetDetailed() {
  PATCHABLE_VOID(GetDetailed);
  const std::string command = JsonUtil::Get<std::string>(_data, "RightButton");
  if (!command.empty()) CommandController::Instance()->ProcessCommand(command);
}

void UIRank::OnRankGot(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnRankGot, sender, e.Context);
  const JsonObjectPtr answer = e.Context.Object();
  // Drops late answers: if the day is switched before the first answer arrives, that answer
  // carries the old identity and cannot fill the page with the wrong day.
  if (!answer || JsonUtil::GetIdentity(answer) != _identity) return;
  const JsonArrayPtr players = JsonUtil::GetArray(answer, "players");
  if (JsonUtil::Get<int32_t>(answer, "page") == 1) {
    // The order matters: the new data go in first, then the old rows go, so that CreateItems below
    // starts from zero rows and fills them from the new page.
    SetDatas(GameHelper::ToList(players));
    ClearItems();
    if (UIRankItem* my = MyInfo.Get()) {
      my->SetData(this, Store::Root()->GetObject(RanksController::MyPath(JsonUtil::Get<std::string>(_data, "Key"))));
      if (my->Type) my->Type->SetText(JsonUtil::Get<std::string>(_data, "SubTitle"));
    }
  } else if (players) {
    // Works on a copy of the rows so far, appends the new players behind them and hands the whole
    // list back, which keeps earlier indexes valid.
    std::vector<JsonObjectPtr> datas = Datas() ? *Datas() : std::vector<JsonObjectPtr>{};
    for (const JsonObjectPtr& player : GameHelper::ToList(players)) datas.push_back(player);
    SetDatas(std::move(datas));
  }
  CreateItems();
}

void UIRank::ClearItems() {
  PATCHABLE_VOID(ClearItems);
  _items.clear();
  if (UIScrollList* list = Container.Get()) list->Clear();
}

void UIRank::CreateItems() {
  PATCHABLE_VOID(CreateItems);
  UIScrollList* list = Container.Get();
  if (!list || !Datas()) return;
  const engine::Panel* panel = list->gameObject()->GetComponentInParent<engine::Panel>();
  const int32_t height = panel ? static_cast<int32_t>(panel->ClipRegion().w) : 0;
  // The two extra rows let the list scroll while rows are recycled. With a clip height of 650 and
  // an item size of 100, six fit and eight are made; an unknown height or size leaves just the
  // two.
  _createCount = (list->ItemSize() > 0 ? height / list->ItemSize() : 0) + 2;
  const std::vector<JsonObjectPtr> datas = *Datas();
  bool created = false;
  for (const JsonObjectPtr& item : datas) {
    // Stops at the row limit or at one row per player, whichever comes first: three players give
    // three rows even when eight are allowed.
    if (static_cast<int32_t>(_items.size()) >= _createCount || _items.size() >= datas.size()) break;
    if (CreateItem(item)) created = true;
  }
  // When the list already has its full set of rows, an added page creates none, and returning here
  // keeps the player's scroll position.
  if (!created) return;
  list->SortBasedOnScrollMovement();
  if (ScrollView) ScrollView->ResetPosition();
}

UIRankItem* UIRank::CreateItem(const JsonObjectPtr& item) {
  PATCHABLE(CreateItem, item);
  UIScrollList* list = Container.Get();
  UIRankItem* row = list ? GameHelper::CreateChild(list->gameObject(), ItemTemplate.Get()) : nullptr;
  if (!row) return nullptr;
  // Filled before it joins _items, so a row counted there has had its data set.
  row->SetData(this, item);
  if (row->Type) row->Type->SetText(JsonUtil::Get<std::string>(_data, "SubTitle"));
  _items.emplace_back(row);
  return row;
}

JsonObjectPtr UIRank::Config() const {
  PATCHABLE(Config);
  return _data;
}

int32_t UIRank::DateIndex() const {
  PATCHABLE(DateIndex);
  return _dateIndex;
}

int32_t UIRank::Identity() const {
  PATCHABLE(Identity);
  return _identity;
}

std::vector<UIRankItem*> UIRank::Items() const {
  PATCHABLE(Items);
  std::vector<UIRankItem*> items;
  for (const auto& item : _items) {
    // Handles whose row no longer exists are skipped, so the result can be shorter than _items.
    if (UIRankItem* row = item.Get()) items.push_back(row);
  }
  return items;
}

}  // namespace qemo
