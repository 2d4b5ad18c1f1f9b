/*
 * Connects the table's display to two sources, the root store with its board events and the table
 * store of the enclosing scope. OnEnable registers all handlers, which mostly pass the event on to
 * the action board, prompt panel, waiting panel, seats or a window; OnDisable takes the root
 * registrations back. Awake and Start set the first picture, and OnResetTable restores it whenever
 * the board is initialised again. The table view and the player's own hand are looked up on demand
 * and then kept, so handlers have to cope with either being absent.
 */
#include "mahjong/hud/ui_game_table.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "board/board_keys.h"
#include "board/board_info.h"
#include "board/board_read.h"
#include "chat/speech_controller.h"
#include "chat/ui_speak_button.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/routine_patch.h"
#include "mahjong/hud/ui_game_player.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_player_info.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/hud/ui_waiting_panel.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/mahjong_hand_container.h"
#include "mahjong/table/mahjong_table_view.h"
#include "mahjong/table/mahjong_view.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_object_listener.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "ui/binding/store/ui_store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/background_music.h"

#define PATCH_CLASS UIGameTable

namespace qemo::mahjong {

UIGameTable::UIGameTable() : GameRoot(), GamePlayer(kSeats), PlayingSignal(kSeats), PlayingSignalBG(kSeats) {}

void UIGameTable::Bind(engine::ClassBinder<UIGameTable>& c) {
  using T = UIGameTable;
  c.Field("GameRoot", &T::GameRoot)
      .Field("TimeLabel", &T::TimeLabel)
      .Field("MahjongCount", &T::MahjongCount)
      .Field("RoomRoundLabel", &T::RoomRoundLabel)
      .Field("RoomID", &T::RoomID)
      .Field("TimeRemain", &T::TimeRemain)
      .Field("MenuButton", &T::MenuButton)
      .Field("HideMenu", &T::HideMenu)
      .Field("ButtonContainer", &T::ButtonContainer)
      .Field("ReadyButton", &T::ReadyButton)
      .Field("InviteButton", &T::InviteButton)
      .Field("ReturnLobbyButton", &T::ReturnLobbyButton)
      .Field("ActionBoard", &T::ActionBoard)
      .Field("GamePlayer", &T::GamePlayer)
      .Field("WaitingPanel", &T::WaitingPanel)
      .Field("PlayingSignal", &T::PlayingSignal)
      .Field("PlayingSignalBG", &T::PlayingSignalBG)
      .Field("TableView", &T::TableView)
      .Field("PromptPanel", &T::PromptPanel)
      .Field("NetIcon", &T::NetIcon)
      .Field("NetLabel", &T::NetLabel)
      .Field("SpeakingObj", &T::SpeakingObj)
      .Field("Volume", &T::Volume)
      .Field("SubmitState", &T::SubmitState)
      .Field("TakeOverPanel", &T::TakeOverPanel)
      .Field("WaitingLabel", &T::WaitingLabel)
      .Field("NetworkMask", &T::NetworkMask)
      .Method("OnClickMenu", &T::OnClickMenu)
      .Method("OnClickTakeOver", &T::OnClickTakeOver)
      .Method("OnClickTime", &T::OnClickTime)
      .Method("OnClickRemain", &T::OnClickRemain)
      .Method("OnClickReturnLobby", &T::OnClickReturnLobby)
      .Method("OnClickStream", &T::OnClickStream)
      .Method("OnShowCancelState", &T::OnShowCancelState);
}

// ---- Registrations.

ObserverCallback UIGameTable::Guard(const std::string& key, Handler handler) {
  PATCHABLE(Guard, key, handler);
  // The key is copied into the callback because the reference passed in may be gone by the time an
  // event arrives; it also names the failing handler's registration in the description.
  return [this, key, handler = std::move(handler)](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([&] { return Describe() + " " + key; }, [&] { handler(e.Context); });
  };
}

void UIGameTable::RootEvent(const std::string& key, int32_t priority, Handler handler) {
  PATCHABLE_VOID(RootEvent, key, priority, handler);
  Store::Root()->Register(this, key, Guard(key, std::move(handler)), priority);
}

// Hands the started routine back to the store instead of wrapping it in Guard. The handlers take
// their JsonValue by value: a coroutine that suspends outlives the event arguments, and a
// reference to them would dangle.
void UIGameTable::RootRoutine(const std::string& key, int32_t priority,
                              engine::Routine (UIGameTable::*routine)(JsonValue)) {
  PATCHABLE_VOID(RootRoutine, key, priority, routine);
  Store::Root()->RegisterRoutineCallback(
      this, key, [this, routine](Store*, ObserverCallbackEventArgs& e) { return (this->*routine)(e.Context.Json()); },
      priority);
}

void UIGameTable::RootPath(const std::string& path, Handler handler) {
  PATCHABLE_VOID(RootPath, path, handler);
  Store::Root()->Updated(this, path, Guard(path, std::move(handler)));
}

// The table store's paths and keys, held by the table store until the board has answered;
// on a scope of another store (or none) they are registered there at once.
void UIGameTable::TablePath(const std::string& path, Handler handler) {
  PATCHABLE_VOID(TablePath, path, handler);
  // The kind of store decides the route: a GameTableData takes the handler through its own
  // OnUpdated, another store directly. With no store at all, nothing is registered. TableKey
  // follows the same pattern for keys.
  if (GameTableData* table = Table()) {
    table->OnUpdated(this, path, Guard(path, std::move(handler)));
  } else if (Store* store = GetStore()) {
    store->Updated(this, path, Guard(path, std::move(handler)));
  }
}

void UIGameTable::TableKey(const std::string& key, Handler handler) {
  PATCHABLE_VOID(TableKey, key, handler);
  if (GameTableData* table = Table()) {
    table->RegisterCallBack(this, key, Guard(key, std::move(handler)));
  } else if (Store* store = GetStore()) {
    store->Register(this, key, Guard(key, std::move(handler)));
  }
}

GameTableData* UIGameTable::Table() const {
  PATCHABLE(Table);
  // Null both when there is no store and when the store is of another type, so callers need just
  // one test.
  return dynamic_cast<GameTableData*>(GetStore());
}

// Uses the view set on the component if there is one; otherwise climbs to the enclosing UIStore
// and takes the first view that a GameTableController below it holds. A hit is kept in TableView,
// while a miss is not remembered, so a view that appears later is still found by the next call.
MahjongTableView* UIGameTable::View() {
  PATCHABLE(View);
  if (MahjongTableView* view = TableView.Get()) return view;
  UIStore* scope = gameObject()->GetComponentInParent<UIStore>();
  if (!scope) return nullptr;
  for (GameTableController* director : scope->gameObject()->GetComponentsInChildren<GameTableController>(true)) {
    if (MahjongTableView* view = director->TableView.Get()) {
      TableView = view;
      return view;
    }
  }
  return nullptr;
}

void UIGameTable::Awake() {
  PATCHABLE_VOID(Awake);
  Store* table = GetStore();
  // The roots stay hidden unless the table store is already initialised; if it becomes so later,
  // OnInited shows them.
  SetTableActive(table && table->GetBool(GameTableData::ON_INITED));
}

void UIGameTable::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  using B = BoardKeys;
  // Events that may need to wait, such as the vote result and the deal, are registered as
  // routines; the plain events below run to their end in one go.
  RootRoutine(B::DECIDING, 0, &UIGameTable::DecidingRoutine);
  RootRoutine(B::SCORE_CHANGED, 0, &UIGameTable::ScoreChangedRoutine);
  RootRoutine(B::DECLARE_SUCCESSFULLY, 0, &UIGameTable::DeclaredSucessfullyRoutine);
  RootRoutine(B::VOTED, 0, &UIGameTable::OnVoted);
  RootRoutine(B::DEALT, 1, &UIGameTable::OnDeal);
  RootRoutine(B::LOST, 0, &UIGameTable::OnLost);
  RootEvent(B::INITED, 0, [this](const Context&) { OnResetTable(); });
  RootEvent(B::DECLARED, 0, [this](const Context& c) { OnMahjongAction(c.Json()); });
  RootEvent(B::FINISHED, 0, [this](const Context&) { OnGameFinished(); });
  RootEvent(B::VOTING, 0, [this](const Context& c) { OnVoting(c.Json()); });
  RootEvent(B::EMOTED, 0, [this](const Context& c) { OnEmotedUpdated(c.Json()); });
  RootEvent(B::GOT_ROUNDS, 0, [this](const Context& c) { OnRoundsUpdated(c.Json()); });
  RootEvent(B::DISCARDED, 2, [this](const Context&) { OnDiscarded(); });
  RootEvent(B::DRAWN, 1, [this](const Context&) { OnDrawn(); });
  RootEvent(SpeechController::INITED, 0, [this](const Context& c) { OnSpeechInited(c); });
  RootEvent(B::STATE_CHANGED, 0, [](const Context&) {});
  RootPath(SpeechController::VOLUME_PATH, [this](const Context& c) { OnVolumeUpdated(c.Json()); });
  RootPath(SpeechController::RECORDING_PATH, [this](const Context& c) { OnRecordingUpdated(c.Json()); });
  // Type and strength share one handler, so a change of either one refreshes the network icon.
  RootPath(ResourceKeys::INTERNET_REACHABILITY_TYPE_PATH, [this](const Context&) { OnSetInternetIcon(); });
  RootPath(ResourceKeys::INTERNET_REACHABILITY_STRENGTH_PATH, [this](const Context&) { OnSetInternetIcon(); });
  RootPath(NetworkController::STATE_PATH, [this](const Context& c) { OnNetworkStateUpdated(c.Json()); });
  TablePath(GameTableData::ON_INITED, [this](const Context& c) { OnInited(c.Json()); });
  TablePath(BoardKeys::REMAIN, [this](const Context& c) { OnCardsLeftUpdated(c.Json()); });
  // The table store reads "players…" on the root's "board.players…".
  TablePath(Table() ? TABLE_READY_PATH : BoardKeys::MY_READY, [this](const Context& c) { OnReadyUpdated(c.Json()); });
  TablePath(BoardKeys::ID, [this](const Context& c) { OnRoomIDUpdated(c.Json()); });
  TablePath(BoardKeys::COUNTDOWN, [this](const Context& c) { OnTimeUpdated(c.Json()); });
  TablePath(BoardKeys::MY_TAKEN_OVER, [this](const Context& c) { OnTakeOverUpdated(c.Json()); });
  TablePath(BoardKeys::STATE, [this](const Context& c) { OnPlayingStateUpdated(c.Json()); });
  TableKey(GameTableData::ON_SET_PLAYER_INFO, [this](const Context&) { SetPlayerInfo(); });
  TableKey(GameTableData::ON_SEND_CARDS_FINISHED, [this](const Context&) { OnSendCardsFinished(); });
  TableKey(GameTableData::WIN_PROMPT, [this](const Context&) { WinPrompt(); });
  // Sent by each UIGamePlayer when its turn state changes. The seats raise it on the root store,
  // so it has to be registered there and not on the table store.
  RootEvent(UIGamePlayer::SET_PLAYING_SIGNAL, 0, [this](const Context& c) { OnSetPlayingSignal(c.Json()); });
  RootEvent(GameTableData::ON_SET_INVITE_BUTTON, 0, [this](const Context&) { OnSetInviteButton(); });
  // This subscription belongs to the speak button and not to a store, so Unregister does not cover
  // it. The token is kept for OnDisable to end it.
  _cancelStateSubscription = UISpeakButton::OnShowCancelState().Subscribe([this](bool cancel) { OnShowCancelState(cancel); });
  // OnResetTable makes both of these calls too; running them here sets up the ready button and the
  // seating without waiting for the board's next reset.
  OnSetReadyButton();
  InitSeatIndex();
}

void UIGameTable::Start() {
  PATCHABLE_VOID(Start);
  SetIsShow(false);
  BackgroundMusic::SetBGM();
  if (engine::GameObject* back = ReturnLobbyButton.Get()) back->SetActive(false);
  // Start only switches the invite button on. When IsShowInvite is false the button is left in the
  // state it already has.
  if (engine::GameObject* invite = InviteButton.Get(); invite && IsShowInvite()) invite->SetActive(true);
  Relayout();
  if (BoardInfo::RoomType() == BoardType::Private) SetWaitingPanel();
  SetPlayerInfo();
}

void UIGameTable::Update() {
  PATCHABLE_VOID(Update);
  engine::Label* clock = TimeLabel.Get();
  if (!clock) return;
  const DateTime now = gameObject()->runtime().Now();
  // The modulo keeps each number to two digits, so the text needs five characters and the
  // terminator and fits the buffer. Five past nine shows as 09:05.
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", now.Hour() % 100, now.Minute() % 100);
  clock->SetText(text);
}

void UIGameTable::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  Store::Root()->Unregister(this);
  UISpeakButton::OnShowCancelState().Unsubscribe(_cancelStateSubscription);
  // Reset so that a token that has already been given back is not kept for another use.
  _cancelStateSubscription = 0;
}

void UIGameTable::InitSeatIndex() {
  PATCHABLE_VOID(InitSeatIndex);
  if (MahjongTableView* table = View()) {
    table->InitSeatIndex(0, BoardRead::IntOf(Store::Root()->GetObj(BoardKeys::MY_ORIENTATION)));
  }
}

// ---- Derived values.

bool UIGameTable::IsShowInvite() const {
  PATCHABLE(IsShowInvite);
  if (BoardInfo::IsReplay() || BoardInfo::RoomType() != BoardType::Private) return false;
  int32_t seated = 0;
  for (int32_t i = 0; i < kSeats; ++i) {
    UIGamePlayer* seat = Seat(i);
    UIPlayerInfo* info = seat ? seat->PlayerInfo.Get() : nullptr;
    if (info && info->UID() != 0) ++seated;
  }
  return seated < BoardInfo::MaxPlayerCount();
}

bool UIGameTable::IsReady() const {
  PATCHABLE(IsReady);
  return Store::Root()->GetBool(BoardKeys::MY_READY);
}

bool UIGameTable::IsTakeOver() const {
  PATCHABLE(IsTakeOver);
  return BoardRead::IntOf(Store::Root()->GetObj(BoardKeys::MY_TAKEN_OVER)) == 1;
}

int32_t UIGameTable::RoomType() {
  PATCHABLE_STATIC(RoomType);
  return static_cast<int32_t>(BoardInfo::RoomType());
}

int32_t UIGameTable::PlayingState() {
  PATCHABLE_STATIC(PlayingState);
  return BoardInfo::PlayingState();
}

UIGamePlayer* UIGameTable::Seat(int32_t index) const {
  PATCHABLE(Seat, index);
  // The index may come straight from a message, as in OnEmotedUpdated, so an index outside the
  // list gives null instead of reading past the end.
  return index >= 0 && static_cast<size_t>(index) < GamePlayer.size() ? GamePlayer[static_cast<size_t>(index)].Get()
                                                                        : nullptr;
}

// The player's own hand is the first one in the table view with IsMe set. It is kept in _me once
// found; while there is no view or no such hand, each call searches again and returns null.
MahjongHandContainer* UIGameTable::Me() {
  PATCHABLE(Me);
  if (MahjongHandContainer* me = _me.Get()) return me;
  MahjongTableView* table = View();
  if (!table) return nullptr;
  for (const auto& seat : table->Players) {
    if (MahjongHandContainer* hand = seat.Get(); hand && hand->IsMe) {
      _me = hand;
      return hand;
    }
  }
  return nullptr;
}

void UIGameTable::SetTableActive(bool active) {
  PATCHABLE_VOID(SetTableActive, active);
  for (const auto& root : GameRoot) {
    if (engine::GameObject* object = root.Get()) object->SetActive(active);
  }
}

// ---- Seats and the waiting panel.

void UIGameTable::ShowOtherSeats() {
  PATCHABLE_VOID(ShowOtherSeats);
  const int32_t count = BoardInfo::MaxPlayerCount();
  auto show = [this](int32_t i, bool shown) {
    if (UIGamePlayer* seat = Seat(i)) shown ? seat->Show() : seat->Hide();
  };
  if (count == 3 || count == 4) {
    for (int32_t i = 1; i < kSeats; ++i) show(i, true);
  } else if (count == 2) {
    show(1, false);
    show(3, false);
    show(2, true);
  }
}

void UIGameTable::SetWaitingPanel() {
  PATCHABLE_VOID(SetWaitingPanel);
  // The panel stands in for the other seats only before the deal of the first round. In round 2,
  // or once dealing has begun, the seats are shown instead.
  if (BoardInfo::PlayingState() < BoardInfo::DEALING_STATE && BoardInfo::RoomRound() <= 1) {
    for (int32_t i = 1; i < kSeats; ++i) {
      if (UIGamePlayer* seat = Seat(i)) seat->Hide();
    }
    if (UIWaitingPanel* panel = WaitingPanel.Get()) panel->gameObject()->SetActive(true);
  } else {
    ShowOtherSeats();
  }
}

engine::Routine UIGameTable::OnDeal(JsonValue context) {
  PATCHABLE_ROUTINE(OnDeal, context);
  // Read once before the wait, so that both tests below see the same room type even if the board
  // changes while the panel is closing.
  const BoardType room = BoardInfo::RoomType();
  if (room == BoardType::Private) co_await HideWaitingPanel();
  if (room == BoardType::Gold) SetGoldRoomInfo();
}

engine::Routine UIGameTable::HideWaitingPanel() {
  PATCHABLE_ROUTINE(HideWaitingPanel);
  if (_hasHide) co_return;
  // Set before the wait, not after it: a second call that arrives while the panel is still closing
  // returns at once and does not start another hide. The seats appear only when the panel has
  // finished.
  _hasHide = true;
  if (UIWaitingPanel* panel = WaitingPanel.Get()) co_await panel->Hide();
  ShowOtherSeats();
}

void UIGameTable::OnResetTable() {
  PATCHABLE_VOID(OnResetTable);
  OnSetReadyButton();
  if (UIMahjongActionBoard* board = ActionBoard.Get()) board->HideButtons();
  if (UIPromptPanel* prompts = PromptPanel.Get()) prompts->Clear();
  if (UIWaitingPanel* panel = WaitingPanel.Get()) {
    // The panel is set both ways here, so a reset in a later round or in a room that is not
    // private also removes a panel that was still open.
    panel->gameObject()->SetActive(BoardInfo::PlayingState() < BoardInfo::DEALING_STATE &&
                                   BoardInfo::RoomType() == BoardType::Private && BoardInfo::RoomRound() < 2);
  }
  InitSeatIndex();
}

void UIGameTable::OnInited(const JsonValue& value) {
  PATCHABLE_VOID(OnInited, value);
  // A value that is not a bool, null included, hides the table like false does.
  SetTableActive(value.IsBool() && *value.If<bool>());
}

// ---- Handlers that dispatch to the children.

engine::Routine UIGameTable::DecidingRoutine(JsonValue context) {
  // Only adapts the plain handler to the routine registration; it finishes without waiting. The
  // score and declaration routines do the same.
  PATCHABLE_ROUTINE(DecidingRoutine, context);
  OnDeciding(context);
  co_return;
}

void UIGameTable::OnDeciding(const JsonValue& context) {
  PATCHABLE_VOID(OnDeciding, context);
  if (UIMahjongActionBoard* board = ActionBoard.Get()) board->ShowButtons(context);
}

engine::Routine UIGameTable::ScoreChangedRoutine(JsonValue context) {
  PATCHABLE_ROUTINE(ScoreChangedRoutine, context);
  OnScoreChanged();
  co_return;
}

void UIGameTable::OnScoreChanged() {
  PATCHABLE_VOID(OnScoreChanged);
  for (int32_t i = 0; i < kSeats; ++i) {
    UIGamePlayer* seat = Seat(i);
    if (UIPlayerInfo* info = seat ? seat->PlayerInfo.Get() : nullptr) info->UpdateScore();
  }
}

engine::Routine UIGameTable::DeclaredSucessfullyRoutine(JsonValue context) {
  PATCHABLE_ROUTINE(DeclaredSucessfullyRoutine, context);
  OnDeclaredSucessfully(context);
  co_return;
}

void UIGameTable::OnDeclaredSucessfully(const JsonValue& context) {
  PATCHABLE_VOID(OnDeclaredSucessfully, context);
  UIMahjongActionBoard* board = ActionBoard.Get();
  // The buttons go only if the confirmed id is the one on the board, so a late answer to an
  // earlier decision does not remove the choices of a newer one. The integer test comes first so
  // that other content is not read as an id.
  if (board && context.IsInteger() && BoardRead::IntOf(context) == board->BoardID()) board->HideButtons();
}

void UIGameTable::OnVoting(const JsonValue& context) {
  PATCHABLE_VOID(OnVoting, context);
  const JsonObjectPtr vote = context.Object();
  if (!vote) return;
  // The window callback can run after this table has gone, so it captures a handle and checks it
  // instead of holding a bare this. The window is stored for OnVoted to close.
  engine::Handle<UIGameTable> self = this;
  UIWindowController::CreateWindow(DELETE_ROOM_WINDOW, UIWindowState::Show, UIWindowController::DataOf(vote),
                                   [self](UIWindow* window) {
                                     if (UIGameTable* table = self.Get(); table && window) table->_DeleteRoomWindow = window;
                                   });
}

engine::Routine UIGameTable::OnVoted(JsonValue context) {
  PATCHABLE_ROUTINE(OnVoted, context);
  auto* window = dynamic_cast<UIWindow*>(_DeleteRoomWindow.Get());
  if (!window) co_return;
  const JsonObjectPtr vote = context.Object();
  // State 1 closes the window at once. Other outcomes, and a context that is not an object, leave
  // it up for VOTE_CLOSE_DELAY first.
  if (vote && BoardRead::Int(vote, "state") == 1) {
    window->SetCurrentWindowState(UIWindowState::Hide);
    co_return;
  }
  co_await engine::WaitSeconds(VOTE_CLOSE_DELAY);
  // Looked up again because the window may have been destroyed during the wait, which would leave
  // the earlier pointer dangling.
  if (auto* still = dynamic_cast<UIWindow*>(_DeleteRoomWindow.Get())) still->SetCurrentWindowState(UIWindowState::Hide);
  _DeleteRoomWindow = engine::Handle<engine::Object>();
}

void UIGameTable::OnEmotedUpdated(const JsonValue& context) {
  PATCHABLE_VOID(OnEmotedUpdated, context);
  const JsonObjectPtr emote = context.Object();
  if (!emote) return;
  UIGamePlayer* seat = Seat(BoardRead::Int(emote, "index"));
  if (engine::GameObject* bubble = seat ? seat->Bubble.Get() : nullptr) {
    engine::SendMessage(bubble, "PopBubble", engine::Argument(JsonUtil::Get<std::string>(emote, "key")));
  }
}

void UIGameTable::OnRoundsUpdated(const JsonValue& context) {
  PATCHABLE_VOID(OnRoundsUpdated, context);
  const JsonObjectPtr answer = context.Object();
  // An answer whose identity differs from _identity belongs to another request and is dropped, so
  // it does not open a window here.
  if (!answer || BoardRead::Int(answer, "identity") != _identity) return;
  const JsonValue* rounds = answer->Find("rounds");
  UIWindowController::CreateWindow(RESULT_STREAM_WINDOW, UIWindowState::Show,
                                   rounds && rounds->IsArray() ? engine::Argument(*rounds) : engine::Argument());
}

void UIGameTable::OnDiscarded() {
  PATCHABLE_VOID(OnDiscarded);
  if (UIMahjongActionBoard* board = ActionBoard.Get()) {
    // Resetting the tip is what sets a discard apart from a draw, which otherwise clears the same
    // buttons and prompts.
    board->ResetTip();
    board->HideButtons();
  }
  if (UIPromptPanel* prompts = PromptPanel.Get()) prompts->Hide();
}

void UIGameTable::OnDrawn() {
  PATCHABLE_VOID(OnDrawn);
  if (UIMahjongActionBoard* board = ActionBoard.Get()) board->HideButtons();
  if (UIPromptPanel* prompts = PromptPanel.Get()) prompts->Hide();
}

void UIGameTable::SetPlayerInfo() {
  PATCHABLE_VOID(SetPlayerInfo);
  SetRoundLabel();
  OnScoreChanged();
}

// ---- Ready-hand prompts.

void UIGameTable::WinPrompt() {
  PATCHABLE_VOID(WinPrompt);
  MahjongHandContainer* me = Me();
  UIPromptPanel* prompts = PromptPanel.Get();
  // Prompts are placed through the hand's select listener and its camera, so without a hand, a
  // panel or a listener there is nothing to do.
  if (!me || !prompts || !me->SelectListener()) return;
  const std::vector<MahjongView*> views = me->Mahjongs();
  std::vector<Card> tiles;
  // The tiles are all copied before any address is taken: hand holds pointers into this vector,
  // and growing it afterwards would move the cards. The vector also has to live as long as hand is
  // in use.
  tiles.reserve(views.size());
  for (MahjongView* view : views) tiles.push_back(view->Data());
  CardList hand;
  for (const Card& tile : tiles) hand.push_back(&tile);
  const ReadyHandPrompt prompt = _rule.GetReadyHandPrompt(hand);
  // The hand camera sees the hand; the interface is drawn through the main camera.
  engine::Camera* handCamera = me->SelectListener()->TargetCamera.Get();
  engine::Camera* main = engine::Camera::Main();
  // With no hand camera the main one serves for both steps of the conversion below.
  if (!handCamera) handCamera = main;
  // A prompt stands over the hand tile of its id; of tiles sharing an id (which the
  // server should never send) the last one holds it, each id prompted once, so that
  // duplicates cost nothing more than their number.
  std::unordered_map<int32_t, MahjongView*> lastOfId;
  for (MahjongView* view : views) lastOfId[view->Data().Id()] = view;
  std::unordered_map<int32_t, size_t> promptOfId;
  std::vector<std::pair<const Card*, PromptWaits>> shown;
  for (const auto& [tile, waits] : prompt) {
    // Skips discards that leave no waits and tiles that are not in the hand. The second test also
    // ensures that the lookup by id further down finds an existing view and does not insert a null
    // one.
    if (!waits || waits->empty() || !lastOfId.count(tile->Id())) continue;
    auto [at, added] = promptOfId.emplace(tile->Id(), shown.size());
    // A repeated id replaces its earlier entry but keeps that entry's place. Ids 5, 9, 5 give two
    // entries, 5 with the waits of its second occurrence and then 9.
    if (added) shown.emplace_back(tile, waits);
    else shown[at->second] = {tile, waits};
  }
  for (const auto& [tile, waits] : shown) {
    engine::Vector3 point = lastOfId[tile->Id()]->gameObject()->WorldPosition();
    // The point goes from the world to the hand camera's screen and from there back to the world
    // through the main camera, so the prompt lines up with the tile as it appears on screen. If a
    // camera is missing, the tile's own world position is used.
    if (handCamera && main) point = main->ScreenToWorldPoint(handCamera->WorldToScreenPoint(point));
    prompts->CreatePrompt(point.x, point.y, point.z, *tile, waits);
  }
}

}  // namespace qemo::mahjong
