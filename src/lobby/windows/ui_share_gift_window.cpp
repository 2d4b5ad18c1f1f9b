/*
 * Shows the share count and the reward cells, shares an image, and repaints when the reward answer
 * arrives. SetWindowData keeps one share-information object that the later steps all use: the
 * button reads its image address, the answer writes its tag and count back, and BindCells hands it
 * to the container's data source. The answer comes through the root store, where the window is
 * registered only between OnEnable and OnDisable.
 */
#include "lobby/windows/ui_share_gift_window.h"

#include <algorithm>
#include <memory>

#include "core/composite_format.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "services/bridge.h"
#include "store/store.h"
#include "ui/binding/tree/data_source.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

#define PATCH_CLASS UIShareGiftWindow

namespace qemo {

UIShareGiftWindow::~UIShareGiftWindow() = default;

void UIShareGiftWindow::Bind(engine::ClassBinder<UIShareGiftWindow>& c) {
  c.Field("Text", &UIShareGiftWindow::Text)
      .Field("Container", &UIShareGiftWindow::Container)
      .Field("MaxTimes", &UIShareGiftWindow::MaxTimes)
      .Method("SetWindowData", &UIShareGiftWindow::SetWindowData)
      .Method("OnClickShareButton", &UIShareGiftWindow::OnClickShareButton);
}

void UIShareGiftWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, UserController::GOT_SHARE_REWARDS,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnGotShareRewards(sender, e); }, 0);
}

void UIShareGiftWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // The callback registered in OnEnable holds a bare pointer to this window, so it has to be
  // removed before the window goes away.
  Store::Root()->Unregister(this);
}

std::string UIShareGiftWindow::CountText(int32_t shareTimes) const {
  PATCHABLE(CountText, shareTimes);
  // The shown count is capped at MaxTimes: with MaxTimes 3, five shares read "(3/3)" and two read
  // "(2/3)".
  return CompositeFormat::Format(COUNT_FORMAT, {JsonValue(std::min(MaxTimes, shareTimes)), JsonValue(MaxTimes)});
}

void UIShareGiftWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  // Data that is no object also clears what an earlier call left, so the button and the reward
  // answer then return early.
  _data = json ? json->Object() : nullptr;
  if (!_data) {
    engine::Log::Warning("UIShareGiftWindow: the window data is no share information; sharing is off");
    return;
  }
  if (engine::Label* label = Text.Get()) label->SetText(CountText(JsonUtil::Get<int32_t>(_data, "shareTimes")));
  const JsonArrayPtr rewards = JsonUtil::GetArray(_data, "rewardsConfig");
  if (!rewards) return;
  // The number 1 becomes a bool on each reward object, and this has to precede BindCells so that
  // the data source receives tagged rewards.
  const bool tagged = JsonUtil::IsInt(_data, "shareTag", 1);
  for (JsonValue& reward : *rewards) {
    if (const JsonObjectPtr cell = reward.Object()) cell->Set("shareTag", tagged);
  }
  BindCells();
}

void UIShareGiftWindow::OnClickShareButton() {
  PATCHABLE_VOID(OnClickShareButton);
  if (!_data) return;
  // The callback captures nothing of the window, so it can still run after the window is gone. A
  // null operation counts as a failed share.
  Bridge::Instance()->ShareImageUrl(JsonUtil::Get<std::string>(_data, "imgURL"), [](const OperationPtr& operation) {
    if (operation && operation->State() == OperationState::Successful) {
      Store::Root()->Do(UserController::GET_SHARE_REWARDS);
      UIGameToastController::AddToast(std::make_shared<GameToastData>(SHARED_TEXT));
    } else {
      UIGameToastController::AddToast(std::make_shared<GameToastData>(SHARE_FAILED_TEXT));
    }
  });
}

void UIShareGiftWindow::OnGotShareRewards(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGotShareRewards, sender, e.Context);
  if (!_data) return;
  const JsonObjectPtr answer = e.Context.Object();
  // The window's own flag; the reward cells keep theirs.
  _data->Set("shareTag", JsonUtil::IsInt(answer, "shareTag", 1));
  const int32_t shareTimes = JsonUtil::Get<int32_t>(answer, "shareTimes");
  _data->Set("shareTimes", shareTimes);
  // Binds after both values are written, so the data source receives the new tag and count.
  BindCells();
  if (engine::Label* label = Text.Get()) label->SetText(CountText(shareTimes));
}

void UIShareGiftWindow::BindCells() {
  PATCHABLE_VOID(BindCells);
  engine::GameObject* container = Container.Get();
  DataSource* source = container ? container->GetComponent<DataSource>() : nullptr;
  if (source) source->UpdateData(_data);
}

}  // namespace qemo
