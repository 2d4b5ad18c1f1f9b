// Shows the call buttons of "大话水鱼" the viewing player may use now, recomputed from the
// board at every refresh: none outside state 31; the banker gets the answer pair of every
// playing seat that showed (杀 / 走过) or hid (开 / 投降) its cards, pair k for seat k + 1; a
// playing player gets show, hide and never-believe before a call of their own and believe
// or not after the banker's kill or pass. It follows "board.state" in "dhsy" only and
// "SyDialogueButton.Update" always. Main thread only.
#pragma once

#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "poker/shuiyu/sy_table_keys.h"

namespace qemo::poker {

class UISyDialogueButtonController : public engine::Component {
 public:
  static constexpr const char* UpdateButtonsState = SyTableKeys::SY_DIALOGUE_BUTTON_UPDATE;
  static constexpr const char* KILL_LABEL = "杀";
  static constexpr const char* PASS_LABEL = "走过";
  static constexpr const char* OPEN_LABEL = "开";
  static constexpr const char* SURRENDER_LABEL = "投降";
  static constexpr int32_t CALLS_STATE = 31;

  static void Bind(engine::ClassBinder<UISyDialogueButtonController>& c);

  engine::Handle<engine::GameObject> ShowCardsButton;
  engine::Handle<engine::GameObject> HideCardsButton;
  engine::Handle<engine::GameObject> AlwaysDontBelieveButton;
  engine::Handle<engine::GameObject> Believe;
  engine::Handle<engine::GameObject> DontBelieve;
  std::vector<engine::ReferenceEntry<engine::GameObject>> KillButton;
  std::vector<engine::ReferenceEntry<engine::GameObject>> PassButton;

  void OnPlayingStateUpdated();
  void OnUpdateButtonsState();
  void UpdateState();
  void State_Default();
  void State_Normal();
  void State_Banker();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetOwnButtons(bool calls, bool answers);
};

}  // namespace qemo::poker
