/*
 * Lets a round row download and start its replay, with a sprite's fill as the progress display.
 * OnClickReplay either replays the round at once or starts a download under a fresh _identity; the
 * handler registered in OnEnable follows the reports carrying that identity and starts the replay
 * on success. Update watches for the row being bound to another round, and _isDownloading blocks
 * further taps meanwhile.
 */
#include "lobby/windows/ui_replay_game_item.h"

#include <any>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "lobby/services/records_controller.h"
#include "lobby/services/user_controller.h"
#include "store/store.h"

#define PATCH_CLASS UIReplayGameItem

namespace qemo {

void UIReplayGameItem::Bind(engine::ClassBinder<UIReplayGameItem>& c) {
  c.Field("Progress", &UIReplayGameItem::Progress).Method("OnClickReplay", &UIReplayGameItem::OnClickReplay);
}

mahjong::UIGameRound* UIReplayGameItem::Round() {
  PATCHABLE(Round);
  // Looked up only while the handle is empty, as RoundData asks for it every frame.
  if (!_round) _round = gameObject()->GetComponent<mahjong::UIGameRound>();
  return _round.Get();
}

JsonObjectPtr UIReplayGameItem::RoundData() {
  PATCHABLE(RoundData);
  mahjong::UIGameRound* round = Round();
  return round ? round->Data() : nullptr;
}

void UIReplayGameItem::Start() {
  PATCHABLE_VOID(Start);
  ResetFill();
}

// The fill is reset only on a change of round; resetting it every frame would wipe the progress
// between two reports.
void UIReplayGameItem::Update() {
  PATCHABLE_VOID(Update);
  // The recycled list binds the row to another round.
  if (RoundData() != _shown) ResetFill();
}

void UIReplayGameItem::ResetFill() {
  PATCHABLE_VOID(ResetFill);
  // Remembered before the fill is set; otherwise Update would see a difference again on the next
  // frame.
  _shown = RoundData();
  SetFill(JsonUtil::Get<int32_t>(_shown, "replayState") == 1 ? 1.0F : 0.0F);
}

void UIReplayGameItem::SetFill(float amount) {
  PATCHABLE_VOID(SetFill, amount);
  if (engine::Sprite* sprite = Progress.Get()) sprite->SetFillAmount(amount);
}

void UIReplayGameItem::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, RecordsController::DOWNLOADED_REPLAY, [this](Store*, ObserverCallbackEventArgs& e) {
    const ReplayDownload* report = e.Context.Get<ReplayDownload>();
    // Every row hears every report, so those of other rows are dropped by identity; 0 means this
    // row has downloaded nothing yet.
    if (!report || !report->operation || _identity == 0 || report->identity != _identity) return;
    const OperationPtr& operation = report->operation;
    if (operation->State() == OperationState::Successful) {
      // The round downloaded, whichever round the recycled row shows by now.
      const auto* round = std::any_cast<JsonObjectPtr>(&operation->Result);
      Store::Root()->Do(RecordsController::REPLAY,
                        MakeObject({{"round", round ? JsonValue(*round) : JsonValue()},
                                    {"targetUid", UserController::Instance()->Id()}}));
      _isDownloading = false;
    } else if (operation->State() == OperationState::Errored) {
      // The return matters: falling through to the last line would put the failed operation's
      // progress back over the 0.
      SetFill(0);
      _isDownloading = false;
      return;
    }
    // Reached while the download runs and also on success: a progress of 0.4 fills 40 percent of
    // the sprite.
    SetFill(operation->Progress);
  });
}

void UIReplayGameItem::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIReplayGameItem::OnClickReplay() {
  PATCHABLE_VOID(OnClickReplay);
  const JsonObjectPtr round = RoundData();
  const int32_t state = JsonUtil::Get<int32_t>(round, "replayState");
  // State -1 rules a replay out, and the flag swallows a second tap while the first is being
  // served.
  if (state == -1 || _isDownloading) return;
  _isDownloading = true;
  if (state == 1) {
    // Locked from now on: a successful replay leaves the scene.
    Store::Root()->Do(RecordsController::REPLAY,
                      MakeObject({{"round", round}, {"targetUid", UserController::Instance()->Id()}}));
    return;
  }
  ++_count;
  // Must be set before the action is sent, or reports raised during Do would fail the identity
  // check.
  _identity = DataUtil::GenerateIdentity();
  Store::Root()->Do(RecordsController::DOWNLOAD_REPLAY, MakeObject({{"round", round}, {"identity", _identity}}));
}

}  // namespace qemo
