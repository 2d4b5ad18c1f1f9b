/*
 * Turns the board's events into what the table shows: OnEnable registers a routine for each event
 * key on the root store, and these routines read the event's JSON, drive the table view and the
 * sounds, and raise keys on the scope's GameTableData. The event routines other than OnInited end
 * by awaiting the replay, whose state lives in _replay; the replay controls pass straight on to
 * it. OnDisable takes back what OnEnable registered. SetCamara stands apart and picks a camera
 * preset from the screen's shape, at the start and on each size change.
 */
#include "mahjong/table/game_table_controller.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "chat/setting_controller.h"
#include "chat/sound_player.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/table_cards.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS GameTableController

namespace qemo::mahjong {

GameTableController::~GameTableController() = default;

void GameTableController::Bind(engine::ClassBinder<GameTableController>& c) {
  c.Field("TableView", &GameTableController::TableView)
      .Field("TableCamera", &GameTableController::TableCamera)
      .Field("HandCamera", &GameTableController::HandCamera)
      .Field("Dices", &GameTableController::Dices)
      .Field("DicesMask", &GameTableController::DicesMask)
      .Field("TimeLabel", &GameTableController::TimeLabel)
      .Field("OutAreas", &GameTableController::OutAreas)
      .Field("Test", &GameTableController::Test)
      .Method("Pause", &GameTableController::Pause)
      .Method("Play", &GameTableController::Play)
      .Method("Stop", &GameTableController::Stop)
      .Method("ToNext", &GameTableController::ToNext)
      .Method("Jump", &GameTableController::Jump);
}

// Null both when the scope has no store and when its store is of another type, since the cast
// fails quietly; callers test the result.
GameTableData* GameTableController::Table() const {
  PATCHABLE(Table);
  return dynamic_cast<GameTableData*>(GetStore());
}

void GameTableController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The callback holds a bare this, so the subscription must not outlive the director; OnDisable
  // ends it by the number kept here.
  _resizeSubscription = engine::Screen::SubscribeSizeChanged([this](int, int) { SetCamara(); });
  Store* root = Store::Root();
  // Wraps a member routine in the callback form the store expects, handing it the event's context
  // as an object. The handler pointer is captured by value because the callback outlives this
  // call. Registering under this as owner lets OnDisable drop the handlers with one Unregister.
  auto routine = [this, root](const char* key, engine::Routine (GameTableController::*handler)(JsonObjectPtr)) {
    root->RegisterRoutineCallback(this, key, [this, handler](Store*, ObserverCallbackEventArgs& e) {
      return (this->*handler)(e.Context.Object());
    });
  };
  routine(BoardKeys::DEALT, &GameTableController::OnDeal);
  routine(BoardKeys::DRAWN, &GameTableController::OnAddCard);
  routine(BoardKeys::DISCARDED, &GameTableController::OnOutCard);
  routine(BoardKeys::DECLARED, &GameTableController::OnMahjongAction);
  routine(BoardKeys::FINISHED, &GameTableController::OnFinished);
  routine(BoardKeys::INITED, &GameTableController::OnInited);
  if (GameTableData* table = Table()) {
    table->RegisterCallBack(this, GameTableData::ON_RESET_TABLE,
                            [this](Store*, ObserverCallbackEventArgs&) { OnResetTable(); });
  } else {
    engine::Log::Error(Describe() + ": not inside the scope of a GameTableData store");
  }
}

void GameTableController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UIStoreComponent::OnDisable();
  // Also when the scope gave no store, the root handlers go.
  Store::Root()->Unregister(this);
  engine::Screen::UnsubscribeSizeChanged(_resizeSubscription);
  _resizeSubscription = 0;
  // The time scale belongs to the whole runtime, so a replay speed still in force would otherwise
  // go on after the director is disabled.
  if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->SetTimeScale(1);
}

void GameTableController::Start() {
  PATCHABLE_VOID(Start);
  SettingController::Init();
  SetCamara();
  if (BoardInfo::IsReplay()) ReplayGame();
}

void GameTableController::Update() {
  PATCHABLE_VOID(Update);
  // Test works as a one-shot switch: once set, it logs the screen size a single time and clears
  // itself.
  if (!Test) return;
  Test = false;
  engine::Log::Info(std::to_string(engine::Screen::Width()) + "  " + std::to_string(engine::Screen::Height()));
}

void GameTableController::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  StopAllRoutines();
}

void GameTableController::SetCamara() {
  PATCHABLE_VOID(SetCamara);
  // Both sides are cast first, as whole-number division would make 1280 x 800 come out as 1
  // instead of 1.6.
  const float a = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
  // Ratios are matched within a small band because they are rounded floats. 1024 x 768 (1.333) and
  // 1440 x 960 (1.5) take the second preset; 1280 x 800 (1.6) takes the first with the field of
  // view raised by 1. A ratio outside these bands, such as 1920 x 1080 (1.78), takes the first
  // preset unchanged.
  if ((a > 1.32f && a < 1.34f) || (a > 1.49f && a < 1.51f)) {
    ApplyPreset(fieldOfView_2, position_2, rotaition_2, orthographicSize_2, h_position_2, out_position_2);
  } else if (a > 1.59f && a < 1.61f) {
    ApplyPreset(fieldOfView_1 + 1, position_1, rotaition_1, orthographicSize_1, h_position_1, out_position_1);
  } else {
    ApplyPreset(fieldOfView_1, position_1, rotaition_1, orthographicSize_1, h_position_1, out_position_1);
  }
}

// Each target is optional and is passed over when its handle is empty, so a scene without, say, a
// hand camera still gets the rest of the preset.
void GameTableController::ApplyPreset(float fieldOfView, engine::Vector3 position, engine::Vector3 rotation,
                                      float orthographicSize, engine::Vector3 handPosition,
                                      engine::Vector3 outPosition) {
  PATCHABLE_VOID(ApplyPreset, fieldOfView, position, rotation, orthographicSize, handPosition, outPosition);
  if (engine::Camera* camera = TableCamera.Get()) {
    camera->SetFieldOfView(fieldOfView);
    camera->gameObject()->SetLocalPosition(position);
    camera->gameObject()->SetLocalEulerAngles(rotation);
  }
  if (engine::Camera* camera = HandCamera.Get()) {
    camera->SetOrthographicSize(orthographicSize);
    camera->gameObject()->SetLocalPosition(handPosition);
  }
  if (OutAreas) OutAreas->SetLocalPosition(outPosition);
  // The label copies only the camera's rotation about x, so it tilts with the view; its position
  // is the same for both presets.
  if (TimeLabel) {
    TimeLabel->SetLocalEulerAngles({rotation.x, 180, 0});
    TimeLabel->SetLocalPosition({-1.6f, 0.1f, 1.95f});
  }
}

void GameTableController::OnResetTable() {
  PATCHABLE_VOID(OnResetTable);
  if (TableView) TableView->ResetTable();
}

// Static and given a handle, so that a routine can call it after a wait without touching a
// director that may be gone. Nothing is raised then, nor when the scope has no GameTableData.
void GameTableController::Raise(const engine::Handle<GameTableController>& self, const char* key) {
  PATCHABLE_STATIC_VOID(Raise, self, key);
  GameTableController* director = self.Get();
  if (!director) return;
  if (GameTableData* table = director->Table()) table->Do(key);
}

// The director's handlers of the board's events. Each is a routine run by the store's
// dispatcher; after its first wait it reaches the director and the table only through
// handles, since the scene may unload meanwhile.
namespace {

using engine::Handle;
using ActionType = MahjongTableView::ActionType;
using Operation = SoundPlayer::MahjongOperation;

Sex SeatSex(int32_t index) {
  return SoundPlayer::SexOf(BoardRead::IntOf(Store::Root()->GetObj(BoardTree::SeatPath(index) + ".sex")));
}

// The first tile of "cards"; an empty or missing list is logged (an id that names no tile
// is, by TableCards) and gives none.
bool FirstCard(const JsonObjectPtr& context, const char* event, Card& card) {
  const JsonArrayPtr cards = BoardRead::Array(context, "cards");
  if (TableCards::First(cards, TableCards::Where(event, "cards"), card)) return true;
  if (!cards || cards->empty()) engine::Log::Warning(std::string(event) + ": no tile in \"cards\"");
  return false;
}

// What one meld type leads to: the action given to the view, the word for the log (null for none),
// and whether a call is spoken. For melds other than a win, operation counts only when callOut is
// true.
struct MeldKind {
  ActionType type = ActionType::Chi;
  const char* word = nullptr;
  bool callOut = false;
  Operation operation = Operation::Chi;
};

// The braced values follow the field order of MeldKind. OtherKong reaches the view as Chi but is
// spoken as Gang, and RobbedKong is logged without a call, so its operation is mere filler. A type
// that matches no case still reaches the view as Chi, with neither a word nor a call.
MeldKind KindOf(int32_t type) {
  switch (MeldCode::Decode(type)) {
    case MeldCode::Kind::Chow: return {ActionType::Chi, nullptr, true, Operation::Chi};
    case MeldCode::Kind::Pung: return {ActionType::Peng, "碰", true, Operation::Peng};
    case MeldCode::Kind::ConcealedKong: return {ActionType::AnGang, "暗杠", true, Operation::Gang};
    case MeldCode::Kind::ExposedKong: return {ActionType::Gang, "明杠", true, Operation::Gang};
    case MeldCode::Kind::AddedKong: return {ActionType::PengGang, "碰杠", true, Operation::Gang};
    case MeldCode::Kind::OtherKong: return {ActionType::Chi, nullptr, true, Operation::Gang};
    case MeldCode::Kind::Win: return {ActionType::Hu, "胡", true, Operation::Hu};
    case MeldCode::Kind::RobbedKong: return {ActionType::QiangGang, "抢杠", false, Operation::Chi};
    case MeldCode::Kind::Other: break;
  }
  return {ActionType::Chi, nullptr, false, Operation::Chi};
}

// The players as the bonus window gets them: a copy without the bonuses whose "card" is
// a tile id that names no tile, since that window (outside the mahjong table) reads it
// unchecked. A bonus without a "card" stays as it was.
JsonArrayPtr BonusPlayers(const JsonArrayPtr& players) {
  // The erase below changes the bonus arrays in place through their pointers, so it must work on a
  // copy: OnFinished still hands the board itself to the result window.
  JsonArrayPtr copy = JsonUtil::Copy(players);
  if (!copy) return copy;
  for (size_t i = 0; i < copy->size(); ++i) {
    const JsonArrayPtr bonuses = BoardRead::Array(BoardRead::Object((*copy)[i].Object(), "result"), "bonuses");
    if (!bonuses) continue;
    const std::string where =
        TableCards::Where(BoardKeys::FINISHED, "players[" + std::to_string(i) + "].result.bonuses");
    // Of three bonuses, one with a tile's id, one with an id that names no tile and one without a
    // card, the first and third stay. The null test has to come first, since Id gives none for a
    // missing card too and the third would be lost. Each dropped bonus gets its own warning, with
    // the player's position in it.
    std::erase_if(*bonuses, [&where](const JsonValue& bonus) {
      const JsonValue card = JsonUtil::Get<JsonValue>(bonus.Object(), "card");
      return !card.IsNull() && !TableCards::Id(card, where);
    });
  }
  return copy;
}

}  // namespace

// The last step shared by the event routines other than OnInited. It is static and tests the
// handle on entry because the waits before it may have outlived the director; in that case it ends
// at once and the event is done.
engine::Routine GameTableController::ReplayWaiting(Handle<GameTableController> self) {
  PATCHABLE_STATIC_ROUTINE(ReplayWaiting, self);
  if (!self) co_return;
  co_await self->_replay.ReplayWaiting(engine::Handle<engine::Object>(self.Get()));
}

engine::Routine GameTableController::OnInited(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnInited, board);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  // While the deal is on, the view is left alone, since OnDeal resets and fills it itself. In
  // other states the old tiles are cleared before the snapshot is laid out.
  if (BoardInfo::PlayingState() != BoardInfo::DEALING_STATE) {
    if (view) {
      view->ResetTable();
      view->UpdateTableView(board);
    }
    co_await engine::NextFrame();
    // The state is read again because it may have changed during the frame's wait; only a game in
    // play reports its cards as dealt.
    if (BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE) {
      Raise(self, GameTableData::ON_SEND_CARDS_FINISHED);
    }
  }
  Raise(self, GameTableData::ON_SET_INVITE_BUTTON);
  Raise(self, GameTableData::WIN_PROMPT);
}

engine::Routine GameTableController::OnDeal(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnDeal, context);
  Handle<GameTableController> self(this);
  // Copied into locals before the first wait, because reading the members later would itself go
  // through this.
  Handle<MahjongTableView> view = TableView;
  Handle<DiceController> dices = Dices;
  Handle<engine::GameObject> mask = DicesMask;
  if (view) view->ResetTable();
  Raise(self, GameTableData::ON_SET_INVITE_BUTTON);
  Raise(self, GameTableData::ON_SET_PLAYER_INFO);
  const int32_t banker = BoardRead::Int(context, "bankerIndex");
  const std::vector<Card> tiles =
      TableCards::FromIds(BoardRead::Array(context, "cards"), TableCards::Where(BoardKeys::DEALT, "cards"));
  std::vector<int32_t> dice;
  if (JsonArrayPtr values = BoardRead::Array(context, "dices")) {
    for (const JsonValue& v : *values) dice.push_back(BoardRead::IntOf(v));
  }
  // Faces of any size add up without overflow; the wall bounds what it takes of them.
  int64_t total = 0;
  for (int32_t d : dice) total += d;
  int32_t sum = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  // Without two dice there is no dice point: the wall breaks at none and nothing rolls.
  if (dice.size() < 2) {
    engine::Log::Warning(std::string(BoardKeys::DEALT) + ": " + std::to_string(dice.size()) + " dice instead of two");
    sum = 0;
  }
  // The wall is first shown as it stood before the deal: the remaining tiles plus one hand for
  // each seat. With 84 remaining, 13 tiles in the hand and four players that is 84 + 13 x 4 = 136.
  // The sum is made in 64 bits, so it is clamped rather than wrapped.
  const int64_t standing = int64_t{BoardRead::Int(context, "remain")} +
                           static_cast<int64_t>(tiles.size()) * BoardInfo::MaxPlayerCount();
  const auto left = static_cast<int32_t>(std::clamp<int64_t>(standing, INT32_MIN, INT32_MAX));
  if (view) view->ShowMahjongsWall(sum, banker, left);
  // The mask stays inactive through the roll and the deal, and is set active again once the tiles
  // are out.
  if (mask) mask->SetActive(false);
  if (dices && dice.size() >= 2) dices->Play(dice[0], dice[1]);
  // This wait also runs when nothing was rolled, so the deal that follows keeps its timing.
  co_await engine::WaitSeconds(kDiceWait);
  // The dealing goes on after this call returns, so the loop below looks at IsPlaying once a
  // frame. It tests the handle first, which ends the loop if the view is unloaded halfway.
  if (view) view->SendMahjongs(banker, tiles);
  while (view && view->IsPlaying) co_await engine::NextFrame();
  Raise(self, GameTableData::ON_SEND_CARDS_FINISHED);
  if (mask) mask->SetActive(true);
  co_await ReplayWaiting(self);
}

engine::Routine GameTableController::OnAddCard(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnAddCard, context);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  const int32_t index = BoardRead::Int(context, "index");
  Card card;
  if (FirstCard(context, BoardKeys::DRAWN, card)) {
    if (view) view->AddMahjongs(index, card, BoardRead::Bool(context, "docking"));
    engine::Log::Info("摸牌:" + card.ToString());
  }
  // The wait and the prompt stand outside the branch above, so a draw whose tile could not be read
  // takes as long as any other and still prompts. Only a draw by seat 0 raises the prompt.
  co_await engine::WaitSeconds(kDrawWait);
  if (index == 0) Raise(self, GameTableData::WIN_PROMPT);
  co_await ReplayWaiting(self);
}

engine::Routine GameTableController::OnOutCard(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnOutCard, context);
  Handle<GameTableController> self(this);
  const int32_t index = BoardRead::Int(context, "index");
  Card card;
  if (FirstCard(context, BoardKeys::DISCARDED, card)) {
    // TableView is read straight from the member here, which holds only as long as no co_await
    // comes before it; the same goes for OnMahjongAction.
    if (TableView) TableView->OutMahjongs(index, card);
    SoundPlayer::ReadCard(card, SeatSex(index));
  }
  co_await ReplayWaiting(self);
}

engine::Routine GameTableController::OnMahjongAction(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnMahjongAction, context);
  Handle<GameTableController> self(this);
  const int32_t index = BoardRead::Int(context, "index");
  const JsonObjectPtr meld = BoardRead::Object(context, "meld");
  const std::optional<int32_t> claimed =
      TableCards::Id(JsonUtil::Get<JsonValue>(meld, "card"), TableCards::Where(BoardKeys::DECLARED, "meld.card"));
  // A meld without a readable "card" is not dropped: it goes on to the view with a default Card.
  const Card card = claimed ? Card(*claimed) : Card();
  const std::vector<Card> cards =
      TableCards::FromIds(BoardRead::Array(meld, "cards"), TableCards::Where(BoardKeys::DECLARED, "meld.cards"));
  const int32_t origin = BoardRead::Int(meld, "originIndex");
  const int32_t type = BoardRead::Int(meld, "type");
  const int32_t id = BoardRead::Int(meld, "id");
  const Sex sex = SeatSex(index);
  const MeldKind kind = KindOf(type);
  if (kind.word) engine::Log::Info(std::string(kind.word) + card.ToString());
  // A win takes its own path: the view gets the winning tile and its origin but no meld id or tile
  // list, the call has its own delay, and no prompt is raised. Other melds, even of an unknown
  // type, do raise WIN_PROMPT once the view has been told.
  if (kind.type == ActionType::Hu) {
    if (TableView) TableView->OnAddHuCard(index, card, origin);
    SoundPlayer::ReadOperation(Operation::Hu, sex, kHuCallDelay);
  } else {
    if (TableView) TableView->AddMahjongAction(id, index, kind.type, cards, card, origin);
    if (kind.callOut) SoundPlayer::ReadOperation(kind.operation, sex, _ReadOperationDelay);
    Raise(self, GameTableData::WIN_PROMPT);
  }
  co_await ReplayWaiting(self);
}

engine::Routine GameTableController::OnFinished(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnFinished, board);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  // A result window left from before is hidden now, since the new one may come only after several
  // waits.
  UIWindowController::SetWindowState(RESULT_WINDOW, UIWindowState::Hide);
  const JsonArrayPtr players = BoardRead::Array(board, "players");
  const JsonObjectPtr me = players && !players->empty() ? (*players)[0].Object() : nullptr;
  // When the first player is already marked ready, the reveal of the hands, the bonus window and
  // their waits are skipped, and the result opens at once.
  if (!BoardRead::Bool(me, "ready")) {
    std::vector<std::vector<Card>> lists;
    bool bonuses = false;
    // The copy has the same players in the same order and only its bonus lists may be shorter, so
    // i means the same seat in both arrays below.
    const JsonArrayPtr shown = BonusPlayers(players);
    if (players) {
      for (size_t i = 0; i < players->size(); ++i) {
        // A seat without tiles still adds an empty list, so that position i in lists stays seat i;
        // leaving it out would shift the later hands to the wrong seats.
        lists.push_back(TableCards::FromIds(
            BoardRead::Array((*players)[i].Object(), "cards"),
            TableCards::Where(BoardKeys::FINISHED, "players[" + std::to_string(i) + "].cards")));
        // Asked of the filtered copy, so a player whose only bonus was dropped does not cause a
        // bonus window to open.
        const JsonArrayPtr b = BoardRead::Array(BoardRead::Object((*shown)[i].Object(), "result"), "bonuses");
        if (b && !b->empty()) bonuses = true;
      }
    }
    co_await engine::WaitSeconds(kResultRevealWait);
    if (view) view->ShowHandMahjongs(lists);
    co_await engine::WaitSeconds(kResultShowWait);
    if (bonuses) {
      // The window is told to hide after kBonusWait, the same time this routine then waits, so the
      // result follows as the bonuses go. The callback captures nothing and thus does not depend
      // on the director still being there.
      UIWindowController::CreateWindow(BONUS_WINDOW, UIWindowState::Show, JsonValue(shown), [](UIWindow* window) {
        if (window) engine::Invoke(window, "HideWindow", kBonusWait);
      });
      co_await engine::WaitSeconds(kBonusWait);
    }
  }
  UIWindowController::CreateWindow(RESULT_WINDOW, UIWindowState::Show, UIWindowController::DataOf(board));
  co_await ReplayWaiting(self);
}

// The director's replay controls: the shared replay loop and speed, hosted by the director.
int32_t GameTableController::ReplayLoops() const {
  PATCHABLE(ReplayLoops);
  return _replay.ReplayLoops();
}

void GameTableController::ReplayGame() {
  PATCHABLE_VOID(ReplayGame);
  _replay.ReplayGame();
}

bool GameTableController::IsPause() const {
  PATCHABLE(IsPause);
  return _replay.IsPause();
}

void GameTableController::SetIsPause(bool pause) {
  PATCHABLE_VOID(SetIsPause, pause);
  _replay.SetIsPause(pause);
}

// Bound by name in Bind, as are Play, Stop, ToNext and Jump; the other replay controls here have
// no such binding.
void GameTableController::Pause() {
  PATCHABLE_VOID(Pause);
  _replay.Pause();
}

void GameTableController::Play() {
  PATCHABLE_VOID(Play);
  _replay.Play();
}

void GameTableController::Stop() {
  PATCHABLE_VOID(Stop);
  _replay.Stop();
}

GameTableController::ReplaySpeed GameTableController::ControllerReplaySpeed() const {
  PATCHABLE(ControllerReplaySpeed);
  return _replay.ControllerReplaySpeed();
}

float GameTableController::TimeScaleOf(ReplaySpeed speed, bool& known) {
  PATCHABLE_STATIC(TimeScaleOf, speed, known);
  return TableReplay::TimeScaleOf(speed, known);
}

void GameTableController::SetReplaySpeed(ReplaySpeed speed) {
  PATCHABLE_VOID(SetReplaySpeed, speed);
  _replay.SetReplaySpeed(speed);
}

void GameTableController::Jump(int32_t stepIndex) {
  PATCHABLE_VOID(Jump, stepIndex);
  _replay.Jump(stepIndex);
}

void GameTableController::ToNext() {
  PATCHABLE_VOID(ToNext);
  _replay.ToNext();
}

engine::Routine GameTableController::Next() {
  PATCHABLE_ROUTINE(Next);
  // Awaited rather than merely called, so that this routine ends only when the shared one has;
  // Replaying does the same.
  co_await _replay.Next();
}

engine::Routine GameTableController::Replaying() {
  PATCHABLE_ROUTINE(Replaying);
  co_await _replay.Replaying();
}

}  // namespace qemo::mahjong
