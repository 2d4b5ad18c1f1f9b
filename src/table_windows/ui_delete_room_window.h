// "DeleteRoomWindow", a vote on dissolving the room: title and text, one voter per seat
// taking part, the agree and refuse buttons until the viewing player has voted, and the
// countdown of the agreeing option once they have.
#pragma once

#include <cstdint>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "table_windows/ui_player_vote.h"

namespace qemo {

class UIDeleteRoomWindow : public engine::Component {
 public:

  // Defined with the registration, so that any use of the class links it in.
  ~UIDeleteRoomWindow() override;
  static void Bind(engine::ClassBinder<UIDeleteRoomWindow>& c);

  // The voting context {"id", "state", "info": [title, text], "options"}.
  void SetWindowData(const engine::Argument& data);
  // The viewing player's vote; null when there is none.
  void OnSetButton(const JsonValue& vote);
  static int32_t MaxPlayersCount();

  // Set in the window template; TimeRemainLabel may be absent.
  engine::Handle<engine::Label> Title;
  engine::Handle<engine::Label> Content;
  std::vector<engine::ReferenceEntry<UIPlayerVote>> Players;
  engine::Handle<engine::Grid> PlayerContainer;
  engine::Handle<engine::GameObject> ButtonContainer;
  engine::Handle<UIVoteButton> ButtonYes;
  engine::Handle<UIVoteButton> ButtonNo;
  engine::Handle<engine::Label> TimeRemainLabel;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  JsonObjectPtr _data;
  double _totalSecends = 0;
  DateTime _startTime;
};

}  // namespace qemo

#undef PATCH_CLASS
