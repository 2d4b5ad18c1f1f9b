// The online-time limit: counts how long the client runs each day and, for players who
// have not submitted identity data, warns after 2 hours and refuses creating or joining
// rooms after 3 hours, until the counter restarts at the next local midnight or at most
// 5 hours after the limit was first shown. The server switches the limit on.
#pragma once

#include <functional>

#include "core/date_time.h"
#include "store/store.h"

namespace qemo {

class OverdosePreventor : public SingletonStore<OverdosePreventor> {
 public:
  static constexpr const char* RESET_TIMESTAMP_KEY = "OverdoseResetTimestamp";
  static constexpr const char* ELAPSED_TIME_KEY = "OverdoseElapsedTime";
  static constexpr double WARING_TIME = 7200.0;
  static constexpr double TOTAL_TIME = 10800.0;
  static constexpr double COOLDOWN = 18000.0;
  static constexpr float UPDATE_INTERVAL = 2.0f;
  static constexpr const char* WARING_TEXT = "您累计的在线时常已达到2小时。";
  static constexpr const char* TIME_OVER_TEXT = "您累计的在线时常已达到3小时。";

  // The server's switch ResourceKeys::FCM_ENABLED_PATH; false unless it is the boolean true.
  bool Enable() const;
  bool Overdosed() const;
  // True: over the limit, the action must not go on. Room attempts pass true and show
  // the limit box every time; the tick passes false and shows it once per process.
  bool CheckOverdosed(bool prompt);

  void OnUpdate(float delta);
  void OnApplicationPaused(bool pause);
  void Load();
  void Save();
  void UpdateElapsedTime(float delta);
  void PromptWaring();
  void PromptOverdosed(bool prompt);
  void StartCooldown();

  // The account service's Adult, set by the composition root; until then the flag is
  // read at its store path.
  std::function<bool()> ReadAdult;

 private:
  friend class SingletonStore<OverdosePreventor>;
  OverdosePreventor();

  // Whether the player has submitted identity data.
  bool Adult() const;

  DateTime _resetDate;
  float _elapsedTime = 0;
  bool _promptedWaring = false;
  bool _promptedTimeOver = false;
};

}  // namespace qemo
