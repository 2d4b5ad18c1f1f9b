// The director of the mahjong table scene: turns the board's events into the 3D table's
// animations (deal, draws, discards, melds, wins, the reveal), speaks the tiles and the
// call-outs, opens the bonus and result windows, fits the cameras to the screen and
// raises the table store's keys by which the table interface refreshes itself. In a
// replay every event handler but the initiation's waits at one gate that the replay loop
// opens at a pace of its own. It sits inside the scope of a GameTableData store.
//
// The event handlers are routines of the store's dispatcher, not of the director, so they
// may outlive it while the scene unloads: after their first wait they reach the director
// only through a handle. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "board/table_replay.h"
#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/table/dice_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/mahjong_table_view.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::mahjong {

class GameTableController : public UIStoreComponent {
 public:
  using ReplaySpeed = TableReplay::ReplaySpeed;

  static constexpr const char* RESULT_WINDOW = "ResultWindow";
  static constexpr const char* BONUS_WINDOW = "BonusWindow";
  static constexpr float kResultRevealWait = 1.0f;
  static constexpr float kResultShowWait = 1.7f;
  static constexpr float kBonusWait = 2.0f;
  static constexpr float kDiceWait = 2.0f;
  static constexpr float kDrawWait = 0.1f;
  static constexpr float kHuCallDelay = 0.57f;

  ~GameTableController() override;
  static void Bind(engine::ClassBinder<GameTableController>& c);

  // Scene references.
  engine::Handle<MahjongTableView> TableView;
  engine::Handle<engine::Camera> TableCamera;
  engine::Handle<engine::Camera> HandCamera;
  engine::Handle<DiceController> Dices;
  engine::Handle<engine::GameObject> DicesMask;
  engine::Handle<engine::GameObject> TimeLabel;
  engine::Handle<engine::GameObject> OutAreas;
  bool Test = false;

  // Camera presets: 1 for most screens, 2 for 4:3 and 3:2.
  float fieldOfView_1 = 20;
  float fieldOfView_2 = 36;
  engine::Vector3 position_1{0, 100, -119};
  engine::Vector3 position_2{0, 100, -60};
  engine::Vector3 rotaition_1{40, 0, 0};
  engine::Vector3 rotaition_2{60, 0, 0};
  float orthographicSize_1 = 13;
  float orthographicSize_2 = 16;
  engine::Vector3 h_position_1{2.01f, 0, 0};
  engine::Vector3 h_position_2{2.01f, 0.03f, 0};
  engine::Vector3 out_position_1{0, 0.015f, 0.024f};
  engine::Vector3 out_position_2{0, 0.015f, 0.005f};

  // The enclosing table store; null when the scope holds a store of another class.
  GameTableData* Table() const;
  void SetCamara();

  // ---- Board events (the handlers of the root's routine keys).
  engine::Routine OnInited(JsonObjectPtr board);
  engine::Routine OnDeal(JsonObjectPtr context);
  engine::Routine OnAddCard(JsonObjectPtr context);
  engine::Routine OnOutCard(JsonObjectPtr context);
  engine::Routine OnMahjongAction(JsonObjectPtr context);
  engine::Routine OnFinished(JsonObjectPtr board);
  void OnResetTable();
  // Holds a handler in a replay until the replay loop lets it go.
  static engine::Routine ReplayWaiting(engine::Handle<GameTableController> self);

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
  bool IsBeginWaiting() const { return _replay.IsBeginWaiting(); }
  bool IsStopped() const { return _replay.IsStopped(); }
  // Replay loops running now (at most one).
  int32_t ReplayLoops() const;

  static float TimeScaleOf(ReplaySpeed speed, bool& known);

  float _ReadOperationDelay = 0.42f;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The key on the table store, when the director still exists.
  static void Raise(const engine::Handle<GameTableController>& self, const char* key);
  void ApplyPreset(float fieldOfView, engine::Vector3 position, engine::Vector3 rotation, float orthographicSize,
                   engine::Vector3 handPosition, engine::Vector3 outPosition);

  int _resizeSubscription = 0;
  TableReplay _replay{this};
};

}  // namespace qemo::mahjong
