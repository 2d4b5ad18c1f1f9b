/*
 * Arranges the waiting seats for the room's size, keeps the distance labels current and plays the
 * dismissal. Start sizes the panel from the config, and a store action named UPDATE_LOCATION, sent
 * by each seat when its uid changes, refreshes the distances. Hide starts all the animations
 * together, waits for them and then switches the seats off.
 */
#include "mahjong/hud/ui_waiting_panel.h"

#include "board/board_info.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIWaitingPanel

namespace qemo::mahjong {

// The list has four empty entries from the start; the loops over it skip entries that hold no
// seat.
UIWaitingPanel::UIWaitingPanel() : Players(4) {}

void UIWaitingPanel::Bind(engine::ClassBinder<UIWaitingPanel>& c) {
  c.Field("Players", &UIWaitingPanel::Players)
      .Field("Distance12", &UIWaitingPanel::Distance12)
      .Field("Distance23", &UIWaitingPanel::Distance23)
      .Field("Distance13", &UIWaitingPanel::Distance13)
      .Field("Config", &UIWaitingPanel::Config)
      .Field("_duration", &UIWaitingPanel::_duration)
      .Method("TestSwitchState", &UIWaitingPanel::TestSwitchState);
}

// Returns 0 without a config, which SetPlayerCount treats as a four-seat room.
int32_t UIWaitingPanel::MaxPlayersCount() {
  PATCHABLE_STATIC(MaxPlayersCount);
  const JsonObjectPtr config = BoardInfo::Config();
  return config ? BoardRead::DicInt(config, "maxPlayers") : 0;
}

void UIWaitingPanel::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Registered once however often the panel is enabled, and removed only in OnDestroy, so updates
  // still arrive while it is disabled.
  if (_registered) return;
  _registered = true;
  Store::Root()->Register(this, UPDATE_LOCATION, [this](Store*, ObserverCallbackEventArgs&) {
    engine::Log::Guarded([this] { return Describe() + ".UpdateLocation"; }, [this] { UpdateLocation(); });
  });
}

void UIWaitingPanel::Start() {
  PATCHABLE_VOID(Start);
  SetPlayerCount(MaxPlayersCount());
}

void UIWaitingPanel::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  Store::Root()->Unregister(this);
}

void UIWaitingPanel::SetPlayerCount(int32_t count) {
  PATCHABLE_VOID(SetPlayerCount, count);
  // Only a count of exactly 2 hides seats 1 and 3; a count of 3 still shows all four.
  const bool four = count != 2;
  for (size_t i : {size_t{1}, size_t{3}}) {
    if (UIWaitingPlayer* seat = i < Players.size() ? Players[i].Get() : nullptr) seat->gameObject()->SetActive(four);
  }
  // Each of the three distances involves seat 1 or seat 3, so none has a meaning in a two-player
  // room.
  for (engine::Label* label : {Distance12.Get(), Distance23.Get(), Distance13.Get()}) {
    if (label) label->gameObject()->SetActive(four);
  }
  UpdateLocation();
  if (UIConfigPanel* config = Config.Get()) config->SetData(BoardInfo::Config());
}

void UIWaitingPanel::UpdateLocation() {
  PATCHABLE_VOID(UpdateLocation);
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  // The labels read indexes 1 to 3, so a shorter list is left alone and the old texts stay.
  if (!players || players->size() < 4 || MaxPlayersCount() == 2) return;
  auto fill = [&](engine::Label* label, size_t a, size_t b) {
    if (!label) return;
    const JsonObjectPtr first = (*players)[a].Object();
    const JsonObjectPtr second = (*players)[b].Object();
    label->SetText(first && second ? GameHelper::GetDistance(first, second) : "距离未知");
  };
  fill(Distance12.Get(), 1, 2);
  fill(Distance23.Get(), 2, 3);
  fill(Distance13.Get(), 1, 3);
}

engine::Routine UIWaitingPanel::Hide() {
  PATCHABLE_ROUTINE(Hide);
  for (engine::Label* label : {Distance12.Get(), Distance23.Get(), Distance13.Get()}) {
    // The labels fade in half the time the seats take: 0.5 seconds with the default duration of 1.
    if (label) GameHelper::DOAlpha(label, 0, _duration / 2);
  }
  if (UIConfigPanel* config = Config.Get()) config->gameObject()->SetActive(false);
  for (const auto& seat : Players) {
    if (UIWaitingPlayer* p = seat.Get()) p->HideAnimation(_endScale, _duration);
  }
  // The table awaits this routine from its own, so the panel may be gone when it resumes.
  const engine::Handle<UIWaitingPanel> self(this);
  co_await engine::WaitSeconds(_duration);
  if (!self) co_return;
  // The seats are switched off only after the wait, since their move and scale run for up to the
  // full duration. Disabling them also ends their store subscriptions through OnDisable.
  for (const auto& seat : Players) {
    if (UIWaitingPlayer* p = seat.Get()) p->gameObject()->SetActive(false);
  }
}

void UIWaitingPanel::TestSwitchState() {
  PATCHABLE_VOID(TestSwitchState);
  StartRoutine(Hide());
}

}  // namespace qemo::mahjong
