/*
 * Switches the table between playing and replay buttons and passes clicks on to the replay's
 * controller. The store's replay flag picks the button group while the component is enabled. The
 * click methods read the speed or pause state from the controller, change it there and then update
 * the label or icon, so the controller holds the state and the panel merely shows it.
 */
#include "mahjong/hud/ui_replay_panel.h"

#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store.h"

#define PATCH_CLASS UIReplayPanel

namespace qemo::mahjong {

void UIReplayPanel::Bind(engine::ClassBinder<UIReplayPanel>& c) {
  c.Field("ReplayButtons", &UIReplayPanel::ReplayButtons)
      .Field("PlayButtons", &UIReplayPanel::PlayButtons)
      .Field("SpeedLabel", &UIReplayPanel::SpeedLabel)
      .Field("PlayState", &UIReplayPanel::PlayState)
      .Field("Controller", &UIReplayPanel::Controller)
      .Method("OnClickSpeed", &UIReplayPanel::OnClickSpeed)
      .Method("OnClickPlay", &UIReplayPanel::OnClickPlay);
}

void UIReplayPanel::Start() {
  PATCHABLE_VOID(Start);
  // Sets the look of a replay running at x1 without asking the controller.
  SetPlayState(PAUSE_ICON);
  if (engine::Label* label = SpeedLabel.Get()) label->SetText("x1");
}

void UIReplayPanel::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Updated(this, BoardKeys::IS_REPLAY, [this](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".OnIsReplay"; }, [&] { OnIsReplay(e.Context.Json()); });
  });
}

void UIReplayPanel::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIReplayPanel::OnIsReplay(const JsonValue& isReplay) {
  PATCHABLE_VOID(OnIsReplay, isReplay);
  // A value of another type counts as false, and the type is tested first because the result of If
  // is dereferenced.
  const bool replay = isReplay.IsBool() && *isReplay.If<bool>();
  if (engine::GameObject* buttons = ReplayButtons.Get()) buttons->SetActive(replay);
  if (engine::GameObject* buttons = PlayButtons.Get()) buttons->SetActive(!replay);
}

void UIReplayPanel::OnClickSpeed() {
  PATCHABLE_VOID(OnClickSpeed);
  GameTableController* controller = Controller.Get();
  if (!controller) return;
  using Speed = GameTableController::ReplaySpeed;
  Speed next;
  const char* text;
  switch (controller->ControllerReplaySpeed()) {
    case Speed::x1: next = Speed::x2, text = "x2"; break;
    case Speed::x2: next = Speed::x4, text = "x4"; break;
    case Speed::x4: next = Speed::half, text = "x0.5"; break;
    case Speed::half: next = Speed::x1, text = "x1"; break;
    // An unlisted speed must leave here, since next and text have no value yet.
    default: return;
  }
  controller->SetReplaySpeed(next);
  if (engine::Label* label = SpeedLabel.Get()) label->SetText(text);
}

void UIReplayPanel::OnClickPlay() {
  PATCHABLE_VOID(OnClickPlay);
  GameTableController* controller = Controller.Get();
  if (!controller) return;
  if (controller->IsPause()) {
    controller->Play();
    // The icon shows what the next click will do, so a running replay carries the pause icon.
    SetPlayState(PAUSE_ICON);
  } else {
    controller->Pause();
    SetPlayState(PLAY_ICON);
  }
}

void UIReplayPanel::SetPlayState(const char* spriteName) {
  PATCHABLE_VOID(SetPlayState, std::string(spriteName));
  engine::Sprite* sprite = PlayState.Get();
  if (!sprite) return;
  sprite->SetSpriteName(spriteName);
  sprite->MakePixelPerfect();
}

}  // namespace qemo::mahjong
