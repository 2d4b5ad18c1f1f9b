#include "app/scripted_player.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "app/store_dump.h"
#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/tween/tweens.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/table/mahjong_hand_container.h"
#include "mahjong/table/mahjong_table_view.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_object_listener.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::app {

namespace {

bool Shown(const engine::GameObject* object) { return object && engine::Input::TakesTaps(object); }

bool Moving(const engine::GameObject* object) {
  for (; object; object = object->Parent()) {
    if (engine::Tweens::IsTweening(object)) return true;
  }
  return false;
}

}  // namespace

int64_t ScriptedPlayer::PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %lld kB", &kb) == 1) return kb;
  }
  return 0;
}

std::string ScriptedPlayer::Seconds(const engine::Runtime& runtime) const {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", runtime.UnscaledTime());
  return text;
}

void ScriptedPlayer::Act(const std::string& what) {
  engine::Log::Info(std::string(LOG_PREFIX) + what);
  settle_ = SETTLE_FRAMES;
}

void ScriptedPlayer::Frame(const engine::Runtime& runtime) {
  const bool replay = BoardInfo::IsReplay();
  if (runtime.Find(TABLE_VIEW)) {
    atTable_ = true;
  } else if (atTable_ && runtime.Find(LOBBY_ROOT)) {
    atTable_ = false;
    out_ << "=== lobby at " << Seconds(runtime) << " s\n" << std::flush;
  }
  if (replay) return;
  // The round's end is printed before anything is tapped, taken over or not.
  WatchRoundEnd(runtime);
  if (settle_ > 0) {
    --settle_;
    return;
  }
  if (mahjong::UIMahjongActionBoard::IsTakeOver()) return;

  if (finalShown_ && !finalAnswered_ && TapWhenShown(runtime, FINAL_RESULT, FINAL_RESULT_END, "returning to the lobby")) {
    finalAnswered_ = true;
    return;
  }
  if (resultShown_ && !resultAnswered_ && TapWhenShown(runtime, RESULT_WINDOW, RESULT_READY, "continuing after the round")) {
    resultAnswered_ = true;
    return;
  }
  if (!atTable_) return;
  if (GetReady(runtime)) return;
  if (Decide(runtime)) return;
  Discard(runtime);
}

bool ScriptedPlayer::GetReady(const engine::Runtime& runtime) {
  // A table that waits for the player before its first round (a new room, a gold rematch);
  // after a round the result window's continue button readies the player.
  engine::GameObject* ready = runtime.Find(READY_BUTTON);
  if (!Shown(ready) || !Store::Root()->GetObj(BoardKeys::MY_RESULT).IsNull()) {
    readyTapped_ = false;
    return false;
  }
  if (readyTapped_) return false;
  readyTapped_ = true;
  engine::Input::Tap(ready);
  Act("getting ready (tapping " + std::string(READY_BUTTON) + ")");
  return true;
}

void ScriptedPlayer::WatchRoundEnd(const engine::Runtime& runtime) {
  Store* root = Store::Root();
  // A round's last message leaves the table waiting (state 10) with the seats' results.
  const bool ended = BoardInfo::PlayingState() == 10 && !root->GetObj(BoardKeys::MY_RESULT).IsNull();
  if (ended && !resultShown_) {
    resultShown_ = true;
    resultAnswered_ = false;
    ++rounds_;
    out_ << "=== round " << rounds_ << " end at " << Seconds(runtime) << " s, peak memory " << PeakMemoryKb()
         << " kB\n"
         << StoreDump({"board"}, [root](const std::string& path) { return root->GetObj(path); }) << std::flush;
  } else if (!ended) {
    resultShown_ = false;  // the next round has begun (also after a round played while taken over)
  }
  const bool final = WindowShown(runtime, FINAL_RESULT);
  if (final && !finalShown_) {
    finalShown_ = true;
    finalAnswered_ = false;
    out_ << "=== final result at " << Seconds(runtime) << " s\n" << std::flush;
  } else if (!final) {
    finalShown_ = false;
  }
}

bool ScriptedPlayer::WindowShown(const engine::Runtime& runtime, const char* path) {
  engine::GameObject* object = runtime.Find(path);
  auto* window = object ? object->GetComponent<UIWindow>() : nullptr;
  return window && Shown(object) && window->CurrentWindowState() == UIWindowState::Show;
}

bool ScriptedPlayer::TapWhenShown(const engine::Runtime& runtime, const char* window, const char* path,
                                  const std::string& what) {
  engine::GameObject* object = runtime.Find(path);
  if (!Shown(object) || !WindowShown(runtime, window)) return false;
  engine::Input::Tap(object);
  Act(what + " (tapping " + path + ")");
  return true;
}

bool ScriptedPlayer::Decide(const engine::Runtime& runtime) {
  engine::GameObject* boardObject = runtime.Find(ACTION_BOARD);
  auto* board = boardObject ? boardObject->GetComponent<mahjong::UIMahjongActionBoard>() : nullptr;
  if (!board) return false;
  // Each decision the board shows carries the turn it answers; one answer a decision.
  const int32_t turn = board->BoardID();
  // A button of several declarations (wins, kongs or chows) opens a row of choices: the
  // first will do.
  if (engine::GameObject* choices = runtime.Find(CHOICES); Shown(choices) && chosenTurn_ != turn) {
    for (engine::GameObject* child : choices->Children()) {
      if (!Shown(child)) continue;
      engine::Input::Tap(child);
      chosenTurn_ = turn;
      Act("taking " + taken_ + " (tapping the choice " + child->Name() + ")");
      return true;
    }
  }
  if (!Shown(runtime.Find(ACTION_BUTTONS)) || answeredTurn_ == turn) return false;
  const auto [path, taken] = Choose(runtime, turn);
  engine::GameObject* button = runtime.Find(path);
  if (!Shown(button)) return false;
  engine::Input::Tap(button);
  answeredTurn_ = turn;
  taken_ = taken;
  Act((taken.empty() ? std::string("passing") : "taking " + taken) + " (tapping " + path + ")");
  return true;
}

std::pair<const char*, std::string> ScriptedPlayer::Choose(const engine::Runtime& runtime, int32_t turn) {
  for (const auto& [path, taken] : {std::pair{WIN_BUTTON, "the win"}, std::pair{KONG_BUTTON, "the kong"},
                                    std::pair{PUNG_BUTTON, "the pung"}}) {
    if (Shown(runtime.Find(path))) return {path, taken};
  }
  if (!Shown(runtime.Find(CHOW_BUTTON))) return {PASS_BUTTON, ""};
  // One draw a chow offer, however many frames it is on show.
  if (chowTurn_ != turn) {
    chowTurn_ = turn;
    chowTaken_ = static_cast<int>(choices_() % 100) < CHOW_PERCENT;
  }
  return chowTaken_ ? std::pair<const char*, std::string>{CHOW_BUTTON, "the chow"}
                    : std::pair<const char*, std::string>{PASS_BUTTON, ""};
}

bool ScriptedPlayer::Discard(const engine::Runtime& runtime) {
  Store* root = Store::Root();
  if (!root->GetBool(BoardKeys::MY_CAN_DISCARD)) {
    discardTurn_.reset();
    return false;
  }
  // One discard a turn (the board's turn counter, which the server's answer moves on).
  const int32_t turn = BoardTree::Turn();
  if (discardTurn_ != turn) {
    discardTurn_ = turn;
    pressedTile_ = 0;
    presses_ = 0;
    misses_ = 0;
    sentAt_.reset();
  }
  if (misses_ >= PRESSES_PER_TILE) return false;
  engine::GameObject* viewObject = runtime.Find(TABLE_VIEW);
  auto* view = viewObject ? viewObject->GetComponent<mahjong::MahjongTableView>() : nullptr;
  mahjong::MahjongHandContainer* hand = view ? view->Player(0) : nullptr;
  if (!hand) return false;
  const std::vector<mahjong::MahjongView*> tiles = hand->Mahjongs();
  if (tiles.empty()) return false;
  mahjong::MahjongView* tile = nullptr;
  for (mahjong::MahjongView* t : tiles) {
    if (pressedTile_ != 0 && t->Data().Id() == pressedTile_) tile = t;
  }
  if (presses_ > 0 && !tile) {
    // The table took the pressed tile out of the hand: the discard waits for the server.
    if (!sentAt_) sentAt_ = runtime.UnscaledTime();
    return false;
  }
  if (sentAt_) {
    // A tile still in the hand a while after its press was not taken: it is pressed again.
    if (!tile || runtime.UnscaledTime() - *sentAt_ < ANSWER_SECONDS) return false;
    engine::Log::Warning(std::string(LOG_PREFIX) + "tile " + std::to_string(pressedTile_) +
                         " is still in the hand: pressing again");
    sentAt_.reset();
    presses_ = 0;
  }
  if (!tile) {
    presses_ = 0;
    tile = hand->LastGetMahjong() ? hand->LastGetMahjong() : tiles.back();
  }
  engine::GameObject* object = tile->gameObject();
  if (Moving(object)) return false;
  const int32_t id = tile->Data().Id();
  if (presses_ > 0) {
    // A first press on a tile below the out line only raises it; a second one discards it.
    // A press above the line, or the second, has sent the discard.
    auto* select = object->GetComponent<mahjong::SelectCard>();
    if (presses_ >= 2 || !select || !select->IsSelect()) {
      sentAt_ = runtime.UnscaledTime();
      return false;
    }
  }
  mahjong::SelectObjectListener* listener = hand->SelectListener();
  engine::Camera* camera = listener && listener->TargetCamera ? listener->TargetCamera.Get() : engine::Camera::Main();
  if (!camera) return false;
  const engine::Vector3 screen = camera->WorldToScreenPoint(object->WorldPosition());
  const engine::Vector2 at{screen.x, screen.y};
  const auto hit = engine::Physics::Raycast(camera->ScreenPointToRay({at.x, at.y, 0}));
  if (!hit || hit->gameObject != object) {
    engine::Log::Warning(std::string(LOG_PREFIX) + "tile " + std::to_string(id) + " is not under its screen point " +
                         std::to_string(at.x) + "," + std::to_string(at.y) +
                         (hit ? " (" + hit->gameObject->Name() + " is)" : ""));
    if (++misses_ == PRESSES_PER_TILE) {
      engine::Log::Warning(std::string(LOG_PREFIX) + "tile " + std::to_string(id) + " cannot be reached this turn");
    }
    settle_ = SETTLE_FRAMES;
    return false;
  }
  engine::Input::Press(at);
  engine::Input::Release(at);
  pressedTile_ = id;
  ++presses_;
  char point[48];
  std::snprintf(point, sizeof point, " at %.0f,%.0f", at.x, at.y);
  Act("pressing tile " + std::to_string(id) + (hand->LastGetMahjong() == tile ? " (the drawn tile)" : " (from the hand)") +
      point);
  return true;
}

}  // namespace qemo::app
