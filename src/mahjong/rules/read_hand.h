// The waits of a hand and the ready-hand prompt (Rule::GetReadHands, GetReadyHandPrompt).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "mahjong/rules/card.h"

namespace qemo::mahjong {

// One wait: the face that completes the hand and how many tiles of it the viewing player
// has not seen (0, and with inconsistent board data less, is possible).
struct ReadHand {
  const Card* Key = nullptr;  // an interned face (RuleUtil); its Id is 0
  int32_t Remain = 0;
};

using ReadHandList = std::vector<ReadHand>;

// One entry per hand tile, in hand order, keyed by the hand's tile objects themselves;
// tiles of the same face share one list object. An empty list: discarding that tile
// leaves no wait.
using ReadyHandPrompt = std::vector<std::pair<const Card*, std::shared_ptr<const ReadHandList>>>;

}  // namespace qemo::mahjong
