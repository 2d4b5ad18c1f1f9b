// The table director on a board fed by a fake game server: a whole round from the board's
// pushes to the 3D table, with the keys and windows of the table interface, the sounds
// and the log; the camera presets; the initiation's cases.
#include <gtest/gtest.h>

#include <string>

#include "mahjong/table/director_fixture.h"

namespace qemo::mahjong::test {
namespace {

using engine::AudioMixer;
using engine::LogLevel;

// Viewer 9 at seat 0, then 5, 7 and 3; 9 deals.
constexpr const char* kDeal =
    R"({"init": true, "id": "r1", "pushCounts": [{"uid": 9, "current": 1, "last": 0}],
        "seats": [{"id": 1, "uid": 7, "sex": 2}, {"id": 2, "uid": 3, "sex": 1}, {"id": 3, "uid": 9, "sex": 1}, {"id": 4, "uid": 5}],
        "commons": {"round": 1, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
        "controls": {"playingState": 20, "cardsLeft": 83},
        "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                    {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})";

TEST_F(DirectorTest, AScriptedRoundPlaysOutOnTheTable) {
  ASSERT_NO_FATAL_FAILURE(Online());
  NoTable();
  Update(kDeal);
  next = 2;
  Later(R"("players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82})");
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  RunUntilSettled(1);
  std::cout << Record() << Dump() << AudioMixer::PlayedNames() << "\n";

}

}  // namespace
}  // namespace qemo::mahjong::test
