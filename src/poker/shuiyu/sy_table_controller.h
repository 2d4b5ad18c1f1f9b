// The spine of the Shui Yu table scene: turns the board's events and "board.state" into the
// card layer's animations (the deal, the viewing player's groups while choosing, declared
// groups, the reveal of every hand at the end of a round) and raises the local poker events
// by which the other table parts keep in step. It decides nothing: it sends only the chosen
// group ("board.declare") and, in a replay, the jump. It sits inside the scope of a
// SyTableData store; its replay controls are the ones every table director shares.
//
// The event handlers are routines of the store's dispatcher, not of the controller, so they
// may outlive it while the scene unloads: after their first wait they reach it only
// through a handle. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "board/table_replay.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/object.h"
#include "engine/runtime/routine.h"
#include "poker/shuiyu/sy_table_data.h"
#include "poker/shuiyu/sy_table_view.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::poker {

class SyTableController : public UIStoreComponent {
 public:
  using ReplaySpeed = TableReplay::ReplaySpeed;

  static constexpr int32_t MySeatID = 0;
  static constexpr int32_t DEAL_COUNT = 4;
  static constexpr double GROUP_SHOW_SECONDS = 0.2;
  static constexpr double REVEAL_SECONDS = 1.0;
  static constexpr int32_t READY_STATE = 10;
  static constexpr int32_t SCRAMBLE_STATE = 21;
  static constexpr int32_t BETTING_STATE = 22;
  static constexpr int32_t CHOOSING_STATE = 30;
  static constexpr int32_t CALLS_STATE = 31;
  static constexpr const char* TWO_CONTROLLERS = "This scene has two SyTableController!";

  ~SyTableController() override;
  static void Bind(engine::ClassBinder<SyTableController>& c);

  // The scene's controller; null when there is none or it was destroyed.
  static SyTableController* Instance();

  engine::Handle<SyTableView> TableView;
  int32_t CurrentCardGroupID = 0;
  // The viewing player's groups while choosing; empty outside the choice.
  std::vector<JsonObjectPtr> Declaration;

  // The enclosing table store; null when the scope holds a store of another class.
  SyTableData* Table() const;
  // The group shown on the viewing player's seat; null outside the choice.
  JsonObjectPtr CurrentDeclaration() const;
  bool IsSending() const;
  void SetIsSending(bool sending);
  bool IsShowding() const;
  void SetIsShowding(bool showing);
  int32_t LatePlayingState() const { return _latePlayingState; }

  void OnClickSwitchCard();
  void OnClickShowCard();

  // ---- Board events and local events.
  engine::Routine OnFinished(JsonObjectPtr board);
  engine::Routine OnInited(JsonObjectPtr board);
  engine::Routine OnCheckCards();
  engine::Routine OnQiuGuo(JsonObjectPtr context);
  engine::Routine OnSendPoker();
  void OnClearTable();
  void OnPlayingStateUpdated(int32_t state);
  void OnResetTable();

  // ---- Replay controls (those every table director shares, TableReplay).
  void ReplayGame();
  bool IsPause() const;
  void SetIsPause(bool pause);
  void Pause();
  void Play();
  void Stop();
  ReplaySpeed ControllerReplaySpeed() const;
  void SetReplaySpeed(ReplaySpeed speed);
  void Jump(int32_t stepIndex);
  void ToNext();
  engine::Routine Next();
  engine::Routine Replaying();
  // Holds a handler in a replay until the replay loop lets it go.
  static engine::Routine ReplayWaiting(engine::Handle<SyTableController> self);
  bool IsBeginWaiting() const { return _replay.IsBeginWaiting(); }
  bool IsStopped() const { return _replay.IsStopped(); }
  int32_t ReplayLoops() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The first seat of "board.players" with "isBanker", 0 when none.
  static int32_t BankerSeat();

  bool _isSending = false;
  bool _isShowding = false;
  int32_t _latePlayingState = 0;
  TableReplay _replay{this};
  static engine::Handle<SyTableController> _instance;
};

}  // namespace qemo::poker
