// The ready-hand prompts over the viewer's 3D hand, the waits panel that follows the hand's
// selection, the prompt board after an own discard, and the 2D tile's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/hud/ui_prompt_board.h"
#include "mahjong/hud/ui_prompt_hu.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/mahjong_hand_container.h"
#include "mahjong/table/select_card.h"

namespace qemo::mahjong::test {
namespace {

// A 14-tile hand: characters 2 to 9, dots 1 2 3, dots 5 5, and one North. Discarding the
// North leaves characters 2-9 waiting; two 5 dots each get their own arrow if prompted.
constexpr const char* HAND = "[121, 131, 141, 151, 161, 171, 181, 191, 211, 221, 231, 251, 252, 441]";

class PromptTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SelectCard::SetSelectCode(std::nullopt);
    Seated(PRIVATE_CONFIG, CONTROLS, std::string(R"("players": [{"uid": 9, "cards": )") + HAND + "}]");
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
    // The director lays the viewer's hand on the 3D table, then asks for the prompts.
    table.view->Player(0)->UpdateHandContainer(Store::Root()->GetObject("board.players[0]"), 0, false);
    runtime.Step(0.125);
  }
  UIPromptPanel& Panel() const { return *hud->PromptPanel.Get(); }
  // The tile ids of the arrows on show.
  std::multiset<int32_t> ArrowTiles() const {
    std::multiset<int32_t> ids;
    for (const auto& arrow : Panel().Arrows()) {
      if (arrow->gameObject()->ActiveSelf()) ids.insert(arrow->Tile().Id());
    }
    return ids;
  }
  // The tiles of the hand whose discard leaves a ready hand, by the rule.
  std::multiset<int32_t> ReadyDiscards() const {
    std::vector<Card> tiles;
    for (MahjongView* view : table.view->Player(0)->Mahjongs()) tiles.push_back(view->Data());
    CardList hand;
    for (const Card& t : tiles) hand.push_back(&t);
    std::multiset<int32_t> ids;
    for (const auto& [tile, waits] : LindarRule().GetReadyHandPrompt(hand)) {
      if (waits && !waits->empty()) ids.insert(tile->Id());
    }
    return ids;
  }
};

TEST_F(PromptTest, AnArrowStandsOverEachTileWhoseDiscardLeavesAReadyHand) {
  Director(GameTableData::WIN_PROMPT);
  const std::multiset<int32_t> expected = ReadyDiscards();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ArrowTiles(), expected);
  EXPECT_EQ(expected.count(441), 1u);
  // Asked again, the arrows are reused, not doubled.
  const size_t made = Panel().Arrows().size();
  Director(GameTableData::WIN_PROMPT);
  EXPECT_EQ(Panel().Arrows().size(), made);
  for (const auto& arrow : Panel().Arrows()) EXPECT_FLOAT_EQ(arrow->gameObject()->LocalPosition().y, 136);
  // The arrows' pictures bob between 0 and 7 above them.
  engine::GameObject* picture = Panel().Arrows().front()->Arrow.Get();
  float low = 100, high = -100;
  for (int i = 0; i < 24; ++i) {
    runtime.Step(0.05);
    low = std::min(low, picture->LocalPosition().y);
    high = std::max(high, picture->LocalPosition().y);
  }
  EXPECT_NEAR(low, 0, 0.5);
  EXPECT_NEAR(high, 7, 0.5);
}

TEST_F(PromptTest, SelectingAPromptedTileLiftsItsArrowAndListsItsWaits) {
  Director(GameTableData::WIN_PROMPT);
  SelectCard::SetSelectCode(441);
  UIPromptHu* north = nullptr;
  for (const auto& arrow : Panel().Arrows()) {
    if (arrow->Tile().Id() == 441) north = arrow.Get();
  }
  ASSERT_NE(north, nullptr);
  EXPECT_TRUE(north->IsSelect());
  EXPECT_FLOAT_EQ(north->gameObject()->LocalPosition().y, 166);
  ASSERT_TRUE(Shown("GameRoot/PromptPanel/Waits"));
  const size_t waits = north->Waits()->size();
  EXPECT_EQ(Find("GameRoot/PromptPanel/Waits")->GetComponent<engine::Sprite>()->Width(), 70 * static_cast<int>(waits) + 80);
  std::vector<std::string> shown;
  for (const auto& tile : Panel().Tiles()) {
    if (!tile->gameObject()->ActiveSelf()) continue;
    shown.push_back(tile->View->SpriteName() + " " +
                    tile->gameObject()->GetComponentsInChildren<engine::Label>(true).front()->Text());
  }
  ASSERT_EQ(shown.size(), waits);
  EXPECT_EQ(shown.front().rfind("card_1", 0), 0u) << shown.front();
  EXPECT_NE(shown.front().find("张"), std::string::npos);
  // A tile without an arrow hides the panel and lowers every arrow.
  SelectCard::SetSelectCode(999);
  EXPECT_FALSE(Shown("GameRoot/PromptPanel/Waits"));
  EXPECT_FALSE(north->IsSelect());
  EXPECT_FLOAT_EQ(north->gameObject()->LocalPosition().y, 136);
}

TEST_F(PromptTest, DrawsAndDiscardsHideThePromptsAndATableResetDestroysThem) {
  Director(GameTableData::WIN_PROMPT);
  SelectCard::SetSelectCode(441);
  Later(R"("players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "turn": 2, "playingUid": 5})");
  EXPECT_TRUE(ArrowTiles().empty());
  EXPECT_FALSE(Shown("GameRoot/PromptPanel/Waits"));
  Director(GameTableData::WIN_PROMPT);
  EXPECT_FALSE(ArrowTiles().empty());
  Seated(PRIVATE_CONFIG, CONTROLS);
  runtime.Step(0.125);
  EXPECT_TRUE(Panel().Arrows().empty());
}

TEST_F(PromptTest, TheBoardButtonFollowsTheViewersOwnDiscards) {
  UIPromptBoard& prompts = *Find("GameRoot/PromptBoard")->GetComponent<UIPromptBoard>();
  EXPECT_FALSE(Shown("GameRoot/PromptBoard/Button"));
  // Another seat's discard changes nothing.
  Store::Root()->Do(BoardKeys::DISCARDED, ParseJson(R"({"index": 1, "cards": [441]})"));
  EXPECT_FALSE(Shown("GameRoot/PromptBoard/Button"));
  // Discarding the North leaves characters 2 to 9 ready.
  Store::Root()->Do(BoardKeys::DISCARD, ParseJson(R"({"cards": [441]})"));
  runtime.Step(0.125);
  ASSERT_TRUE(Shown("GameRoot/PromptBoard/Button"));
  const auto n = static_cast<int>(prompts.ItemCount());
  EXPECT_EQ(static_cast<size_t>(n), prompts.Prompt().size());
  EXPECT_GT(n, 0);
  const engine::Sprite* bg = Find("GameRoot/PromptBoard/Board")->GetComponent<engine::Sprite>();
  EXPECT_EQ(bg->Width(), 70 * std::min(n, 14) + 10);
  EXPECT_EQ(bg->Height(), 100 * (n / 14 + 1) + 10);
  // Visible only while held.
  EXPECT_FALSE(Shown("GameRoot/PromptBoard/Board"));
  prompts.OnPress(true);
  EXPECT_TRUE(Shown("GameRoot/PromptBoard/Board"));
  prompts.OnPress(false);
  EXPECT_FALSE(Shown("GameRoot/PromptBoard/Board"));
  // A discard that leaves no ready hand hides it.
  Store::Root()->Set("board.players[0].cards", ParseJson("[111, 141, 171, 211, 241, 271, 311, 341, 371, 411, 421, 431, 441, 451]"));
  Store::Root()->Do(BoardKeys::DISCARDED, ParseJson(R"({"index": 0, "cards": [451]})"));
  EXPECT_FALSE(Shown("GameRoot/PromptBoard/Button"));
}

TEST_F(PromptTest, TheTwoDimensionalTileCodes) {
  struct Case {
    int32_t id;
    const char* sprite;
  };
  UIMahjong& tile = *Find("GameRoot/PromptPanel/Tile")->GetComponent<UIMahjong>();
  const std::vector<Case> cases = {{111, "card_11"}, {191, "card_19"}, {251, "card_25"}, {391, "card_39"},
                                   {411, "card_41"}, {441, "card_44"}, {451, "card_45"}, {471, "card_47"}};
  for (const Case& c : cases) {
    tile.SetData(c.id);
    EXPECT_EQ(tile.View->SpriteName(), c.sprite) << c.id;
    tile.SetData(Card(c.id));
    EXPECT_EQ(tile.View->SpriteName(), c.sprite) << "as a tile " << c.id;
  }
}

}  // namespace
}  // namespace qemo::mahjong::test
