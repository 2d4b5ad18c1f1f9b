// The director's handlers of the board's events. Each is a routine run by the store's
// dispatcher; after its first wait it reaches the director and the table only through
// handles, since the scene may unload meanwhile.
#include <string>
#include <vector>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/patch_slot.h"
#include "core/json_util.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/sound_player.h"
#include "mahjong/table/table_cards.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS GameTableController

namespace qemo::mahjong {

namespace {

using engine::Handle;
using ActionType = MahjongTableView::ActionType;
using Operation = SoundPlayer::MahjongOperation;

// Reads the sex from the root store at the moment of the call, so the voice follows the seat's
// present occupant.
Sex SeatSex(int32_t index) {
  return SoundPlayer::SexOf(Store::Root()->GetInt(BoardTree::SeatPath(index) + ".sex"));
}

// The first tile of "cards"; an empty or broken list is logged and gives none.
bool FirstCard(const JsonObjectPtr& context, const char* event, Card& card) {
  if (TableCards::First(BoardRead::Array(context, "cards"), card)) return true;
  engine::Log::Warning(std::string(event) + ": no tile in \"cards\"");
  return false;
}

// How one meld is shown and spoken: word labels the log line and null means no line, while
// operation counts only when callOut is true. The win branch of OnMahjongAction goes by type alone
// and names its own operation and delay.
struct MeldKind {
  ActionType type = ActionType::Chi;
  const char* word = nullptr;
  bool callOut = false;
  Operation operation = Operation::Chi;
};

// Turns a board meld code into its table action and call. An OtherKong is laid out as a Chi but
// called as a Gang; a RobbedKong changes the table silently; an unlisted kind falls through to a
// silent Chi, so its tiles still reach the view.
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

}  // namespace

// The replay gate, awaited by the handlers as their last step. It raises _isBeginWaiting, which
// Next() waits for and then clears; seeing it cleared lets the handler end. Outside a replay it
// returns at once. It is static and takes a handle because the director may be gone before or
// during the wait, which also ends it.
engine::Routine GameTableController::ReplayWaiting(Handle<GameTableController> self) {
  PATCHABLE_STATIC_ROUTINE(ReplayWaiting, self);
  if (!BoardInfo::IsReplay()) co_return;
  if (!self) co_return;
  self->_isBeginWaiting = true;
  while (self && self->_isBeginWaiting) co_await engine::NextFrame();
}

// Rebuilds the table from a whole board, for instance on joining a game under way. It does not
// pass the replay gate.
engine::Routine GameTableController::OnInited(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnInited, board);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  // While the board is dealing, the rebuild is skipped and the tiles are left to the deal's own
  // animation.
  if (BoardInfo::PlayingState() != BoardInfo::DEALING_STATE) {
    if (view) {
      view->ResetTable();
      view->UpdateTableView(board);
    }
    co_await engine::NextFrame();
    // The state is read again because the board may have moved on during the frame just waited;
    // only a game in play counts as dealt.
    if (BoardInfo::PlayingState() == BoardInfo::PLAYING_STATE) {
      Raise(self, GameTableData::ON_SEND_CARDS_FINISHED);
    }
  }
  Raise(self, GameTableData::ON_SET_INVITE_BUTTON);
  Raise(self, GameTableData::WIN_PROMPT);
}

// Plays the deal in a fixed order: clear the table, build the wall, roll the dice, hand out the
// tiles, then announce the end. The handles are copied up front because the members cannot be read
// once the director is gone.
engine::Routine GameTableController::OnDeal(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnDeal, context);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  Handle<DiceController> dices = Dices;
  Handle<engine::GameObject> mask = DicesMask;
  if (view) view->ResetTable();
  Raise(self, GameTableData::ON_SET_INVITE_BUTTON);
  Raise(self, GameTableData::ON_SET_PLAYER_INFO);
  const int32_t banker = BoardRead::Int(context, "bankerIndex");
  const std::vector<Card> tiles = TableCards::FromIds(BoardRead::Array(context, "cards"));
  std::vector<int32_t> dice;
  if (JsonArrayPtr values = BoardRead::Array(context, "dices")) {
    for (const JsonValue& v : *values) dice.push_back(BoardRead::IntOf(v));
  }
  int32_t sum = 0;
  for (int32_t d : dice) sum += d;
  // Without two dice there is no dice point: the wall breaks at none and nothing rolls.
  if (dice.size() < 2) {
    engine::Log::Warning(std::string(BoardKeys::DEALT) + ": " + std::to_string(dice.size()) + " dice instead of two");
    sum = 0;
  }
  // The wall is built as it stood before the deal, so the dealt hands are added back to the
  // remaining tiles: 84 remaining and 13 tiles for each of 4 players give 84 + 52 = 136.
  const int32_t left = BoardRead::Int(context, "remain") +
                       static_cast<int32_t>(tiles.size()) * BoardInfo::MaxPlayerCount();
  if (view) view->ShowMahjongsWall(sum, banker, left);
  // The mask is off from the roll until the last tile is dealt.
  if (mask) mask->SetActive(false);
  if (dices && dice.size() >= 2) dices->Play(dice[0], dice[1]);
  // This wait runs even when no dice roll, so the deal keeps the same pace.
  co_await engine::WaitSeconds(kDiceWait);
  if (view) view->SendMahjongs(banker, tiles);
  while (view && view->IsPlaying) co_await engine::NextFrame();
  Raise(self, GameTableData::ON_SEND_CARDS_FINISHED);
  if (mask) mask->SetActive(true);
  // The gate comes after the deal's animation, so a replay cannot step on while tiles are still
  // being handed out.
  co_await ReplayWaiting(self);
}

// A draw without a readable tile skips the animation but still waits, prompts and passes the gate;
// otherwise the replay loop would hang in Next().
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
  co_await engine::WaitSeconds(kDrawWait);
  // Only a draw by seat 0, the player's own, refreshes the win prompt, and only after the short
  // draw wait.
  if (index == 0) Raise(self, GameTableData::WIN_PROMPT);
  co_await ReplayWaiting(self);
}

engine::Routine GameTableController::OnOutCard(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnOutCard, context);
  Handle<GameTableController> self(this);
  const int32_t index = BoardRead::Int(context, "index");
  Card card;
  if (FirstCard(context, BoardKeys::DISCARDED, card)) {
    // TableView is read straight from the member because nothing has been awaited yet.
    if (TableView) TableView->OutMahjongs(index, card);
    SoundPlayer::ReadCard(card, SeatSex(index));
  }
  co_await ReplayWaiting(self);
}

// Shows a chow, pung, kong or win on the table and speaks its call. All work on the director's
// members is done before the only wait, the replay gate.
engine::Routine GameTableController::OnMahjongAction(JsonObjectPtr context) {
  PATCHABLE_ROUTINE(OnMahjongAction, context);
  Handle<GameTableController> self(this);
  const int32_t index = BoardRead::Int(context, "index");
  const JsonObjectPtr meld = BoardRead::Object(context, "meld");
  Card card;
  // The single tile is wrapped in a one-element array so that it goes through the same parser as
  // the lists. The result is not checked: a meld without a readable tile is still shown.
  TableCards::First(MakeArray({JsonUtil::Get<JsonValue>(meld, "card")}), card);
  const std::vector<Card> cards = TableCards::FromIds(BoardRead::Array(meld, "cards"));
  const int32_t origin = BoardRead::Int(meld, "originIndex");
  const int32_t type = BoardRead::Int(meld, "type");
  const int32_t id = BoardRead::Int(meld, "id");
  const Sex sex = SeatSex(index);
  const MeldKind kind = KindOf(type);
  if (kind.word) engine::Log::Info(std::string(kind.word) + card.ToString());
  // A win tile goes to the view's win call instead of the melds, is spoken after its own longer
  // delay, and leaves the win prompt alone.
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

// Ends the round: reveals the hands, shows the bonus window if a player has bonuses, then the
// result window. With the waits at 1, 1.7 and 2 seconds, the result comes after 2.7 seconds, or
// 4.7 with bonuses.
engine::Routine GameTableController::OnFinished(JsonObjectPtr board) {
  PATCHABLE_ROUTINE(OnFinished, board);
  Handle<GameTableController> self(this);
  Handle<MahjongTableView> view = TableView;
  UIWindowController::SetWindowState(RESULT_WINDOW, UIWindowState::Hide);
  const JsonArrayPtr players = BoardRead::Array(board, "players");
  const JsonObjectPtr me = players && !players->empty() ? (*players)[0].Object() : nullptr;
  // Entry 0 is the player's own seat. If that player is already ready for the next round, the
  // reveal and the bonuses are skipped and the result opens at once.
  if (!BoardRead::Bool(me, "ready")) {
    std::vector<std::vector<Card>> lists;
    bool bonuses = false;
    if (players) {
      for (const JsonValue& player : *players) {
        const JsonObjectPtr p = player.Object();
        // A player without cards still adds a list, so a list's position stays equal to the
        // player's index.
        lists.push_back(TableCards::FromIds(BoardRead::Array(p, "cards")));
        const JsonArrayPtr b = BoardRead::Array(BoardRead::Object(p, "result"), "bonuses");
        if (b && !b->empty()) bonuses = true;
      }
    }
    co_await engine::WaitSeconds(kResultRevealWait);
    if (view) view->ShowHandMahjongs(lists);
    co_await engine::WaitSeconds(kResultShowWait);
    if (bonuses) {
      UIWindowController::CreateWindow(BONUS_WINDOW, UIWindowState::Show, JsonValue(players), [](UIWindow* window) {
        // The window hides itself after the same time this routine waits below, so the result
        // window follows as the bonuses leave.
        if (window) engine::Invoke(window, "HideWindow", kBonusWait);
      });
      co_await engine::WaitSeconds(kBonusWait);
    }
  }
  UIWindowController::CreateWindow(RESULT_WINDOW, UIWindowState::Show, UIWindowController::DataOf(board));
  co_await ReplayWaiting(self);
}

}  // namespace qemo::mahjong
