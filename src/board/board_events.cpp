// The paced board events: each is raised with a done callback, and the board applies no
// further step until every event of the current step has finished. An event that finds
// no handler at all means no table listens: the board stops after the current step.
#include <memory>

#include "board/board_controller.h"
#include "core/data_util.h"
#include "core/json_util.h"

#define PATCH_CLASS BoardController

namespace qemo {

void BoardController::DoEvent(const std::string& key, Context context) {
  PATCHABLE_VOID(DoEvent, key, context);
  const int32_t identity = DataUtil::GenerateIdentity();
  auto finished = std::make_shared<bool>(false);
  const bool handled = Do(key, std::move(context), [this, identity, finished] {
    *finished = true;
    _stepProcessors.erase(identity);
    ProcessNextStep();
  });
  if (!handled) {
    _noProcessor = true;
  } else if (!*finished) {
    _stepProcessors.insert(identity);
  }
}

void BoardController::ProcessEvents() {
  PATCHABLE_VOID(ProcessEvents);
  if (_skipping) return;
  if (Initial()) {
    DoInited();
  } else if (State() != _previousState) {
    OnStateChanged();
  }
  _previousState = State();
}

void BoardController::DoInited() {
  PATCHABLE_VOID(DoInited);
  if (State() == DEALING_STATE) {
    OnDealt();
  } else {
    OnInited();
    if (State() == PLAYING_STATE && MyDeclarations()) OnDeciding();
  }
  if (Voting() && VotingState() == 0) OnVoting();
}

void BoardController::OnInited() {
  PATCHABLE_VOID(OnInited);
  DoEvent(INITED, JsonUtil::Copy(Board()));
}

void BoardController::OnDealt() {
  PATCHABLE_VOID(OnDealt);
  JsonObjectPtr banker = Banker();
  if (!banker) return;
  DoEvent(DEALT, MakeObject({{"cards", JsonUtil::Copy(MyCards())},
                             {"remain", Remain()},
                             {"bankerIndex", GetIndexWithUid(JsonUtil::ReadAs<int32_t>(banker->Get("uid")))},
                             {"dices", JsonUtil::Copy(JsonUtil::GetArray(banker, "dices"))}}));
}

void BoardController::OnDrawn(int32_t index, const JsonArrayPtr& cards, bool docking) {
  PATCHABLE_VOID(OnDrawn, index, cards, docking);
  DoEvent(DRAWN, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}, {"docking", docking}}));
}

void BoardController::OnDiscarded(int32_t index, const JsonArrayPtr& cards) {
  PATCHABLE_VOID(OnDiscarded, index, cards);
  DoEvent(DISCARDED, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}}));
}

void BoardController::OnDeclared(int32_t index, const JsonObjectPtr& meld) {
  PATCHABLE_VOID(OnDeclared, index, meld);
  DoEvent(DECLARED, MakeObject({{"index", index}, {"meld", JsonUtil::Copy(meld)}}));
}

void BoardController::OnLost(int32_t index, int32_t winnerCount, const JsonArrayPtr& lostTypes) {
  PATCHABLE_VOID(OnLost, index, winnerCount, lostTypes);
  DoEvent(LOST, MakeObject({{"index", index}, {"winnerCount", winnerCount}, {"lostTypes", lostTypes}}));
}

void BoardController::OnDeciding() {
  PATCHABLE_VOID(OnDeciding);
  DoEvent(DECIDING, MakeObject({{"turn", Turn()}, {"declarations", JsonUtil::Copy(MyDeclarations())}}));
}

void BoardController::OnScoreChanged(const JsonArrayPtr& players) {
  PATCHABLE_VOID(OnScoreChanged, players);
  DoEvent(SCORE_CHANGED, JsonUtil::Copy(players));
}

void BoardController::OnFinished() {
  PATCHABLE_VOID(OnFinished);
  DoEvent(FINISHED, JsonUtil::Copy(Board()));
}

void BoardController::OnVoting() {
  PATCHABLE_VOID(OnVoting);
  DoEvent(VOTING, JsonUtil::Copy(Voting()));
}

void BoardController::OnVoted() {
  PATCHABLE_VOID(OnVoted);
  DoEvent(VOTED, JsonUtil::Copy(Voting()));
}

void BoardController::OnStateChanged() {
  PATCHABLE_VOID(OnStateChanged);
  DoEvent(STATE_CHANGED, JsonValue(State()));
}

}  // namespace qemo
