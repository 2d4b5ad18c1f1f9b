// The Niu Niu table's queries over "board", for patches: the same reads and results as
// their namesakes of SyGameInfo ("errer" included), whose bodies they share; no call
// state. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qemo::poker {

class NnGameInfo {
 public:
  static constexpr const char* SCENE_ID = "nn";

  // The Niu Niu scene id, "nn"; nothing in the client reads it.
  static std::string SceneId();

  static bool IsReady();
  static bool IsOwner();
  static bool IsBanker();
  static std::string SyMode();
  static bool CheckPlayerJoinGame(int32_t index);
  static bool CheckPlayerIsReady(int32_t index);
  static int32_t CheckPlayerBet(int32_t index);
  static bool CheckBanker(int32_t index);
  static bool CheckRoomOwner(int32_t index);
};

}  // namespace qemo::poker
