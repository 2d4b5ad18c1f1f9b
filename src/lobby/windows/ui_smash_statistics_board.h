// The egg game's statistics board: the player's smashes, room cards, coins and luck won
// and the best single wins, refreshed by "Egg.OnUpdatedBoard" while enabled.
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UISmashStatisticsBoard : public engine::Component {
 public:
  // Root key, context the statistics object.
  static constexpr const char* ON_UPDATED_BOARD = "Egg.OnUpdatedBoard";

  ~UISmashStatisticsBoard() override;
  static void Bind(engine::ClassBinder<UISmashStatisticsBoard>& c);

  // Null: "0" everywhere; otherwise "times" and the bests as whole numbers, the totals as
  // the shortest decimal text.
  void SetData(JsonObjectPtr statistics);
  void OnUpdatedBoard(Store* sender, ObserverCallbackEventArgs& e);

  // Set in the template.
  engine::Handle<engine::Label> SmashCount;
  engine::Handle<engine::Label> CardCount;
  engine::Handle<engine::Label> CoinCount;
  engine::Handle<engine::Label> LuckCount;
  engine::Handle<engine::Label> MaxCoin;
  engine::Handle<engine::Label> MaxLuck;
  engine::Handle<engine::Label> MaxCard;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qemo
