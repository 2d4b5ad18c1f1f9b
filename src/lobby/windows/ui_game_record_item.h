// One row of the records window: a finished room's players with their totals, its game
// and time. Expanded in place it lists the room's rounds, newest first, each with its
// replay button; a row of the window's recycled list, it binds the record at the index the
// list gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/widget.h"
#include "patch/msg_event.h"
#include "patch/msg_handler.h"
#include "table_windows/table_ref.h"
#include "table_windows/ui_game_round.h"
#include "table_windows/ui_player_stream.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIGameRecordsWindow;

class UIGameRecordItem : public ScrollListParent {
 public:
  static constexpr const char* OPEN_TEXT = "展开";
  static constexpr const char* CLOSE_TEXT = "收起";

  static void Bind(engine::ClassBinder<UIGameRecordItem>& c);

  // A null window keeps the earlier one; a null record changes nothing shown.
  void SetData(UIGameRecordsWindow* target, JsonObjectPtr record);
  // Binds the window's record at that index, when the window has it.
  void OnUpdateItem(int32_t index);
  // The receiver of "__MessageForwarding__".
  void MessageForwarding(const MsgEvent& message);

  // The row's buttons.
  void OnClickOpen();
  void OnClickShare();

  bool IsOpen() const { return _isOpen; }
  // The look of the state: heights, the button's text, the round list shown or emptied.
  void SetIsOpen(bool open);
  JsonObjectPtr Record() const { return _record; }

  // Set in the row template.
  engine::Handle<engine::Widget> BG;
  std::vector<mahjong::TableRef<mahjong::UIPlayerStream>> Players;
  engine::Handle<engine::Label> RoomType;
  engine::Handle<engine::Label> PlayTime;
  engine::Handle<engine::Label> OpenButtonLabel;
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<mahjong::UIGameRound> Template;
  engine::Handle<engine::GameObject> DragObject;
  int32_t MinHeight = 130;
  int32_t MaxHeight = 570;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnRounds(const JsonObjectPtr& answer);

  engine::Handle<UIGameRecordsWindow> _target;
  bool _isOpen = false;
  JsonObjectPtr _record;
  int32_t _identity = 0;
  std::optional<MsgHandler> _msg;
};

}  // namespace qemo
