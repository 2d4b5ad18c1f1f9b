// The records window ("GameRecordsWindow"): the player's finished private rooms, page by
// page, as rows of a recycled list (a drag that ends with the list's bottom in view asks
// for the next page); a row expands in place to its rounds, and the list stays still while
// it is open; any record can be shared as a picture of its final result. It shows the
// answers to its latest request only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/render/camera.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "lobby/windows/open_item_message.h"
#include "lobby/windows/ui_game_record_item.h"
#include "lobby/windows/ui_shoot_screen_result.h"
#include "ui/binding/list/ui_scroll_list.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/windows/behaviours/ui_my_scroll_view.h"

namespace qemo {

class UIGameRecordsWindow : public UIStoreComponent {
 public:
  // How long the share waits at most for the boards' avatars.
  static constexpr double SHARE_WAIT_SECONDS = 5;

  static void Bind(engine::ClassBinder<UIGameRecordsWindow>& c);

  // {"type": "room"} or {"type": "room", "id": a room code}: the first page.
  void SetWindowData(const engine::Argument& data);
  // From the rows.
  void OnOpenItem(const OpenItemMessage& message);
  void OnShare(const JsonObjectPtr& record);

  // The records received, in order; none before the first answer.
  const std::optional<std::vector<JsonObjectPtr>>& Records() const { return _datas; }
  size_t RowCount() const { return _items.size(); }
  int32_t CreatCount() const { return _creatCount; }

  // Set in the window template; Tip may be absent.
  engine::Handle<UIMyScrollView> ScrollView;
  engine::Handle<UIScrollList> Container;
  engine::Handle<UIGameRecordItem> Template;
  engine::Handle<engine::GameObject> TargetPoint;
  engine::Handle<UIShootScreenResult> ShareObject;
  engine::Handle<engine::Camera> SharCamera;
  engine::Handle<engine::GameObject> Tip;

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnDragFinished();
  void OnRecords(const JsonObjectPtr& answer);
  void CreateItem();
  // The move that brings the row tapped at that world position to the target point.
  engine::Vector3 OffsetOf(engine::Vector3 position) const;
  void ShowOtherRows(bool shown, const engine::GameObject* sender);
  engine::Routine Share(JsonObjectPtr record);

  std::vector<engine::Handle<UIGameRecordItem>> _items;
  std::optional<std::vector<JsonObjectPtr>> _datas;
  float _moveDuration = 0.3F;
  int32_t _creatCount = 0;
  int32_t _identity = 0;
  std::optional<OpenItemMessage> _lastMsg;
  // The room code the window was opened for, carried by every later page.
  std::optional<std::string> _roomCode;
};

}  // namespace qemo
