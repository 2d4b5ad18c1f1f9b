/*
 * Answers the Niu Niu table's queries by handing them, arguments unchanged, to the SyGameInfo
 * functions of the same names; SceneId alone returns a constant of its own. A change to one of
 * those shared functions therefore shows in the answers here as well.
 */
#include "poker/niuniu/nn_game_info.h"

#include "core/patch_slot.h"
#include "poker/shuiyu/sy_game_info.h"

#define PATCH_CLASS NnGameInfo

namespace qemo::poker {

// Code that reads SCENE_ID directly bypasses the patch slot this function has.
std::string NnGameInfo::SceneId() {
  PATCHABLE_STATIC(SceneId);
  return SCENE_ID;
}

// Each keeps a slot of its own, so a patch can change the Niu Niu query alone.

bool NnGameInfo::IsReady() {
  PATCHABLE_STATIC(IsReady);
  return SyGameInfo::IsReady();
}

bool NnGameInfo::IsOwner() {
  PATCHABLE_STATIC(IsOwner);
  return SyGameInfo::IsOwner();
}

bool NnGameInfo::IsBanker() {
  PATCHABLE_STATIC(IsBanker);
  return SyGameInfo::IsBanker();
}

std::string NnGameInfo::SyMode() {
  PATCHABLE_STATIC(SyMode);
  return SyGameInfo::SyMode();
}

bool NnGameInfo::CheckPlayerJoinGame(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerJoinGame, index);
  return SyGameInfo::CheckPlayerJoinGame(index);
}

bool NnGameInfo::CheckPlayerIsReady(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerIsReady, index);
  return SyGameInfo::CheckPlayerIsReady(index);
}

// Despite its name this gives a number, not a yes or no, and passes on whatever SyGameInfo
// returns.
int32_t NnGameInfo::CheckPlayerBet(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerBet, index);
  return SyGameInfo::CheckPlayerBet(index);
}

bool NnGameInfo::CheckBanker(int32_t index) {
  PATCHABLE_STATIC(CheckBanker, index);
  return SyGameInfo::CheckBanker(index);
}

bool NnGameInfo::CheckRoomOwner(int32_t index) {
  PATCHABLE_STATIC(CheckRoomOwner, index);
  return SyGameInfo::CheckRoomOwner(index);
}

}  // namespace qemo::poker
