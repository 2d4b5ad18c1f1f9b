// The scripted player of qemo-client --play: it plays the client's own seat as a person
// would, by looking at the screen between frames and acting only through the engine's input
// queue. At a table that waits for it before a first round it taps the ready button. On its
// turn it presses the drawn tile (else the last tile of the hand) at its screen point, one
// discard a turn (pressed again when it is still in the hand a few seconds later). Of the
// decision board's offers it takes a win, else a kong, else a pung, else a chow for a share
// of the chows offered (CHOW_PERCENT, drawn from its own generator so that a seed repeats
// the choices), else it passes; a row of choices (several kongs or chows) gets its first
// one. Its own melds thus reach the table and the result as the robots' do. At a round's end
// it taps the result window's continue button, and at the final result the return to the
// lobby. It reads the board's store only to know whether it is its turn, whether the table
// is a replay or taken over, and to print the round's end. Nothing while the table is a
// replay or the seat is taken over.
//
// On its output it prints, once a round's result is on the board,
//   === round <n> end at <t> s, peak memory <k> kB
// and the store dump of "board"; "=== final result at <t> s" when the final result window
// shows, and "=== lobby at <t> s" when the lobby is reached again after a table. Each action
// is one log line beginning "qemo-client: play: ". Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include "engine/runtime/runtime.h"

namespace qemo::app {

class ScriptedPlayer {
 public:
  static constexpr const char* TABLE_VIEW = "GameTable/TableView";
  static constexpr const char* READY_BUTTON = "GameTable/MahjongTableHud/GameRoot/Buttons/Ready";
  static constexpr const char* ACTION_BOARD = "GameTable/MahjongTableHud/GameRoot/ActionBoard";
  static constexpr const char* ACTION_BUTTONS = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons";
  static constexpr const char* WIN_BUTTON = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/Hu";
  static constexpr const char* KONG_BUTTON = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/Gang";
  static constexpr const char* PUNG_BUTTON = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/Peng";
  static constexpr const char* CHOW_BUTTON = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/Chi";
  static constexpr const char* PASS_BUTTON = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Buttons/Guo";
  static constexpr const char* CHOICES = "GameTable/MahjongTableHud/GameRoot/ActionBoard/Choices";
  static constexpr const char* RESULT_WINDOW = "GameTable/UI Root/WindowController/ResultWindow";
  static constexpr const char* RESULT_READY = "GameTable/UI Root/WindowController/ResultWindow/ReadyButton";
  static constexpr const char* FINAL_RESULT = "GameTable/UI Root/WindowController/RoomFinalResultWindow";
  static constexpr const char* FINAL_RESULT_END = "GameTable/UI Root/WindowController/RoomFinalResultWindow/EndButton";
  static constexpr const char* LOBBY_ROOT = "Lobby Root";
  static constexpr const char* LOG_PREFIX = "qemo-client: play: ";
  // Frames left between two actions, so that the screen shows what the last one did.
  static constexpr int SETTLE_FRAMES = 3;
  // Presses that miss the tile before the player gives the turn up and logs it.
  static constexpr int PRESSES_PER_TILE = 4;
  // Seconds (unscaled) after a press before a tile still in the hand is pressed again.
  static constexpr double ANSWER_SECONDS = 5;
  // The share of chow offers taken, in percent.
  static constexpr int CHOW_PERCENT = 50;

  // seed: of the player's own choices (which chows it takes).
  ScriptedPlayer(std::ostream& out, uint32_t seed) : out_(out), choices_(seed) {}

  // One look at the screen after a frame; at most one action (a tap, or a press and its
  // release, which the input queue delivers in the next two frames).
  void Frame(const engine::Runtime& runtime);

  int RoundsSeen() const { return rounds_; }

  // The process' peak resident memory (VmHWM) in kB; 0 when it cannot be read.
  static int64_t PeakMemoryKb();

 private:
  void WatchRoundEnd(const engine::Runtime& runtime);
  bool GetReady(const engine::Runtime& runtime);
  bool Decide(const engine::Runtime& runtime);
  // The button to tap for the decision on show and what it takes ("the pung"); the pass
  // button when nothing is taken.
  std::pair<const char*, std::string> Choose(const engine::Runtime& runtime, int32_t turn);
  bool Discard(const engine::Runtime& runtime);
  // Taps the object at `path` when it takes taps and the window at `window` is shown.
  bool TapWhenShown(const engine::Runtime& runtime, const char* window, const char* path, const std::string& what);
  static bool WindowShown(const engine::Runtime& runtime, const char* path);
  void Act(const std::string& what);
  std::string Seconds(const engine::Runtime& runtime) const;

  std::ostream& out_;
  std::minstd_rand choices_;
  int rounds_ = 0;
  int settle_ = 0;
  bool atTable_ = false;
  bool resultShown_ = false;
  bool resultAnswered_ = false;
  bool finalShown_ = false;
  bool finalAnswered_ = false;
  // The table's ready button was tapped while it is on show.
  bool readyTapped_ = false;
  // The turns of the last decision answered and of the last choice row answered.
  std::optional<int32_t> answeredTurn_;
  std::optional<int32_t> chosenTurn_;
  // What the last answer took, for the log line of its row of choices.
  std::string taken_;
  // The turn of the last chow offer drawn for, and whether it is taken.
  std::optional<int32_t> chowTurn_;
  bool chowTaken_ = false;
  // The turn of the discard under way, its tile, the presses on it, the presses that missed
  // it and when it was sent.
  std::optional<int32_t> discardTurn_;
  int32_t pressedTile_ = 0;
  int presses_ = 0;
  int misses_ = 0;
  std::optional<double> sentAt_;
};

}  // namespace qemo::app
