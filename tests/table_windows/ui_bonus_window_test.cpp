// The bonus window: the tile slots with their hits, the winner lines, and the players it skips.
#include "table_windows/ui_bonus_window.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/argument.h"
#include "engine/widgets/sprite.h"
#include "table_windows/table_window_fixture.h"

namespace qemo::test {
namespace {

// Hands player lists to a window built from its template and reads the result back as two strings,
// one for the tile slots and one for the winner lines. Show opens the window and passes it the
// players, and has to come first, because Slots and Lines only read widgets. Comparing whole
// strings lets one expectation cover order, visibility and text together.
class UIBonusWindowTest : public TableWindowTest {
 protected:
  UIBonusWindow* Show(const std::string& players) {
    UIBonusWindow* w = Open<UIBonusWindow>("BonusWindow");
    EXPECT_NE(w, nullptr);
    if (w) w->SetWindowData(engine::Argument(ParseJson(players)));
    return w;
  }
  // "code" per shown slot, "*" for a hit, "-" hidden.
  static std::string Slots(UIBonusWindow* w) {
    std::string text;
    for (size_t k = 0; k < w->Mahjongs.size(); ++k) {
      engine::GameObject* slot = w->Mahjongs[k].target.Get();
      std::string one = "-";
      if (Shown(slot)) {
        // The tile's sprite is on the slot's first child. Cutting the first five characters of its
        // name leaves two digits: card 111 reads as 11 and card 255 as 25, so a card's last digit
        // does not show.
        one = slot->Child(0)->GetComponent<engine::Sprite>()->SpriteName().substr(5);
        // Effects runs parallel to Mahjongs, so the same k finds the slot's own hit mark.
        if (Shown(w->Effects[k].target.Get())) one += "*";
      }
      text += (text.empty() ? "" : " ") + one;
    }
    return text;
  }
  static std::string Lines(UIBonusWindow* w) {
    std::string text;
    for (engine::GameObject* line : w->Container->gameObject()->Children()) {
      if (line->ActiveSelf()) text += (text.empty() ? "" : " | ") + line->GetComponent<engine::Label>()->Text();
    }
    return text;
  }
};

TEST_F(UIBonusWindowTest, SlotsShowTheBonusesWithTheirHitsAndWinnersGetALine) {
  UIBonusWindow* w = Show(R"([
    {"uid": 9, "nickname": "Ann", "result": {"isWinner": true,
      "bonuses": [{"card": 111, "type": 1}, {"card": 255, "type": 0}, {"card": 471, "type": 1}, {"card": 312, "type": 0}]}},
    {"uid": 5, "nickname": "Bo", "result": {"isWinner": false}}])");
  // Four bonuses fill four of the six slots and the other two hide. Cards 111 and 471 have type 1,
  // which gives the two marks here and the 2 in Ann's line.
  EXPECT_EQ(Slots(w), "11* 25 47* 31 - -");
  EXPECT_EQ(Lines(w), "Ann中2匹");
}

TEST_F(UIBonusWindowTest, WinnerLinesFollowThePlayersOrder) {
  UIBonusWindow* w = Show(R"([
    {"uid": 0, "nickname": "Empty", "result": {"isWinner": true, "bonuses": [{"card": 191, "type": 1}]}},
    {"uid": 9, "nickname": "Ann", "result": {"isWinner": true, "bonuses": [{"card": 111, "type": 0}, {"card": 121, "type": 0}]}},
    {"uid": 5, "nickname": "Bo", "result": {"isWinner": false, "bonuses": [{"card": 131, "type": 1}]}},
    {"uid": 7, "nickname": "Cy", "result": {"isWinner": true}},
    {"uid": 3, "nickname": "Di", "result": {"isWinner": true, "bonuses": [{"card": 141, "type": 1}, {"card": 151, "type": 0},
                                                                      {"card": 161, "type": 1}]}}])");
  // A winner without hits gets 0; a loser and a winner without bonuses get none; the
  // empty seat is skipped; the slots end with the last list.
  EXPECT_EQ(Lines(w), "Ann中0匹 | Di中2匹");
  EXPECT_EQ(Slots(w), "14* 15 16* - - -");
}

TEST_F(UIBonusWindowTest, WithoutBonusesTheSlotsStayAsTheTemplateHasThem) {
  UIBonusWindow* w = Show(R"([{"uid": 9, "nickname": "Ann", "result": {"isWinner": true}}])");
  // The template's six slots all show tile 11 with the hit marks hidden, so this string means the
  // window touched none of them.
  EXPECT_EQ(Slots(w), "11 11 11 11 11 11");
  EXPECT_EQ(Lines(w), "");
}

}  // namespace
}  // namespace qemo::test
