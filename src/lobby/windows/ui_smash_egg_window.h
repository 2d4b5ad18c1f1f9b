// The egg-smashing window: asks the egg service for the eggs on offer and shows one egg
// per entry with its best prizes, the player's coins and luck, the statistics board and
// the egg leaderboard. Selecting an egg slides up the panel of its smash buttons, one per
// option, labelled with its price. The smash buttons are the UISmashButton components
// under ButtonContainer, in child order.
//
// A second "SetWindowData" asks again and puts the new eggs in place of the earlier ones.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "lobby/windows/ui_egg.h"
#include "lobby/windows/ui_rank.h"
#include "lobby/windows/ui_smash_button.h"
#include "lobby/windows/ui_smash_statistics_board.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UISmashEggWindow : public engine::Component {
 public:
  // The panel's heights: out of sight, the dip of a change, in view.
  static constexpr float PANEL_HIDDEN_Y = -260;
  static constexpr float PANEL_DIP_Y = -160;
  static constexpr float PANEL_SHOWN_Y = 0;
  static constexpr float PANEL_MOVE_SECONDS = 0.2f;
  static constexpr const char* GAME_MUSIC = "BackGround";
  static constexpr const char* POKER_SCENE_ID = "sy";
  static constexpr const char* POKER_MUSIC = "plazaMusic";

  ~UISmashEggWindow() override;
  static void Bind(engine::ClassBinder<UISmashEggWindow>& c);

  // Any data: the eggs are asked for again.
  void SetWindowData(const engine::Argument& data);
  // The init answer: the eggs (in place of earlier ones), the statistics, the leaderboard.
  void OnInited(const JsonObjectPtr& answer);
  void CreateEgg(const JsonObjectPtr& egg);
  // The message of a selected egg: the panel dips and rises with the egg's options.
  void SelectEgg(const JsonValue& egg);
  // One button per option in order, the surplus hidden; options beyond the buttons dropped.
  void SetButtons(int32_t id, const JsonArrayPtr& options);
  // The game's music ("plazaMusic" in the poker lobby, else "BackGround"), for the template.
  void SetBGM();

  void OnGoldCoinsUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void OnLucksUpdated(Store* sender, ObserverCallbackEventArgs& e);

  std::vector<UIEgg*> Eggs() const;
  std::vector<UISmashButton*> Buttons() const;

  // Set in the template.
  engine::Handle<UIEgg> EggTemplate;
  engine::Handle<engine::Grid> EggContainer;
  engine::Handle<engine::Label> CoinNum;
  engine::Handle<engine::Label> LuckNum;
  engine::Handle<engine::GameObject> RapPanel;
  engine::Handle<engine::Grid> ButtonContainer;
  engine::Handle<UISmashStatisticsBoard> Board;
  engine::Handle<UIRank> RnakingList;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowAmount(engine::Label* label, const JsonValue& value);

  std::vector<engine::Handle<UIEgg>> _eggs;
};

}  // namespace qemo
