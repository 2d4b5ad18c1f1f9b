/*
 * Plays the result of a smash as one timed routine. SetWindowData stores the data and starts
 * ShowItmes, which shows the breaking animation, then records each prize and pops its cell, and
 * calls ClearItems whenever a batch is full or the prizes end. _items holds the cells now on the
 * grid, and its size decides where the next one goes. The deferred commands and the hiding of the
 * window come last.
 */
#include "lobby/windows/ui_smash_egg_result_window.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/runtime.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "lobby/windows/ui_smash_egg_records.h"
#include "net/commands/command_controller.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UISmashEggResultWindow

namespace qemo {

UISmashEggResultWindow::~UISmashEggResultWindow() = default;

void UISmashEggResultWindow::Bind(engine::ClassBinder<UISmashEggResultWindow>& c) {
  c.Field("ItemTemplate", &UISmashEggResultWindow::ItemTemplate)
      .Field("Container", &UISmashEggResultWindow::Container)
      .Field("SkeletonAni", &UISmashEggResultWindow::SkeletonAni)
      .Field("Spacing", &UISmashEggResultWindow::Spacing)
      .Field("Column", &UISmashEggResultWindow::Column)
      .Method("SetWindowData", &UISmashEggResultWindow::SetWindowData);
}

const char* UISmashEggResultWindow::AnimationOf(int32_t id) {
  PATCHABLE_STATIC(AnimationOf, id);
  switch (id) {
    case 3: return "yudanDH3";
    case 2: return "jindanDH3";
    case 1: return "yindanDH3";
    default: return "";
  }
}

void UISmashEggResultWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Hidden until ShowItmes starts, so that the egg does not appear before its animation has been
  // chosen.
  SetSkeletonActive(false);
}

void UISmashEggResultWindow::SetSkeletonActive(bool active) {
  PATCHABLE_VOID(SetSkeletonActive, active);
  if (engine::SkeletonAnimation* skeleton = SkeletonAni.Get()) skeleton->gameObject()->SetActive(active);
}

void UISmashEggResultWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  _data = json ? json->Object() : nullptr;
  if (!_data) {
    engine::Log::Warning("UISmashEggResultWindow: the window data is no object; nothing to show");
    return;
  }
  StartRoutine(ShowItmes(JsonUtil::Get<int32_t>(_data, "id"), JsonValue(JsonUtil::GetArray(_data, "gains"))));
}

// The parameters are taken by value because the routine outlives the call: its frame keeps its own
// id and gains across every wait.
engine::Routine UISmashEggResultWindow::ShowItmes(int32_t id, JsonValue gains) {
  PATCHABLE_ROUTINE(ShowItmes, id, gains);
  SetSkeletonActive(true);
  const char* animation = AnimationOf(id);
  if (engine::SkeletonAnimation* skeleton = SkeletonAni.Get(); skeleton && *animation != '\0') {
    skeleton->SetAnimationName(animation);
  }
  engine::AudioMixer::Play(SMASH_SOUND, 1);
  co_await engine::WaitSeconds(BREAK_SECONDS);
  const JsonArrayPtr list = gains.Array();
  const size_t count = list ? list->size() : 0;
  for (size_t i = 0; i < count; ++i) {
    const JsonObjectPtr gain = (*list)[i].Object();
    const bool last = i + 1 == count;
    if (gain) {
      // Recorded before the cell is made, so the prize is listed even if no cell can be created.
      UISmashEggRecords::AddRecord(gain);
      if (UIGetItem* cell = CreateItem(gain)) {
        engine::GameObject* object = cell->gameObject();
        // CreateItem has already appended the cell, hence the minus one. A skipped entry leaves no
        // gap on the grid.
        object->SetLocalPosition(GetLocalPosition(static_cast<int32_t>(_items.size()) - 1));
        object->SetLocalScale({0, 0, 0});
        // Growing takes 0.3 s but the next prize follows after 0.1 s, so neighbouring cells grow
        // at the same time.
        engine::Tweens::Scale(object, {1, 1, 1}, POP_SECONDS)->SetEase(engine::Ease::OutBack);
      }
    } else {
      engine::Log::Warning("UISmashEggResultWindow: gains[" + std::to_string(i) + "] is no object; skipped");
    }
    if (!last) co_await engine::WaitSeconds(POP_INTERVAL);
    // With 12 gains the grid is cleared after the 10th and the 12th; with exactly 10 both
    // conditions meet and it is cleared once. Skipped entries count towards the batch too.
    if ((i + 1) % BATCH == 0 || last) {
      co_await engine::WaitSeconds(BATCH_PAUSE);
      co_await ClearItems();
      co_await engine::WaitSeconds(BATCH_PAUSE);
    }
  }
  CommandController::Instance()->ProcessMessage(_data, "syncCmds");
  SetSkeletonActive(false);
  if (UIWindow* window = gameObject()->GetComponent<UIWindow>()) window->HideWindow();
}

engine::Routine UISmashEggResultWindow::ClearItems() {
  PATCHABLE_ROUTINE(ClearItems);
  std::vector<engine::TweenPtr> shrinks;
  for (const auto& item : _items) {
    UIGetItem* cell = item.Get();
    if (!cell) continue;
    engine::GameObject* object = cell->gameObject();
    // Stops a pop still in progress, which would otherwise compete with the shrinking over the
    // same scale.
    engine::Tweens::Kill(object);
    engine::TweenPtr shrink = engine::Tweens::Scale(object, {0, 0, 0}, SHRINK_SECONDS);
    shrink->SetEase(engine::Ease::InBack).OnComplete([object] { engine::Runtime::Current()->Destroy(object); });
    shrinks.push_back(std::move(shrink));
  }
  // Emptied at once, so the next batch starts at place 0; each object is destroyed when its own
  // tween completes.
  _items.clear();
  co_await engine::WaitSeconds(SHRINK_SECONDS);
}

UIGetItem* UISmashEggResultWindow::CreateItem(const JsonObjectPtr& gain) {
  PATCHABLE(CreateItem, gain);
  UIGetItem* cell = GameHelper::CreateChild(Container.Get(), ItemTemplate.Get());
  if (!cell) return nullptr;
  cell->SetData(gain);
  _items.emplace_back(cell);
  return cell;
}

engine::Vector3 UISmashEggResultWindow::GetLocalPosition(int32_t index) const {
  PATCHABLE(GetLocalPosition, index);
  // A column count of zero or less would break the division below, so it becomes 1. With the
  // defaults, index 7 is column 2 of row 1, at (300, -170, 0).
  const int32_t column = Column > 0 ? Column : 1;
  return {Spacing.x * static_cast<float>(index % column), -(Spacing.y * static_cast<float>(index / column)), 0};
}

std::vector<UIGetItem*> UISmashEggResultWindow::Items() const {
  PATCHABLE(Items);
  std::vector<UIGetItem*> items;
  for (const auto& item : _items) {
    if (UIGetItem* cell = item.Get()) items.push_back(cell);
  }
  return items;
}

}  // namespace qemo
