// The card layout on the real board: deal timelines by seats, bankers and kinds of card,
// the mixer's sounds, opening a seat's group, and the rebuild after entering a table.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/json.h"
#include "engine/runtime/routine.h"
#include "poker/shuiyu/poker_creater.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "poker/shuiyu/poker_table_fixture.h"

namespace qemo::poker::test {
namespace {

class SyTableViewTest : public PokerTableTest {
 protected:
  struct Timeline {
    std::map<int, double> started;  // seat -> the time its first card appeared
    double ended = -1;
  };
  // Runs a deal from now on and notes when each seat gets its first card and when it ends.
  Timeline Deal(int eachCount, int startIndex, double limit = 5) {
    Timeline line;
    const double begin = runtime.Time();
    engine::RoutineHandle deal = layer->StartRoutine(layer->SendPoker(eachCount, startIndex));
    for (double t = 0;; t += FRAME) {
      for (int seat = 0; seat < 4; ++seat) {
        if (Count(seat) > 0 && !line.started.contains(seat)) line.started[seat] = runtime.Time() - begin;
      }
      if (deal.Done()) {
        line.ended = runtime.Time() - begin;
        break;
      }
      if (t > limit) break;
      runtime.Step(FRAME);
    }
    return line;
  }
  static constexpr const char* EMPTY_SEATS_1_3 = R"([{"id": 1, "uid": 7}, {"id": 2, "uid": 0}, {"id": 3, "uid": 9}, {"id": 4, "uid": 0}])";
};

TEST_F(SyTableViewTest, TwoDSeatsStartAQuarterSecondApartFromTheBankerAndTheDealClosesAfterTheLast) {
  struct Case {
    const char* name;
    const char* seats;
    const char* players;
    int start;
    std::map<int, double> started;
    double ended;
  };
  const char* full = R"([{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9}, {"id": 4, "uid": 5}])";
  const Case cases[] = {
      {"banker at seat 2", full, "[]", 2, {{2, 0}, {3, 0.25}, {0, 0.5}, {1, 0.75}}, 2.15},
      {"banker at seat 0", full, "[]", 0, {{0, 0}, {1, 0.25}, {2, 0.5}, {3, 0.75}}, 2.15},
      {"banker at seat 3", full, "[]", 3, {{3, 0}, {0, 0.25}, {1, 0.5}, {2, 0.75}}, 2.15},
      {"a start below 0 counts as 0", full, "[]", -2, {{0, 0}, {1, 0.25}, {2, 0.5}, {3, 0.75}}, 2.15},
      {"seats 1 and 3 empty", EMPTY_SEATS_1_3, "[]", 0, {{0, 0}, {2, 0.25}}, 1.65},
      {"seat 1 only watches", full, R"([{"uid": 5, "status": {"role": 1}}])", 0, {{0, 0}, {2, 0.25}, {3, 0.5}}, 1.9},
      {"nobody plays", R"([{"id": 1, "uid": 0}, {"id": 2, "uid": 0}, {"id": 3, "uid": 0}, {"id": 4, "uid": 0}])", "[]",
       0, {}, 1.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->ResetTable();
    AudioMixer::Clear();
    Table(c.seats, c.players);
    const Timeline line = Deal(4, c.start);
    ASSERT_EQ(line.started.size(), c.started.size());
    for (const auto& [seat, at] : c.started) {
      EXPECT_NEAR(line.started.at(seat), at, 1e-6) << "seat " << seat;
      EXPECT_EQ(Count(seat), 4u) << "seat " << seat;
    }
    EXPECT_NEAR(line.ended, c.ended, 1e-6);
    // One deal sound a seat; no flip.
    EXPECT_EQ(AudioMixer::Count(SyTableView::SEND_CARD_SOUND), static_cast<int>(c.started.size()));
    EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 0);
  }
}

TEST_F(SyTableViewTest, ATwoDSeatDealFliesACardEveryTenthAndSpreadsWhenTheLastLands) {
  FullTable();
  Hand(0).Pokers.clear();
  // A hand of the seat that is not the target point's: its spread runs in its own space.
  Hand(0).gameObject()->SetLocalPosition({10, 0, 0});
  Hand(0).gameObject()->SetLocalScale({2, 2, 2});
  layer->StartRoutine(layer->SendPoker(4, 0));
  // Dealt face down from the deck, each new card over the ones before.
  EXPECT_EQ(Count(0), 1u);
  ExpectNear(World(0, 0), {0, 300, 0});
  Run(0.3);
  ASSERT_EQ(Count(0), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Sprite(0, i), PokerView::BACK_SPRITE);
    EXPECT_EQ(Card(0, i).View2D->Depth(), static_cast<int>(i));
    EXPECT_EQ(Card(0, i).View2D->Width(), 80);
  }
  // Card 0 has landed at 0.5 s; the last lands at 0.8 s, and the hand spreads by 1.3 s.
  Run(0.2);
  ExpectNear(World(0, 0), {0, -200, 0});
  Run(0.3);
  ExpectNear(World(0, 3), {0, -200, 0});
  Run(0.5);
  const float origin = (0 - 10) / 2.0f;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(LocalX(0, i), origin + static_cast<float>(i) * OFFSET_X, 1e-3) << i;
  EXPECT_NEAR(World(0, 3).x, 0 + 2 * 3 * OFFSET_X, 1e-3);
}

TEST_F(SyTableViewTest, ASecondTwoDDealReplacesTheSeatsCards) {
  FullTable();
  Deal(4, 0);
  Deal(4, 1);
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(Count(seat), 4u);
  EXPECT_EQ(Hand(0).gameObject()->ChildCount(), 2u + 1 + 4);  // labels, badge, cards (destroyed ones gone)
}

TEST_F(SyTableViewTest, AnInactiveLayoutStopsTheSeatDealsItStarted) {
  FullTable();
  layer->StartRoutine(layer->SendPoker(4, 0));
  Run(0.3);
  layer->gameObject()->SetActive(false);
  layer->gameObject()->SetActive(true);
  Run(1.5);
  EXPECT_EQ(Count(0), 4u);  // begun at 0: all four made by 0.3 s
  EXPECT_EQ(Count(1), 1u);  // begun at 0.25, stopped after its first card
  EXPECT_EQ(Count(2), 0u);
  EXPECT_EQ(Count(3), 0u);
}

class SyTableView3DTest : public SyTableViewTest {
 protected:
  SyTableView3DTest() {
    layer->Use3D = true;
    engine::GameObject* factory = runtime.CreateObject("PokerCreater");
    factory->SetActive(false);
    runtime.CreateObject("Poker_0", factory)->SetActive(false);
    factory->AddComponent<PokerCreater>();
    factory->SetActive(true);
    Store::Root()->Register(this, SyTableKeys::SY_DEAL_CARD_FINISHED,
                            [this](Store*, ObserverCallbackEventArgs&) { finished.push_back(runtime.Time() - begin); });
  }
  std::vector<double> finished;
  double begin = 0;
};

TEST_F(SyTableView3DTest, SeatsAreDealtOneAfterAnotherEachRaisingTheEventWithoutClearSoundOrDepth) {
  FullTable();
  layer->UpdateTableView(Store::Root()->GetObject("board"));  // nothing in 3D
  EXPECT_EQ(Count(0), 0u);
  begin = runtime.Time();
  const Timeline line = Deal(4, 2);
  const std::map<int, double> started{{2, 0}, {3, 0.4}, {0, 0.8}, {1, 1.2}};
  ASSERT_EQ(line.started.size(), 4u);
  for (const auto& [seat, at] : started) EXPECT_NEAR(line.started.at(seat), at, 1e-6) << "seat " << seat;
  ASSERT_EQ(finished.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(finished[k], 0.4 * static_cast<double>(k + 1), 1e-6) << k;
  EXPECT_NEAR(line.ended, 1.6 + 1.15, 1e-6);
  EXPECT_EQ(AudioMixer::Count(SyTableView::SEND_CARD_SOUND), 0);
  EXPECT_TRUE(Card(2, 0).Is3DView);
  EXPECT_EQ(Card(2, 0).gameObject()->Name(), "Poker_0");
  EXPECT_EQ(Card(2, 0).CurrentViewState, State::Back);
  // Added to what the seat holds.
  Deal(4, 0);
  EXPECT_EQ(Count(1), 8u);
}

TEST_F(SyTableView3DTest, TheSpreadGoesOnAfterTheFlightsInEachFrameWithoutStoppingThem) {
  FullTable();
  layer->StartRoutine(layer->SendPoker(4, 0));
  Run(0.4);  // seat 0's last card starts flying and the hand spreads
  ASSERT_EQ(finished.size(), 1u);
  runtime.Step(FRAME);
  // Card 0 is still on its way down from the deck, while the spread moves its x.
  EXPECT_GT(World(0, 0).y, -200 + 1);
  EXPECT_LT(World(0, 0).y, 300);
  Run(0.5);
  for (size_t i = 0; i < 4; ++i) {
    ExpectNear(World(0, i), {static_cast<float>(i) * OFFSET_X, -200, 0});
  }
}

TEST_F(SyTableView3DTest, ADealWithoutACardTemplateKeepsItsTimeAndMakesNothing) {
  engine::GameObject* factory = runtime.Find("PokerCreater");
  factory->SetActive(false);
  FullTable();
  const Timeline line = Deal(4, 0);
  EXPECT_TRUE(line.started.empty());
  EXPECT_NEAR(line.ended, 4 * 0.4 + 1.15, 1e-6);
  EXPECT_EQ(finished.size(), 4u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 16u);
}

TEST_F(SyTableViewTest, OpeningASeatFlipsItsCardsOnceWithTheSoundAndLabelsThemByTheBoardsBanker) {
  FullTable();
  Deal(4, 0);
  Store::Root()->Set("board.players[1].isBanker", true);
  const JsonObjectPtr first = ParseJsonObject(R"({"cards": [523, 811, 0, 0], "info": ["对子", "散牌"]})");
  layer->OpenCard(1, first, Result::Win);
  EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 1);
  EXPECT_EQ(Label(1, 0).Text(), "对子    散牌");
  EXPECT_FALSE(Shown(Badge(1)));  // the banker shows no badge
  Run(0.25);
  EXPECT_EQ(Sprite(1, 0), "Card_52");
  EXPECT_EQ(Sprite(1, 2), PokerView::BACK_SPRITE);
  // Cards 2 and 3 are still face down: a second group sounds again; once all are up it is silent.
  layer->OpenCard(1, ParseJsonObject(R"({"cards": [811, 523, 523, 811]})"), Result::GiveUp);
  Run(0.25);
  layer->OpenCard(1, ParseJsonObject(R"({"cards": [523, 811, 811, 523], "info": ["A"]})"), Result::GiveUp);
  EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 2);
  // Face up already: the new faces show at once.
  EXPECT_EQ(Sprite(1, 0), "Card_52");
  EXPECT_EQ(Sprite(1, 1), "Card_81");
  EXPECT_EQ(Label(1, 0).Text(), "A");
  // No cards: no sound.
  layer->OpenCard(2, ParseJsonObject(R"({"info": ["B"]})"), Result::Win);
  EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 2);
}

TEST_F(SyTableViewTest, SeatsThatAreNotPlayingOrHaveNoHandHereAreNeverOpened) {
  Table(EMPTY_SEATS_1_3, R"([{"uid": 7, "status": {"role": 2}}, {"uid": 9}])");
  Deal(4, 0);
  EXPECT_EQ(Count(0), 4u);
  EXPECT_EQ(Count(2), 0u);  // the watcher
  const JsonObjectPtr group = ParseJsonObject(R"({"cards": [523, 811, 0, 0], "info": ["A"]})");
  for (int seat : {1, 2, 4, -1}) layer->OpenCard(seat, group, Result::Win);
  layer->OpenCard(2, ParseJsonArray("[523]"));
  EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 0);
  // A board seat beyond the layout's hands is not playing either.
  layer->Players.pop_back();
  layer->OpenCard(3, group, Result::Win);
  EXPECT_EQ(AudioMixer::Count(SyTableView::FLIP_CARD_SOUND), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(SyTableViewTest, TheRebuildLaysFourFaceDownCardsAndInCallsOrDahuaTheFirstMeldFaceUp) {
  struct Case {
    int state;
    const char* mode;
    bool meldShown;
  };
  for (const Case& c : {Case{22, "sy", false}, Case{31, "sy", true}, Case{30, "dhsy", true}, Case{22, nullptr, false}}) {
    SCOPED_TRACE(std::to_string(c.state) + (c.mode ? c.mode : "no config"));
    layer->ResetTable();
    FullTable(c.state);
    Store::Root()->Set(StorePath::BOARD_CONFIG,
                       c.mode ? ParseJson(std::string(R"({"strData": [{"key": "game", "values": [")") + c.mode +
                                          R"("]}]})")
                              : JsonValue());
    Store::Root()->Set("board.players[2].melds", ParseJson(R"([{"cards": [523, 811, 0, 0], "info": ["A", "B"]}])"));
    layer->UpdateTableView(Store::Root()->GetObject("board"));
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(Count(seat), 4u);
    runtime.Step(FRAME);
    // In their spread places in the next frame.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(LocalX(3, i), -300 + static_cast<float>(i) * OFFSET_X, 1e-3) << i;
    Run(0.25);
    EXPECT_EQ(Sprite(2, 0), c.meldShown ? "Card_52" : PokerView::BACK_SPRITE);
    EXPECT_EQ(Shown(Label(2, 0)), c.meldShown);
    EXPECT_FALSE(Shown(Badge(2)));  // given as GiveUp
    EXPECT_EQ(AudioMixer::Count(SyTableView::SEND_CARD_SOUND), 0);
  }
}

}  // namespace
}  // namespace qemo::poker::test
