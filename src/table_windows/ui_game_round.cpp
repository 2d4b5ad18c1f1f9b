/*
 * Fills one row of the score stream with the round number and the players' scores. Scores are
 * first gathered from the occupied seats and then written to the labels from left to right.
 */
#include "table_windows/ui_game_round.h"

#include <string>
#include <vector>

#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIGameRound

namespace qemo::mahjong {

void UIGameRound::Bind(engine::ClassBinder<UIGameRound>& c) {
  c.Field("Scores", &UIGameRound::Scores).Field("Round", &UIGameRound::Round);
}

void UIGameRound::SetData(ScrollListParent* target, JsonObjectPtr round) {
  PATCHABLE_VOID(SetData, target, round);
  ScrollListChild::SetData(target ? target : Target(), round);
  if (Round) Round->SetText(std::to_string(BoardRead::Int(round, "round")));
  std::vector<int32_t> scores;
  if (const JsonArrayPtr players = JsonUtil::GetArray(round, "players")) {
    for (const JsonValue& entry : *players) {
      const JsonObjectPtr player = entry.Object();
      // Empty seats take up no column: uids 7, 0, 9 with scores 10, 0, -10 fill the first two
      // labels with 10 and -10.
      if (BoardRead::Int(player, "uid") > 0) scores.push_back(BoardRead::Int(player, "score"));
    }
  }
  for (size_t i = 0; i < Scores.size(); ++i) {
    // Labels without a player are blanked, so a row given new data keeps no old score.
    if (engine::Label* label = Scores[i].Get()) label->SetText(i < scores.size() ? std::to_string(scores[i]) : "");
  }
}

}  // namespace qemo::mahjong
