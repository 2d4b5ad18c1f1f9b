// The time-out defaults of a gold room: when "board.countdown" runs out and the viewing
// player has not acted in this phase of the round, it sends the default on the player's
// behalf: in 21 no scramble, in 22 the smallest bet of the room, in 30 the group shown. The
// board's own action keys tell it what was done in which round (whoever invoked them), so a
// default goes at most once per key and round. In other rooms (decided at activation) it
// does nothing. It sits on the table controller's object. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "poker/shuiyu/sy_table_controller.h"

namespace qemo::poker {

class UISyDefaultActionSender : public engine::Component {
 public:
  static constexpr const char* BETS_KEY = "bets";
  static constexpr int32_t DEFAULT_BET = 1;
  static constexpr int32_t NO_SCRAMBLE = 2;

  static void Bind(engine::ClassBinder<UISyDefaultActionSender>& c);

  engine::Handle<SyTableController> TableController;

  void OnScrambleBanker();
  void OnBet();
  void OnDeclare();
  void OnGameFinished();
  void OnTimeUpdated(const JsonValue& value);
  // The smallest whole number of the configuration's "bets", 1 when there is none.
  static int32_t SmallestBet();
  // The round in which the key was last invoked; -1 when not since the last result.
  int32_t FlagOf(const std::string& key) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Flag(const char* key);
  // Not yet done in this round.
  bool Due(const char* key) const;

  std::map<std::string, int32_t> _flags;
  double _lastTimeRemain = 0;
};

}  // namespace qemo::poker
