// The developers' commands of the debug console (DebugConsole): gate switches, the gate and
// content hosts, the bundle cache records, clearing the caches, the performance overlay, a
// replay, a room's records and automatic egg smashing. The server's configuration decides
// whether the console is shown ("resource.debugger": shown unless false) and which version
// it shows ("resource.version"). Init runs once, last among the launch's services.
//
// AutoSmashEgg asks the egg service: GizmoController::SMASH_EGG with {"identity", "id",
// "times"}, answered by GizmoController::SMASHED_EGG with the same identity, "gains" and
// "syncCmds".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace qemo {

class ConsoleController {
 public:
  static constexpr const char* DEBUGGER_PATH = "resource.debugger";
  static constexpr int32_t GATE_INDEX_COUNT = 8;

  static void Init();

  static void GateSwitch(int32_t index);
  static void GateSwitchWithUrl(const std::string& url);
  static void GateUrl();
  static void AssetBundleHost();
  static void AssetBundleCacheInfos();
  static void CacheClear();
  static void StatsOverlayOnOff();
  static void StatsOverlayTransform();
  static void Replay(const std::string& id, int32_t targetUid);
  static void ShowRecords(const std::string& id);
  static void AutoSmashEgg(int32_t id, int32_t times, int32_t count);
  static void SmashEgg(int32_t id, int32_t times);
  static std::vector<std::string> GateServerIndexAutocomplete();

  static void OnVersionUpdated(const JsonValue& value);
  static void OnResourceDebuggerUpdated(const JsonValue& value);

  // What the next AutoSmashEgg step may still ask.
  static int32_t AutoSmashEggRemain() { return autoSmashEggRemain; }

 private:
  static inline bool inited = false;
  static inline int32_t autoSmashEggRemain = 0;
};

}  // namespace qemo
