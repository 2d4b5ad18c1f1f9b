/*
 * Leads the table through a round. OnEnable ties handlers to events of the root store; they tell
 * the table view to deal, open or clear cards and raise table events for the rest of the
 * interface. A new round's scramble resets the table, betting starts the deal, the deciding event
 * offers the player's card groups, and the finished event opens the hands from the banker on. The
 * sending flag holds the choice back until the deal is over, and the last playing state tells a
 * real change from entering a running table. Replay controls are handed to the shared replay
 * object.
 */
#include "poker/shuiyu/sy_table_controller.h"

#include <cstddef>
#include <string>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "chat/setting_controller.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "poker/shuiyu/sy_player.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"

#define PATCH_CLASS SyTableController

namespace qemo::poker {

using engine::Handle;
using Result = SyPlayer::SyResultType;

namespace {

void Raise(const char* key) { Store::Root()->Do(key); }

// The seat takes part in the round: a player ("uid" > 0) whose "status"."role" is 0.
bool Plays(const JsonObjectPtr& seat) {
  return BoardRead::Int(seat, "uid") > 0 && BoardRead::Int(BoardRead::Object(seat, "status"), "role") == 0;
}

}  // namespace

Handle<SyTableController> SyTableController::_instance;

SyTableController::~SyTableController() = default;

// Scene data and buttons reach these members by the quoted names, so the strings must outlast a
// renaming in C++.
void SyTableController::Bind(engine::ClassBinder<SyTableController>& c) {
  c.Field("TableView", &SyTableController::TableView)
      .Field("CurrentCardGroupID", &SyTableController::CurrentCardGroupID)
      .Method("OnClickSwitchCard", &SyTableController::OnClickSwitchCard)
      .Method("OnClickShowCard", &SyTableController::OnClickShowCard)
      .Method("ReplayGame", &SyTableController::ReplayGame)
      .Method("Pause", &SyTableController::Pause)
      .Method("Play", &SyTableController::Play)
      .Method("Stop", &SyTableController::Stop)
      .Method("ToNext", &SyTableController::ToNext)
      .Method("Jump", &SyTableController::Jump);
}

SyTableController* SyTableController::Instance() {
  PATCHABLE_STATIC(Instance);
  return _instance.Get();
}

SyTableData* SyTableController::Table() const {
  PATCHABLE(Table);
  // Null when there is no store or the store is of another type, so callers have to check.
  return dynamic_cast<SyTableData*>(GetStore());
}

JsonObjectPtr SyTableController::CurrentDeclaration() const {
  PATCHABLE(CurrentDeclaration);
  // The index is also a field that data can set, and the list may be empty while the index is 0,
  // so both ends are checked.
  if (CurrentCardGroupID < 0 || static_cast<size_t>(CurrentCardGroupID) >= Declaration.size()) return nullptr;
  return Declaration[static_cast<size_t>(CurrentCardGroupID)];
}

bool SyTableController::IsSending() const {
  PATCHABLE(IsSending);
  return _isSending;
}

void SyTableController::SetIsSending(bool sending) {
  PATCHABLE_VOID(SetIsSending, sending);
  _isSending = sending;
}

bool SyTableController::IsShowding() const {
  PATCHABLE(IsShowding);
  return _isShowding;
}

void SyTableController::SetIsShowding(bool showing) {
  PATCHABLE_VOID(SetIsShowding, showing);
  _isShowding = showing;
}

void SyTableController::Awake() {
  PATCHABLE_VOID(Awake);
  // The first controller stays in charge; a second one logs the error and does not replace it.
  if (_instance && _instance.Get() != this) {
    engine::Log::Error(TWO_CONTROLLERS);
    return;
  }
  _instance = this;
}

void SyTableController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  // Wraps a handler that takes the event's context as an object. The handler receives its own
  // shared pointer, so the data stays alive while the routine waits.
  auto routine = [this, root](const char* key, engine::Routine (SyTableController::*handler)(JsonObjectPtr),
                              int priority) {
    root->RegisterRoutineCallback(
        this, key,
        [this, handler](Store*, ObserverCallbackEventArgs& e) { return (this->*handler)(e.Context.Object()); },
        priority);
  };
  routine(BoardKeys::FINISHED, &SyTableController::OnFinished, 1);
  routine(BoardKeys::INITED, &SyTableController::OnInited, 0);
  root->RegisterRoutineCallback(this, BoardKeys::DECIDING,
                                [this](Store*, ObserverCallbackEventArgs&) { return OnCheckCards(); });
  routine(BoardKeys::DECLARED, &SyTableController::OnQiuGuo, 0);
  root->RegisterRoutineCallback(this, SyTableKeys::SY_DEAL_CARD,
                                [this](Store*, ObserverCallbackEventArgs&) { return OnSendPoker(); });
  root->Register(this, SyTableKeys::SY_SHOW_RESULT_END, [this](Store*, ObserverCallbackEventArgs&) { OnClearTable(); });
  root->Updated(this, BoardKeys::STATE, [this](Store*, ObserverCallbackEventArgs& e) {
    OnPlayingStateUpdated(BoardRead::IntOf(e.Context.Json()));
  });
}

void SyTableController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  // Also when the scope gave no store, the root handlers go.
  Store::Root()->Unregister(this);
  // The time scale belongs to the whole runtime, so a replay's speed must not carry on after the
  // table closes.
  if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->SetTimeScale(1);
  StopAllRoutines();
}

void SyTableController::Start() {
  PATCHABLE_VOID(Start);
  SettingController::Init();
  if (BoardInfo::IsReplay()) ReplayGame();
}

void SyTableController::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  StopAllRoutines();
  // A second controller that never took charge must not clear the first one's entry.
  if (_instance.Get() == this) _instance = {};
}

int32_t SyTableController::BankerSeat() {
  PATCHABLE_STATIC(BankerSeat);
  const JsonArrayPtr players = BoardTree::Players();
  if (!players) return 0;
  // The first seat marked as banker wins. With no players or no banker the answer is 0, so dealing
  // and opening then start from the viewing player's seat.
  for (size_t i = 0; i < players->size(); ++i) {
    if (BoardRead::Bool((*players)[i].Object(), "isBanker")) return static_cast<int32_t>(i);
  }
  return 0;
}

void SyTableController::OnResetTable() {
  PATCHABLE_VOID(OnResetTable);
  if (TableView) TableView->ResetTable();
  CurrentCardGroupID = 0;
  // With the list empty, OnClickSwitchCard and OnClickShowCard do nothing until new groups arrive.
  Declaration.clear();
}

void SyTableController::OnPlayingStateUpdated(int32_t state) {
  PATCHABLE_VOID(OnPlayingStateUpdated, state);
  // A table entered in 21 or 22 (the last state still 0) neither resets nor deals.
  if (state == SCRAMBLE_STATE && _latePlayingState != 0) {
    OnResetTable();
    Raise(SyTableKeys::SY_BANK);
    Raise(SyTableKeys::SY_SHOW_TIME);
  } else if (state == BETTING_STATE && _latePlayingState != 0) {
    Raise(SyTableKeys::SY_DEAL_CARD);
  }
  if (state == READY_STATE) {
    const BoardType type = BoardInfo::RoomType();
    // Gold rooms show it every time; a private room hides it in round 1 and shows it from round 2;
    // other room types hide it.
    const bool show = type == BoardType::Gold || (type == BoardType::Private && BoardInfo::RoomRound() >= 2);
    Raise(show ? SyTableKeys::SY_SHOW_TIME : SyTableKeys::SY_HIDE_TIME);
  }
  // Stored last, because the tests above need the state before this one.
  _latePlayingState = state;
}

engine::Routine SyTableController::OnSendPoker() {
  PATCHABLE_ROUTINE(OnSendPoker);
  // The controller and the view may be gone when the deal's wait ends, so both are held by handle
  // and the controller is checked again before use.
  Handle<SyTableController> self(this);
  Handle<SyTableView> view = TableView;
  Raise(SyTableKeys::SY_HIDE_TIME);
  // Set before the first wait, so that OnCheckCards sees the deal as soon as it looks.
  SetIsSending(true);
  if (view) co_await view->SendPoker(DEAL_COUNT, BankerSeat());
  if (self) self->SetIsSending(false);
  // Raised after the flag is cleared, and also when there is no view to deal, so listeners are not
  // left waiting for the end of a deal.
  Raise(SyTableKeys::SY_DEAL_CARD_FINISHED);
  Raise(SyTableKeys::SY_SHOW_TIME);
}

engine::Routine SyTableController::OnCheckCards() {
  PATCHABLE_ROUTINE(OnCheckCards);
  Handle<SyTableController> self(this);
  // The choice never starts during the deal.
  while (self && self->IsSending()) co_await engine::NextFrame();
  if (self) {
    self->CurrentCardGroupID = 0;
    self->Declaration.clear();
    if (const JsonArrayPtr groups = Store::Root()->GetArray(BoardKeys::MY_DECLARATIONS)) {
      for (const JsonValue& group : *groups) {
        // Entries that are no objects are left out, so CurrentCardGroupID counts positions in this
        // list and not in the server's.
        if (JsonObjectPtr object = group.Object()) self->Declaration.push_back(object);
      }
    }
    if (!self->Declaration.empty() && self->TableView) {
      self->TableView->OpenCard(MySeatID, self->Declaration[0], Result::Win);
    }
  }
  // The pause and the two events also come when there is no group to show.
  co_await engine::WaitSeconds(GROUP_SHOW_SECONDS);
  Raise(SyTableKeys::SY_SHOW_TIME);
  Raise(SyTableKeys::SY_CHOOSE_CARD_GROUP);
}

void SyTableController::OnClickSwitchCard() {
  PATCHABLE_VOID(OnClickSwitchCard);
  if (Declaration.empty()) return;
  // Goes round in a circle: with three groups 0, 1, 2 and then 0 again. A single group is simply
  // opened again.
  const int32_t next = CurrentCardGroupID + 1 < static_cast<int32_t>(Declaration.size()) ? CurrentCardGroupID + 1 : 0;
  CurrentCardGroupID = next;
  if (TableView) TableView->OpenCard(MySeatID, Declaration[static_cast<size_t>(next)], Result::Win);
}

void SyTableController::OnClickShowCard() {
  PATCHABLE_VOID(OnClickShowCard);
  const JsonObjectPtr group = CurrentDeclaration();
  if (!group) return;
  Store* root = Store::Root();
  // Sends the group's own "id", not its position in the list, with the turn and round as they
  // stand at the click.
  root->Do(BoardKeys::DECLARE, MakeObject({{"id", BoardRead::Int(group, "id")},
                                           {"turn", root->GetInt(BoardKeys::TURN)},
                                           {"round", root->GetInt(BoardKeys::ROUND)}}));
}

engine::Routine SyTableController::OnQiuGuo(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnQiuGuo, context);
  if (TableView) {
    TableView->OpenCard(BoardRead::Int(context, "index"), BoardRead::Object(context, "meld"), Result::GiveUp);
  }
  // The routine stays unfinished for this time, which leaves the opened cards in view before it
  // ends.
  co_await engine::WaitSeconds(GROUP_SHOW_SECONDS);
}

engine::Routine SyTableController::OnInited(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnInited, board);
  const int32_t state = BoardInfo::PlayingState();
  if (TableView) {
    // In these states the cards are already out, so the table is rebuilt from the board at once
    // instead of being dealt with movement.
    if (state == BETTING_STATE || state == CHOOSING_STATE || state == CALLS_STATE) {
      TableView->ResetTable();
      TableView->UpdateTableView(board);
      // Stands in for the end of a deal: when a table is entered during betting,
      // OnPlayingStateUpdated starts none.
      if (state == BETTING_STATE) Raise(SyTableKeys::SY_DEAL_CARD_FINISHED);
    } else if (state <= READY_STATE) {
      // No round is running up to the ready state, so leftover cards go. States not named here
      // leave the view as it is.
      TableView->ResetTable();
    }
  } else if (state == BETTING_STATE) {
    Raise(SyTableKeys::SY_DEAL_CARD_FINISHED);
  }
  co_await engine::NextFrame();
}

engine::Routine SyTableController::OnFinished(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnFinished, board);
  Handle<SyTableController> self(this);
  Handle<SyTableView> view = TableView;
  const JsonArrayPtr players = BoardRead::Array(board, "players");
  // Read once before the waits, so the order of opening stays fixed even if the store changes
  // meanwhile.
  const int32_t banker = BankerSeat();
  SetIsShowding(true);
  Raise(SyTableKeys::SY_SHOW_RESULT_BEGIN);
  Raise(SyTableKeys::SY_HIDE_TIME);
  const int32_t seats = view ? static_cast<int32_t>(view->Players.size()) : 0;
  for (int32_t i = 0; i < seats; ++i) {
    int32_t seat = banker + i;
    // One subtraction is enough while the banker's seat lies within the layout: with 5 seats and
    // banker 3 the order is 3, 4, 0, 1, 2.
    if (seat >= seats) seat -= seats;
    // A context with fewer entries than the layout has seats: the missing ones are passed over.
    const JsonObjectPtr player = BoardRead::At(players, static_cast<size_t>(seat)).Object();
    // Seats passed over here, or below for want of a meld, cost no waiting time.
    if (!Plays(player)) continue;
    const JsonArrayPtr melds = BoardRead::Array(player, "melds");
    const JsonObjectPtr meld = BoardRead::At(melds, 0).Object();
    if (!meld) continue;
    const int32_t kind = BoardRead::Int(BoardRead::Object(player, "result"), "winResult");
    // Checked before the cast, so a number outside 0 to 3, such as 7, becomes GiveUp instead of an
    // enum value without a name.
    const Result result = kind >= static_cast<int32_t>(Result::GiveUp) && kind <= static_cast<int32_t>(Result::Win)
                              ? static_cast<Result>(kind)
                              : Result::GiveUp;
    co_await engine::WaitSeconds(REVEAL_SECONDS);
    // Tested on every pass, because the view can disappear during the wait before it.
    if (view) view->OpenCard(seat, meld, result);
  }
  if (self) self->SetIsShowding(false);
}

void SyTableController::OnClearTable() {
  PATCHABLE_VOID(OnClearTable);
  // Other rooms keep their cards until the next round's scramble or a re-initiation.
  if (BoardInfo::RoomType() == BoardType::Gold) OnResetTable();
}

// The replay controls: the shared replay loop and speed, hosted by the controller.
int32_t SyTableController::ReplayLoops() const {
  PATCHABLE(ReplayLoops);
  // This and the following methods only forward, but each keeps a patch point of its own on the
  // controller.
  return _replay.ReplayLoops();
}

void SyTableController::ReplayGame() {
  PATCHABLE_VOID(ReplayGame);
  _replay.ReplayGame();
}

bool SyTableController::IsPause() const {
  PATCHABLE(IsPause);
  return _replay.IsPause();
}

void SyTableController::SetIsPause(bool pause) {
  PATCHABLE_VOID(SetIsPause, pause);
  _replay.SetIsPause(pause);
}

void SyTableController::Pause() {
  PATCHABLE_VOID(Pause);
  _replay.Pause();
}

void SyTableController::Play() {
  PATCHABLE_VOID(Play);
  _replay.Play();
}

void SyTableController::Stop() {
  PATCHABLE_VOID(Stop);
  _replay.Stop();
}

SyTableController::ReplaySpeed SyTableController::ControllerReplaySpeed() const {
  PATCHABLE(ControllerReplaySpeed);
  return _replay.ControllerReplaySpeed();
}

void SyTableController::SetReplaySpeed(ReplaySpeed speed) {
  PATCHABLE_VOID(SetReplaySpeed, speed);
  _replay.SetReplaySpeed(speed);
}

void SyTableController::Jump(int32_t stepIndex) {
  PATCHABLE_VOID(Jump, stepIndex);
  _replay.Jump(stepIndex);
}

void SyTableController::ToNext() {
  PATCHABLE_VOID(ToNext);
  _replay.ToNext();
}

engine::Routine SyTableController::Next() {
  PATCHABLE_ROUTINE(Next);
  // Awaited, not just started, so this routine ends when the replay step does.
  co_await _replay.Next();
}

engine::Routine SyTableController::Replaying() {
  PATCHABLE_ROUTINE(Replaying);
  co_await _replay.Replaying();
}

engine::Routine SyTableController::ReplayWaiting(Handle<SyTableController> self) {
  PATCHABLE_STATIC_ROUTINE(ReplayWaiting, self);
  // Being static, the routine holds its controller only by handle; if that is already gone it ends
  // before touching the replay object.
  if (!self) co_return;
  co_await self->_replay.ReplayWaiting(Handle<engine::Object>(self.Get()));
}

}  // namespace qemo::poker
