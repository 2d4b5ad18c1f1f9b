// The leaderboard window from its built-in template, opened by the lobby's ranks button,
// against the ranks service and a fake game server: its tabs and pages by the scene's
// configuration, the day switch, a page set up again, pages of 20 rows scrolled through,
// the row fills, the detail button, and two next-page requests sent at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/resources/atlas.h"
#include "engine/runtime/log.h"
#include "lobby/services/ranks_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_rank.h"
#include "lobby/windows/ui_rank_item.h"
#include "lobby/windows/ui_rank_window.h"
#include "ui/binding/list/ui_scroll_list.h"

namespace qemo::test {
namespace {

// Both leaderboard pages ask on this one route, so SentOn(ROUTE) mixes their requests in the order
// sent. After Open with CONFIG, index 0 is the score page's first request and index 1 the wins
// page's; the tests pick what to answer by that position.
constexpr const char* ROUTE = RanksController::GET_LIST_ROUTE;
constexpr const char* WINDOW = "UI Root/WindowController/RankWindow";
// The two entries differ on purpose. The first has no Game, so its requests carry the lobby's own
// "qemo", and no RightButton, so its detail button stays hidden. The second sets both, which shows
// that "sy" goes out although the lobby is "qemo".
constexpr const char* CONFIG = R"([
    {"Title": "积分榜", "Key": "score", "Text": "今天的积分", "SubTitle": "积分"},
    {"Title": "胜局榜", "Key": "wins", "Text": "赢的局数", "SubTitle": "胜局", "Game": "sy",
     "RightButton": "http://127.0.0.1/rules.html"}])";

class UIRankTest : public LobbyTest {
 protected:
  // The configuration goes into the store before the lobby is entered, because the window builds
  // its tabs from it when it opens. Passing nullptr leaves the path unset. An ASSERT leaves just
  // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE before they touch window.
  void Open(const char* config = CONFIG) {
    RanksController::Instance();  // made by the application after the account service
    if (config) Store::Root()->Set("resource.qemo.Rank", ParseJson(config));
    ASSERT_NO_FATAL_FAILURE(EnterLobby("qemo"));
    Tap("Lobby Root/Menu/Ranks");
    Frames(4);
    engine::GameObject* object = WindowObject("RankWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UIRankWindow>();
    ASSERT_NE(window, nullptr);
  }
  static std::string Page(int index) { return std::string(WINDOW) + "/Pages/Rank" + std::to_string(index); }
  // Gives nullptr when the page object is missing, as with no configuration. Names and the tests
  // dereference the result unchecked, so they need a page that Open has built.
  UIRank* Rank(int index) {
    engine::GameObject* object = runtime->Find(Page(index));
    return object ? object->GetComponent<UIRank>() : nullptr;
  }
  // Answers the n-th request on the route (from 0).
  void AnswerNth(size_t n, const std::string& answer) {
    const auto& sent = clients.Newest().sent;
    for (size_t i = 0; i < sent.size(); ++i) {
      // The count goes down just for requests on the route, since && skips n-- for the others,
      // while i stays the index among all requests, which Answer takes. With n = 1 and requests
      // (other, ranks, ranks), the first ranks request turns n to 0 and the second, at i = 2, is
      // answered.
      if (sent[i].route == ROUTE && n-- == 0) {
        clients.Newest().Answer(i, ParseJsonObject(answer));
        Frames(1);
        return;
      }
    }
    ADD_FAILURE() << "no such request";
  }
  // With no request on the route the index wraps round to the largest size_t, nothing matches, and
  // AnswerNth reports the failure instead of answering something else.
  void AnswerLast(const std::string& answer) { AnswerNth(SentOn(ROUTE).size() - 1, answer); }
  // Scores fall by one per row: Rows(21, 20, 40) gives p21 to p40 with scores 79 (100 - 21 - 0)
  // down to 60 (100 - 21 - 19). The total is just what the server claims and needn't match the
  // rows given. The own score is fixed at 42.
  static std::string Rows(int first, int rows, int total, int selfNumber = 3) {
    std::string records;
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(first + i);
      records += (i ? "," : "") + std::string(R"({"number": )") + n + R"(, "nickname": "p)" + n + R"(", "score": )" +
                 std::to_string(100 - first - i) + "}";
    }
    return R"({"code": 200, "rankRecords": [)" + records + R"(], "total": )" + std::to_string(total) +
           R"(, "selfScore": 42, "selfRankNumber": )" + std::to_string(selfNumber) + "}";
  }
  // Drags the page's list upwards a row at a time until a request goes out; false after 60.
  bool DragToBottom(int page) {
    // The count covers both pages, so a request by either would end the drag. Stopping at the
    // first new one leaves it as the last on the route, which is why callers can check
    // SentOn(ROUTE).back() straight after.
    const size_t before = SentOn(ROUTE).size();
    for (int i = 0; i < 60; ++i) {
      engine::Input::Drag(Page(page) + "/View", {0, 80});
      Frames(1);
      if (SentOn(ROUTE).size() > before) return true;
    }
    return false;
  }
  // The names the page's rows show, in list order.
  std::vector<std::string> Names(int page) {
    std::vector<std::string> names;
    // Items holds the row objects, which are reused while scrolling, so this lists what is in view
    // or close to it and not all the data. A full 20-row page gives seven names.
    for (UIRankItem* row : Rank(page)->Items()) names.push_back(row->Name->Text());
    return names;
  }
  bool ShowsName(int page, const std::string& name) {
    for (const std::string& n : Names(page)) {
      // Whole names are compared, so "p2" isn't found in a row that shows "p20".
      if (n == name) return true;
    }
    return false;
  }

  // Null until Open has found the window's component.
  UIRankWindow* window = nullptr;
};

TEST_F(UIRankTest, EachConfiguredLeaderboardIsATabWithItsPageAndOnlyTheFirstShows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(window->Buttons().size(), 2u);
  ASSERT_EQ(window->Ranks().size(), 2u);
  EXPECT_EQ(Text(std::string(WINDOW) + "/Tabs/Tab0/Text"), "积分榜");
  EXPECT_EQ(Text(std::string(WINDOW) + "/Tabs/Tab1/Text"), "胜局榜");
  EXPECT_TRUE(window->Buttons()[0]->Value());
  EXPECT_FALSE(window->Buttons()[1]->Value());
  EXPECT_TRUE(Shown(Page(0)));
  EXPECT_FALSE(Shown(Page(1)));
  EXPECT_EQ(Text(Page(0) + "/Caption"), "今天的积分");
  // The first entry configures no RightButton, so its page has no detail button to show.
  EXPECT_FALSE(Shown(Page(0) + "/RewardInfo"));
  // Each page asked for its first page while it was shown.
  EXPECT_EQ(SentOn(ROUTE), (std::vector<std::string>{
                               R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":1})",
                               R"({"game":"sy","rankKey":"wins","timeOffset":0,"pageIndex":1})"}));

  // The second page missed its answer while hidden and asks again when shown.
  AnswerNth(1, Rows(1, 2, 2));
  Tap(std::string(WINDOW) + "/Tabs/Tab1");
  EXPECT_FALSE(Shown(Page(0)));
  EXPECT_TRUE(Shown(Page(1)));
  EXPECT_TRUE(Shown(Page(1) + "/RewardInfo"));
  // Three requests: two from opening and one from showing the second page. The first page, now
  // hidden, adds none.
  EXPECT_EQ(SentOn(ROUTE).size(), 3u);
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"sy","rankKey":"wins","timeOffset":0,"pageIndex":1})");
  AnswerLast(Rows(1, 2, 2));
  EXPECT_EQ(Names(1), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(UIRankTest, WithoutAConfigurationTheWindowIsEmptyAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Open(nullptr));
  EXPECT_TRUE(window->Buttons().empty());
  EXPECT_TRUE(window->Ranks().empty());
  EXPECT_NE(AllLog().find(UIRankWindow::NO_CONFIGURATION_LOG), std::string::npos);
  // Without entries there are no pages, and it is the pages that send the requests.
  EXPECT_TRUE(SentOn(ROUTE).empty());
}

TEST_F(UIRankTest, TheDaySwitchAsksForPageOneOfTheOtherDayAndASetupGoesBackToToday) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Tap(std::string(WINDOW) + "/Tabs/Tab1");
  const std::string button = Page(1) + "/DateButton";
  // The button names the day a tap leads to, not the day on show: it reads yesterday while today's
  // list is up. The day itself is DateIndex, 0 for today and -1 for yesterday, and goes out as
  // timeOffset.
  EXPECT_EQ(Text(button + "/Text"), UIRank::YESTERDAY_TEXT);
  Tap(button);
  EXPECT_EQ(Text(button + "/Text"), UIRank::TODAY_TEXT);
  EXPECT_EQ(Rank(1)->DateIndex(), -1);
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"sy","rankKey":"wins","timeOffset":-1,"pageIndex":1})");
  Tap(button);
  EXPECT_EQ(Text(button + "/Text"), UIRank::YESTERDAY_TEXT);
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"sy","rankKey":"wins","timeOffset":0,"pageIndex":1})");

  // Yesterday's next page keeps the day and the configured game.
  Tap(button);
  // The scroll can ask for page 2 once page 1 is there, so yesterday's first page is answered with
  // a full 20 rows before the drag.
  AnswerLast(Rows(1, 20, 40));
  ASSERT_TRUE(DragToBottom(1));
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"sy","rankKey":"wins","timeOffset":-1,"pageIndex":2})");

  // Set up again, the page shows today.
  Rank(1)->SetData(Rank(1)->Config());
  EXPECT_EQ(Text(button + "/Text"), UIRank::YESTERDAY_TEXT);
  EXPECT_EQ(Rank(1)->DateIndex(), 0);
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"sy","rankKey":"wins","timeOffset":0,"pageIndex":1})");
}

TEST_F(UIRankTest, TwentyAndTwentyRowsAreScrolledThroughOnTheRowsThatFit) {
  ASSERT_NO_FATAL_FAILURE(Open());
  AnswerNth(0, Rows(1, 20, 40));
  UIRank* page = Rank(0);
  // 400 high, rows of 80: five fit, two more to recycle.
  EXPECT_EQ(page->Items().size(), 7u);
  // RealItemCount counts the rows of data, 20 here, while Items counts the seven row objects that
  // display them.
  EXPECT_EQ(page->Container->RealItemCount(), 20);
  EXPECT_EQ(Names(0), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
  EXPECT_EQ(page->Items()[0]->Type->Text(), "积分");
  // The own row, from the service's store.
  EXPECT_EQ(Text(Page(0) + "/MyInfo/Name"), "Ann");
  // Index and Score come from the answer's selfRankNumber and selfScore, which Rows fills with 3
  // and 42. They don't come from one of the listed rows.
  EXPECT_EQ(Text(Page(0) + "/MyInfo/Index"), "3");
  EXPECT_EQ(Text(Page(0) + "/MyInfo/Score"), "42");
  EXPECT_EQ(Text(Page(0) + "/MyInfo/Type"), "积分");

  ASSERT_TRUE(DragToBottom(0));
  EXPECT_TRUE(ShowsName(0, "p20"));
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":2})");
  AnswerLast(Rows(21, 20, 40));
  EXPECT_EQ(page->Container->RealItemCount(), 40);
  // The second page is appended, 20 + 20, and the same seven row objects go on serving the longer
  // list.
  EXPECT_EQ(page->Datas()->size(), 40u);
  EXPECT_EQ(page->Items().size(), 7u);
  ASSERT_TRUE(DragToBottom(0));
  EXPECT_TRUE(ShowsName(0, "p40"));
  // All 40 of the stated 40 rows are there, yet the bottom still asks for page 3: the request goes
  // by the rows taken, not by the total.
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":3})");

  // A first page again replaces every row.
  Tap(Page(0) + "/DateButton");
  AnswerLast(Rows(1, 2, 2));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(page->Container->RealItemCount(), 2);
}

TEST_F(UIRankTest, ARowShowsItsRankBadgeNameAndScoreOrThatItIsOutOfRank) {
  ASSERT_NO_FATAL_FAILURE(Open());
  UIRankItem* row = Rank(0)->MyInfo.Get();
  ASSERT_NE(row, nullptr);
  // Each sprite has its own size, so the width and height checks show that the icon takes on the
  // size of the sprite it was given. The sprite name is "Rank_" followed by the number with its
  // sign, so -2 looks up "Rank_-2".
  row->Icon->SetAtlas(engine::Atlas::Parse(R"({"name": "Common", "sprites": [
      {"name": "Rank_0", "width": 40, "height": 30}, {"name": "Rank_3", "width": 64, "height": 60},
      {"name": "Rank_-2", "width": 10, "height": 12}]})", nullptr));
  struct Case {
    const char* row;
    const char* index;
    bool outOfRank;
    const char* icon;
    int width, height;
    const char* score;
  };
  // Numbers 0 and -2 count as out of rank: the index is empty and the OutRank mark shows. Number 3
  // shows its index and no mark. The score is written as it is in each case, including 0 and -7.
  const Case cases[] = {
      {R"({"number": 0, "nickname": "Ann", "score": 12})", "", true, "Rank_0", 40, 30, "12"},
      {R"({"number": 3, "nickname": "Ann", "score": -7})", "3", false, "Rank_3", 64, 60, "-7"},
      {R"({"number": -2, "nickname": "Ann", "score": 0})", "", true, "Rank_-2", 10, 12, "0"},
  };
  for (const Case& c : cases) {
    // Switched off first, so that the last check of the round proves SetData switches the row on.
    row->gameObject()->SetActive(false);
    row->SetData(Rank(0), ParseJsonObject(c.row));
    EXPECT_EQ(row->Index->Text(), c.index) << c.row;
    EXPECT_EQ(row->OutRank->ActiveSelf(), c.outOfRank) << c.row;
    EXPECT_EQ(row->Icon->SpriteName(), c.icon) << c.row;
    EXPECT_EQ(row->Icon->Width(), c.width) << c.row;
    EXPECT_EQ(row->Icon->Height(), c.height) << c.row;
    EXPECT_EQ(row->Name->Text(), "Ann");
    EXPECT_EQ(row->Score->Text(), c.score) << c.row;
    EXPECT_TRUE(row->gameObject()->ActiveSelf());
  }
}

TEST_F(UIRankTest, TheDetailButtonRunsTheConfiguredCommand) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Tap(std::string(WINDOW) + "/Tabs/Tab1");
  Tap(Page(1) + "/RewardInfo");
  EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1/rules.html"}));
  // An empty text gives no button.
  JsonObjectPtr config = JsonUtil::Copy(Rank(1)->Config());
  config->Set("RightButton", "");
  Rank(1)->SetData(config);
  EXPECT_FALSE(Shown(Page(1) + "/RewardInfo"));
}

TEST_F(UIRankTest, TwoNextPageRequestsAtOnceShowTheTakenPageAndTheNextAsksForTheOneAfter) {
  ASSERT_NO_FATAL_FAILURE(Open());
  AnswerNth(0, Rows(1, 20, 60));
  Tap(Page(0) + "/NextPage");
  Tap(Page(0) + "/NextPage");
  const std::vector<std::string> sent = SentOn(ROUTE);
  // Two requests from opening the window and one from each tap.
  ASSERT_EQ(sent.size(), 4u);
  // The page number follows from the rows already taken, and no answer came between the taps, so
  // both ask for page 2.
  EXPECT_EQ(sent[2], sent[3]);
  AnswerNth(2, Rows(21, 20, 60));
  AnswerNth(3, Rows(21, 20, 60));
  // Both answers carry p21 to p40. The rows are added once, giving 40 and not 60, and so the next
  // request asks for page 3 instead of page 4.
  EXPECT_EQ(Rank(0)->Datas()->size(), 40u);
  EXPECT_EQ(Rank(0)->Container->RealItemCount(), 40);
  Tap(Page(0) + "/NextPage");
  EXPECT_EQ(SentOn(ROUTE).back(), R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":3})");
  AnswerLast(Rows(41, 20, 60));
  EXPECT_EQ(Rank(0)->Datas()->size(), 60u);
}

TEST_F(UIRankTest, AnAnswerToAnEarlierFirstPageRequestIsNotShown) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Tap(Page(0) + "/DateButton");  // yesterday, before today's page came
  // Index 0 is today's request, overtaken by the tap on the day button. Its three rows must not
  // appear under yesterday's heading; the last request's answer is the one shown.
  AnswerNth(0, Rows(1, 3, 3));
  EXPECT_TRUE(Rank(0)->Items().empty());
  AnswerLast(Rows(1, 1, 1));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"p1"}));
}

}  // namespace
}  // namespace qemo::test
