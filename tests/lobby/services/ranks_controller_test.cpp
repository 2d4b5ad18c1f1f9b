// The ranks service against a fake game server: the message of "rank.get" with its game
// and page, the pages it takes (page 1, then only the page after the stored one), the
// pages it drops whole (no store change, no event, no commands), the own row, "bottom"
// and a failed answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/navigation.h"
#include "lobby/services/ranks_controller.h"
#include "lobby/services/user_fixture.h"
#include "store/store.h"

namespace qemo::test {
namespace {

// Walks the ranks service through the pages of a leaderboard: Get raises a request, AnswerNth
// answers a chosen one, and the tests read the "ranks.<key>" paths, the events in `got` and the
// probe count. Asking and answering are separate steps, so two requests can be open at once.
// Request indexes count from the start of the test and go on growing, also across the rounds of a
// loop.
constexpr const char* ROUTE = RanksController::GET_LIST_ROUTE;
// The nickname and avatar reach the own row "ranks.score.my" from here; the page answer gives only
// its score and number.
constexpr const char* PLAYER = R"({"uid": 7, "social": {"nickname": "Ann", "avatar": "http://a/7.png"}})";

class RanksControllerTest : public UserTest {
 protected:
  RanksControllerTest() {
    LoggedIn(PLAYER);
    Navigation* navigation = Navigation::Instance();
    // Stored under the current scene's name; the "game":"qemo" of the expected messages comes from
    // here when the context names no game.
    navigation->Set(std::string(Navigation::SCENE_CONTEXTS_PREFIX) + navigation->CurrentSceneName() + ".sceneId",
                    "qemo");
    RanksController::Instance();
    Store::Root()->Register(this, RanksController::GOT, [this](Store*, ObserverCallbackEventArgs& e) {
      got.push_back(WriteJson(e.Context.Json()));
    });
  }
  void Get(const std::string& context) {
    Store::Root()->Do(RanksController::GET, ParseJsonObject(context));
    Frames(1);
  }
  // Every message sent on the route, oldest first.
  std::vector<std::string> Sent() {
    std::vector<std::string> messages;
    for (const auto& sent : clients.Newest().sent) {
      if (sent.route == ROUTE) messages.push_back(WriteJson(JsonValue(sent.message)));
    }
    return messages;
  }
  // Answers the n-th request on the route (from 0).
  void AnswerNth(size_t n, const std::string& answer) {
    const auto& sent = clients.Newest().sent;
    for (size_t i = 0; i < sent.size(); ++i) {
      // The && lets n count down only on a matching route, so n = 1 passes over the first match
      // and stops at the second. The client is then given i, which counts the requests of all
      // routes.
      if (sent[i].route == ROUTE && n-- == 0) {
        clients.Newest().Answer(i, ParseJsonObject(answer));
        Frames(1);
        return;
      }
    }
    // Marks the test as failed but does not stop it, so the checks that follow still run.
    ADD_FAILURE() << "no such request";
  }
  // A page answer of `rows` rows numbered from `first`, with a probe command.
  static std::string Page(int first, int rows, int total, int selfScore = 5, int selfNumber = 3) {
    // With first = 21 the first row is {"number": 21, "nickname": "p21", "score": 1}. `total` is
    // independent of `rows`, so a test can put the bottom where it wants it.
    std::string records;
    for (int i = 0; i < rows; ++i) {
      records += (i ? "," : "") + std::string(R"({"number": )") + std::to_string(first + i) +
                 R"(, "nickname": "p)" + std::to_string(first + i) + R"(", "score": 1})";
    }
    return R"({"code": 200, "rankRecords": [)" + records + R"(], "total": )" + std::to_string(total) +
           R"(, "selfScore": )" + std::to_string(selfScore) + R"(, "selfRankNumber": )" + std::to_string(selfNumber) +
           R"(, "cmds": [{"type": "probe"}]})";
  }
  // -1 means that no array is stored, which keeps this apart from an empty leaderboard with 0
  // rows.
  int Rows() const {
    const JsonArrayPtr rows = Store::Root()->GetArray(RanksController::PlayersPath("score"));
    return rows ? static_cast<int>(rows->size()) : -1;
  }

  // One JSON text per event, written when it came, so later changes to the stored arrays cannot
  // alter it.
  std::vector<std::string> got;
};

// None of these requests is answered, so nothing is stored when the fourth asks for a next page.
// "identity" and "nextPage" steer the service and are not sent.
TEST_F(RanksControllerTest, TheMessageNamesTheGameThePageAndTheDay) {
  struct Case {
    const char* context;
    const char* message;
  };
  const Case cases[] = {
      {R"({"identity": 1, "key": "score", "date": 0, "nextPage": false})",
       R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":1})"},
      // The context's game whenever it has the key, an empty one too.
      {R"({"identity": 2, "key": "wins", "date": -1, "nextPage": false, "game": "sy"})",
       R"({"game":"sy","rankKey":"wins","timeOffset":-1,"pageIndex":1})"},
      {R"({"identity": 3, "key": "score", "date": 0, "nextPage": false, "game": ""})",
       R"({"game":"","rankKey":"score","timeOffset":0,"pageIndex":1})"},
      // Nothing stored yet: the next page is page 1.
      {R"({"identity": 4, "key": "score", "date": 0, "nextPage": true})",
       R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":1})"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    Get(c.context);
    expected.push_back(c.message);
  }
  EXPECT_EQ(Sent(), expected);
  // No key, no leaderboard to keep.
  Get(R"({"identity": 5, "date": 0, "nextPage": false})");
  EXPECT_EQ(Sent().size(), expected.size());
}

TEST_F(RanksControllerTest, PagesAreTakenInOrderAndALaterOneIsAppendedInPlaceWithoutNotice) {
  Get(R"({"identity": 11, "key": "score", "date": 0, "nextPage": false})");
  AnswerNth(0, Page(1, 20, 41));
  EXPECT_EQ(Rows(), 20);
  EXPECT_EQ(At("ranks.score.page"), "1");
  EXPECT_EQ(At("ranks.score.bottom"), "false");
  EXPECT_EQ(At("ranks.score.my"), R"({"uid":7,"nickname":"Ann","avatar":"http://a/7.png","score":5,"number":3})");
  ASSERT_EQ(got.size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix check that spares
  // writing out all 20 rows.
  EXPECT_EQ(got[0].rfind(R"({"identity":11,"page":1,"bottom":false,"players":[{"number":1,)", 0), 0u) << got[0];
  EXPECT_EQ(probes, 1);

  int notices = 0;
  Store::Root()->Updated(this, RanksController::PlayersPath("score"), [&](Store*, ObserverCallbackEventArgs&) {
    ++notices;
  });
  // Taken after registering, so that a call made by registering itself does not count as a change.
  const int before = notices;
  const JsonArrayPtr stored = Store::Root()->GetArray(RanksController::PlayersPath("score"));
  Get(R"({"identity": 11, "key": "score", "date": 0, "nextPage": true})");
  EXPECT_EQ(Sent().back(), R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":2})");
  // The own score -8 and number 0 differ from the 5 and 3 of page 1, so the own row shows which
  // page it came from.
  AnswerNth(1, Page(21, 20, 41, -8, 0));
  EXPECT_EQ(Rows(), 40);
  // Compares the pointers: the 20 new rows must go into the very same array, and a new array with
  // equal rows would fail.
  EXPECT_EQ(Store::Root()->GetArray(RanksController::PlayersPath("score")), stored);
  // An observer of the players path hears nothing of a later page; its rows are told by the event
  // alone.
  EXPECT_EQ(notices, before);
  EXPECT_EQ(At("ranks.score.page"), "2");
  EXPECT_EQ(At("ranks.score.bottom"), "false");  // 40 of 41
  // The own row follows every taken page.
  EXPECT_EQ(At("ranks.score.my"), R"({"uid":7,"nickname":"Ann","avatar":"http://a/7.png","score":-8,"number":0})");
  ASSERT_EQ(got.size(), 2u);
  const JsonObjectPtr event = ParseJsonObject(got[1]);
  EXPECT_EQ(JsonUtil::Get<int32_t>(event, "page"), 2);
  // Asserted, because the next lines dereference the array.
  ASSERT_TRUE(JsonUtil::GetArray(event, "players"));
  EXPECT_EQ(JsonUtil::GetArray(event, "players")->size(), 20u);  // this page only
  EXPECT_EQ(WriteJson((*JsonUtil::GetArray(event, "players"))[0]), R"({"number":21,"nickname":"p21","score":1})");
  EXPECT_EQ(probes, 2);

  // A first page starts the leaderboard again.
  Get(R"({"identity": 12, "key": "score", "date": -1, "nextPage": false})");
  // The day is not part of the path: the page for "date" -1 replaces the 40 rows stored for day 0.
  AnswerNth(2, Page(1, 2, 2));
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(At("ranks.score.page"), "1");
  EXPECT_EQ(At("ranks.score.bottom"), "true");
}

// With 40 rows stored, totals of 39 and 40 give the bottom and 41 does not. A total below the row
// count must count too, or the list would ask for further pages.
TEST_F(RanksControllerTest, BottomIsReachedWhenTheStoredRowsCoverTheTotal) {
  struct Case {
    int total;
    const char* bottom;
  };
  for (const Case c : {Case{40, "true"}, Case{41, "false"}, Case{39, "true"}}) {
    Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": false})");
    // The requests of earlier rounds stay in the list, so the newest is found from the end: the
    // second round's first page has index 2.
    AnswerNth(Sent().size() - 1, Page(1, 20, c.total));
    Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": true})");
    AnswerNth(Sent().size() - 1, Page(21, 20, c.total));
    EXPECT_EQ(At("ranks.score.bottom"), c.bottom) << c.total;
  }
}

// Both requests leave while page 1 is stored. The first answer moves the stored page to 2, so the
// second, again page 2, is no longer the page after the stored one.
TEST_F(RanksControllerTest, OfTwoContinuationsSentAtOnceTheSecondAnswerIsDroppedWhole) {
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": false})");
  AnswerNth(0, Page(1, 20, 60));
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": true})");
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": true})");
  EXPECT_EQ(Sent()[1], Sent()[2]);  // both ask for page 2
  AnswerNth(1, Page(21, 20, 60));
  const std::string my = At("ranks.score.my");
  const int eventsBefore = static_cast<int>(got.size());
  const int probesBefore = probes;
  // An own score of 99 and number 1 would show in the own row if anything of this answer were
  // used.
  AnswerNth(2, Page(21, 20, 60, 99, 1));
  EXPECT_EQ(Rows(), 40);
  EXPECT_EQ(At("ranks.score.page"), "2");
  EXPECT_EQ(At("ranks.score.my"), my);
  EXPECT_EQ(static_cast<int>(got.size()), eventsBefore);
  // A page out of order does not run its commands, unlike an answer with a failure code.
  EXPECT_EQ(probes, probesBefore);
  // The next one asks for page 3.
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": true})");
  EXPECT_EQ(Sent().back(), R"({"game":"qemo","rankKey":"score","timeOffset":0,"pageIndex":3})");
}

// Three rows are stored first so that there is something to lose: the failed answer has no rows
// and a total of 0, and storing it would make Rows() 0.
TEST_F(RanksControllerTest, AFailedAnswerRunsOnlyItsCommands) {
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": false})");
  AnswerNth(0, Page(1, 3, 3));
  Get(R"({"identity": 2, "key": "score", "date": 0, "nextPage": false})");
  AnswerNth(1, R"({"code": 500, "rankRecords": [], "total": 0, "cmds": [{"type": "probe"}]})");
  EXPECT_EQ(probes, 2);
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(At("ranks.score.bottom"), "true");
}

// The answer has no "rankRecords" at all; the list becomes [] instead of staying missing, and 0
// rows cover a total of 0.
TEST_F(RanksControllerTest, AFirstPageWithoutRowsLeavesAnEmptyLeaderboardAtItsBottom) {
  Get(R"({"identity": 1, "key": "wins", "date": 0, "nextPage": false})");
  AnswerNth(0, R"({"code": 200, "total": 0, "selfScore": 0, "selfRankNumber": 0})");
  EXPECT_EQ(At("ranks.wins.players"), "[]");
  EXPECT_EQ(At("ranks.wins.bottom"), "true");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], R"({"identity":1,"page":1,"bottom":true,"players":[]})");
}

TEST_F(RanksControllerTest, RowsThatAreNoObjectsAndNumbersPastEveryIntAreLeftOutWithAWarning) {
  Get(R"({"identity": 1, "key": "score", "date": 0, "nextPage": false})");
  AnswerNth(0, R"({"code": 200, "rankRecords": [{"number": 1}, 7, null], "total": 3,
                   "selfScore": 1e12, "selfRankNumber": 1})");
  EXPECT_EQ(At("ranks.score.players"), R"([{"number":1}])");
  // 1e12 is past 2147483647, the largest 32-bit integer, so the own score falls back to 0 while
  // the rest of the page is still taken.
  EXPECT_EQ(At("ranks.score.my.score"), "0");
  // The warning names the row by its place in the answer, counted from 0: the 7 stands at 1.
  EXPECT_NE(AllLog().find("\"rankRecords\"[1]"), std::string::npos) << AllLog();
  EXPECT_NE(AllLog().find("\"selfScore\""), std::string::npos);
}

}  // namespace
}  // namespace qemo::test
