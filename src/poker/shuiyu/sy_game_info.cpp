/*
 * Answers questions about the running game by reading the root store at each call; nothing is
 * cached here. The queries about a seat build a path with SeatField, for example index 2 and "bet"
 * give "board.players[2].bet", and read it as a bool, a number or a list. The viewing player's own
 * banker and owner flags are the same queries for seat 0.
 */
#include "poker/shuiyu/sy_game_info.h"

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "store/store.h"

#define PATCH_CLASS SyGameInfo

namespace qemo::poker {

namespace {

// A field of the seat's entry, "board.players[i].<field>".
std::string SeatField(int32_t index, const char* field) { return BoardTree::SeatPath(index) + "." + field; }

}  // namespace

bool SyGameInfo::IsReady() {
  PATCHABLE_STATIC(IsReady);
  return Store::Root()->GetBool(BoardKeys::MY_READY);
}

bool SyGameInfo::IsOwner() {
  PATCHABLE_STATIC(IsOwner);
  return CheckRoomOwner(0);
}

bool SyGameInfo::IsBanker() {
  PATCHABLE_STATIC(IsBanker);
  return CheckBanker(0);
}

std::string SyGameInfo::SyMode() {
  PATCHABLE_STATIC(SyMode);
  return BoardRead::DicText(BoardInfo::Config(), GAME_KEY).value_or(UNKNOWN_MODE);
}

bool SyGameInfo::CheckPlayerJoinGame(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerJoinGame, index);
  // Tests the role alone: a path that leads nowhere also reads as 0 and so gives true. Whether
  // somebody sits there is a separate question.
  return Store::Root()->GetInt(SeatField(index, "status.role")) == 0;
}

bool SyGameInfo::CheckPlayerIsReady(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerIsReady, index);
  return Store::Root()->GetBool(SeatField(index, "ready"));
}

int32_t SyGameInfo::CheckPlayerBet(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerBet, index);
  return Store::Root()->GetInt(SeatField(index, "bet"));
}

bool SyGameInfo::CheckBanker(int32_t index) {
  PATCHABLE_STATIC(CheckBanker, index);
  return Store::Root()->GetBool(SeatField(index, "isBanker"));
}

bool SyGameInfo::CheckRoomOwner(int32_t index) {
  PATCHABLE_STATIC(CheckRoomOwner, index);
  return Store::Root()->GetBool(SeatField(index, "isOwner"));
}

SyDialogueState SyGameInfo::CheckPlayerDialogueState(int32_t index) {
  PATCHABLE_STATIC(CheckPlayerDialogueState, index);
  JsonArrayPtr values = Store::Root()->GetArray(SeatField(index, "status.values"));
  // back() needs at least one element, so a missing and an empty list both end here.
  if (!values || values->empty()) return SyDialogueState::Start;
  // The newest call stands last: the list 101, 104 gives Pass.
  return DataUtil::ParseEnum<SyDialogueState>(BoardRead::IntOf(values->back()));
}

}  // namespace qemo::poker
