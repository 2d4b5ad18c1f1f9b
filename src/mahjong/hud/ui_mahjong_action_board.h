// The decision board of the table: one button per kind of declaration the server offers
// the viewing player (win, kong, pung, chow) and a pass button; a kind with several
// alternatives opens a row of choice buttons. Every answer goes back as "board.declare"
// {id, turn}. Once a claim of the decision on show has been sent, further taps send
// nothing until the next decision: the server refuses a duplicate, and a refused action
// sends the player back to the lobby. A pass does not lock, so a claim may follow it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "table_windows/table_ref.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::mahjong {

class UIMahjongDesitionButton;
class UIMahjongDesitionChildButton;

class UIMahjongActionBoard : public UIStoreComponent {
 public:
  static constexpr int32_t kSlots = 4;  // 0 win, 1 kong, 2 pung, 3 chow

  static void Bind(engine::ClassBinder<UIMahjongActionBoard>& c);

  // The "board.deciding" context {turn, declarations}.
  void ShowButtons(const JsonValue& context);
  void HideButtons();
  void ResetTip();
  // Button targets.
  void OnClickGuo();
  void HideChildren();
  void ShowChildren(const std::vector<JsonObjectPtr>& declarations);
  int32_t BoardID() const { return _boardID; }

  // "board.declare" {id, turn BoardID} unless the table refuses actions or a claim of this
  // decision was already sent; id 0 passes. True when it was sent.
  bool Declare(int32_t id);
  // The root's "board.players[0].status.takenOver" is 1.
  static bool IsTakeOver();
  // Neither a replay nor taken over.
  static bool TakesActions();

  engine::Handle<engine::Grid> Container;
  engine::Handle<engine::Grid> ChildrenContainer;
  std::vector<TableRef<UIMahjongDesitionButton>> Buttons;
  engine::Handle<engine::GameObject> ButtonGuo;
  engine::Handle<engine::Label> Tip;
  engine::Handle<UIMahjongDesitionChildButton> Template;

  const std::vector<engine::Handle<UIMahjongDesitionChildButton>>& Children() const { return _children; }

 protected:
  void Start() override;

 private:
  UIMahjongDesitionButton* Button(int32_t slot) const;
  void DestroyChildren();
  static void SetActive(engine::Component* component, bool active);

  std::vector<engine::Handle<UIMahjongDesitionChildButton>> _children;
  int32_t _boardID = 0;
  bool _claimSent = false;
};

}  // namespace qemo::mahjong
