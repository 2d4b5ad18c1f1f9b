#include "board/board_keys.h"
#include "mahjong/table/game_table_controller.h"

#include <string>

#include "board/board_info.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"
#include "mahjong/table/setting_controller.h"

#define PATCH_CLASS GameTableController

namespace qemo::mahjong {

ENGINE_CLASS(GameTableController, UIStoreComponent, "Qemo.GameTableController");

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

GameTableData* GameTableController::Table() const {
  PATCHABLE(Table);
  return dynamic_cast<GameTableData*>(GetStore());
}

void GameTableController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  _resizeSubscription = engine::Screen::SubscribeSizeChanged([this](int, int) { SetCamara(); });
  Store* root = Store::Root();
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
  const float a = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
  if ((a > 1.32f && a < 1.34f) || (a > 1.49f && a < 1.51f)) {
    ApplyPreset(fieldOfView_2, position_2, rotaition_2, orthographicSize_2, h_position_2, out_position_2);
  } else if (a > 1.59f && a < 1.61f) {
    ApplyPreset(fieldOfView_1 + 1, position_1, rotaition_1, orthographicSize_1, h_position_1, out_position_1);
  } else {
    ApplyPreset(fieldOfView_1, position_1, rotaition_1, orthographicSize_1, h_position_1, out_position_1);
  }
}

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
  if (TimeLabel) {
    TimeLabel->SetLocalEulerAngles({rotation.x, 180, 0});
    TimeLabel->SetLocalPosition({-1.6f, 0.1f, 1.95f});
  }
}

void GameTableController::OnResetTable() {
  PATCHABLE_VOID(OnResetTable);
  if (TableView) TableView->ResetTable();
}

void GameTableController::Raise(const engine::Handle<GameTableController>& self, const char* key) {
  PATCHABLE_STATIC_VOID(Raise, self, key);
  GameTableController* director = self.Get();
  if (!director) return;
  if (GameTableData* table = director->Table()) table->Do(key);
}

}  // namespace qemo::mahjong
