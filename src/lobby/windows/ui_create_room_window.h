// The mahjong create-room window: its option groups make the room configuration, the
// cost of the current choice is shown from the server's cost table, FengHu-SanBi exists
// only in four-player rooms and thirteen orphans excludes the "hasZi" group. One
// submission invokes "board.create.room" with the window's store holding "config".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/toggle.h"
#include "store/observer.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/windows/behaviours/ui_target_value_group.h"

namespace qemo {

class UICreateRoomWindow : public UIStoreComponent {
 public:
  static constexpr const char* ROUNDS_KEY = "maxRound";
  static constexpr const char* HAS_ZI_KEY = "hasZi";
  static constexpr const char* PAYMENT_GROUP_KEY = "aa";
  static constexpr const char* CONFIG_PATH = "config";
  static constexpr const char* FAILED_TEXT = "创建失败!";
  static constexpr const char* AA_COST_TEXT = "每人消耗：";
  static constexpr const char* COST_TEXT = "消耗：";
  static constexpr const char* ROUND_SUFFIX = "局";

  ~UICreateRoomWindow() override;
  static void Bind(engine::ClassBinder<UICreateRoomWindow>& c);

  // The create button.
  void Submit();
  // An option toggle's change: the toggle that changed (Toggle::Current) or the given one.
  void OnClcikToggle();
  void OnClcikToggle(engine::Toggle* toggle);
  void SetSSY();
  void SetSSY(engine::Toggle* toggle);
  // The configuration of the current choice, beginning with "game".
  JsonObjectPtr CollectionInfo();
  // The cost entry of that choice; null when the server lists none.
  static JsonObjectPtr GetCost(int32_t playerCount, int32_t rounds, const std::string& type);

  void OnRoomCreated(Store* sender, ObserverCallbackEventArgs& e);
  void OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e);

  // A creation was sent and has not ended in a failure.
  bool Commiting() const { return _commiting; }

  // Set in the template.
  engine::Handle<engine::GameObject> Tip;
  engine::Handle<engine::Sprite> CostIcon;
  engine::Handle<engine::Label> CostLabel;
  engine::Handle<engine::Label> CostCount;
  engine::Handle<engine::Toggle> FHToggle;
  engine::Handle<engine::Toggle> SSYToggle;

 protected:
  void OnEnable() override;
  // The cost of the choice once the option groups have restored it (their Start comes
  // before any Update of the frame).
  void Update() override;
  void OnDestroy() override;

 private:
  // The option groups under the window in hierarchy order, inactive ones included.
  std::vector<UITargetValueGroup*> FindGroups() const;
  void FillRounds();
  void ShowTip(bool shown);

  bool _commiting = false;
  // Set by each enabling: the cost is shown in the next Update.
  bool _costPending = false;
  std::vector<engine::Handle<UITargetValueGroup>> groups;
};

}  // namespace qemo
