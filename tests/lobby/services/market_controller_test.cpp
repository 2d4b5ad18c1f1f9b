// The market service against a fake game server: the shelf's cache key and "ver", what a
// 200 and a 201 store and announce (with and without a kept shelf), "market.bought" on every
// purchase answer before its commands and without "identity" on the wire, and the order
// history's "lastId", appending in place and "createDate".
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lobby/services/market_controller.h"
#include "lobby/services/user_fixture.h"
#include "services/cache.h"

namespace qemo {
namespace {

// Drives the market service with store requests and scripted server answers, then compares the
// sent message, the announced events, the store and the cache as exact JSON text. The fixture's
// handlers add every event they hear to one string, which the tests take and empty after an
// answer, so an event in the wrong step fails right there. A test logs in, raises a request with
// Do, checks the message, answers the route and then reads the results. In the table tests the
// rows are separate runs for the shelf, but one continuing run for the order history.
class MarketControllerTest : public test::UserTest {
 protected:
  MarketControllerTest() { Listen(); }
  // The service and the recorder of its events, again after each new run.
  void Listen() {
    // The result is dropped: the call is here so that the service exists before a test raises a
    // request through the store.
    MarketController::Instance();
    for (const char* key : {MarketController::GOT_SHELF, MarketController::BOUGHT, MarketController::GOT_TRANSACTIONS}) {
      // `key` is captured by value, so each of the three handlers keeps its own event name; a
      // reference would dangle once the loop ends.
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        // The probe count shows whether the answer's commands ran before the event.
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json()) + " probes " +
                  std::to_string(probes);
      });
    }
  }
  // Empties the record while returning it, so the next check sees only what came after this one.
  std::string TakeEvents() { return std::exchange(events, ""); }
  // The key is spelled out instead of built with GetCacheKey, so a change of the key format fails
  // here too. A missing shelf gives the bare word "nothing", which no written JSON can equal.
  static std::string Kept(const std::string& type) {
    const JsonObjectPtr shelf = MarketController::LoadCache("lobby.market.getShelf{\"type\":\"" + type + "\"}");
    return shelf ? WriteJson(JsonValue(shelf)) : "nothing";
  }
  std::string events;
};

// A member without braces, to be put last in an answer: the texts before it end in a comma and the
// test adds the closing brace. After {"code": 403, it gives {"code": 403, "cmds": [{"type":
// "probe"}]}.
constexpr const char* PROBE = R"("cmds": [{"type": "probe"}])";

// The key has no "ver", although the shelf message does: the kept shelf must be found whatever
// version it holds.
TEST_F(MarketControllerTest, TheCacheKeyIsTheRouteAndTheTypeAlone) {
  EXPECT_EQ(MarketController::GetCacheKey("lobby.market.getShelf", MakeObject({{"type", "card"}})),
            R"(lobby.market.getShelf{"type":"card"})");
  // A null context adds nothing to the route, neither "{}" nor "null".
  EXPECT_EQ(MarketController::GetCacheKey("r", nullptr), "r");
}

// A 200 takes the answer's shelf, or {} when it has none. A 201 announces the kept shelf and
// ignores the one in the answer. The 500 and the 403 leave store and cache as they were and send
// no event.
TEST_F(MarketControllerTest, ShelfAnswersStoreAndAnnounceByCode) {
  struct Case {
    const char* name;
    const char* kept;    // the shelf kept before the request; empty: none
    // The kept shelf's "version", or 0 when nothing is kept, the member is missing or the number
    // does not fit: 99999999999 is past the range of a 32-bit integer.
    const char* ver;     // "ver" sent
    const char* answer;  // without its closing brace
    const char* event;   // empty: none
    // Three outcomes are kept apart: a value, "null" for a stored null, and "absent" for a key
    // never set.
    const char* stored;  // "market.card" afterwards
    const char* after;   // the kept shelf afterwards
  };
  const Case cases[] = {
      {"200 with nothing kept", "", "0", R"({"code": 200, "shelf": {"type": "card", "version": 7}, )",
       R"(market.got.shelf {"identity":5,"shelf":{"type":"card","version":7}} probes 0)", R"({"type":"card","version":7})",
       R"({"type":"card","version":7})"},
      {"200 without shelf", R"({"version": 3})", "3", R"({"code": 200, )",
       R"(market.got.shelf {"identity":5,"shelf":{}} probes 0)", "{}", "{}"},
      {"201 with a kept shelf", R"({"type": "card", "version": 9})", "9", R"({"code": 201, "shelf": {"x": 1}, )",
       R"(market.got.shelf {"identity":5,"shelf":{"type":"card","version":9}} probes 0)", R"({"type":"card","version":9})",
       R"({"type":"card","version":9})"},
      {"201 with nothing kept", "", "0", R"({"code": 201, )", R"(market.got.shelf {"identity":5,"shelf":null} probes 0)",
       "null", "nothing"},
      {"a kept shelf without version, refused", R"({"type": "card"})", "0", R"({"code": 500, "shelf": {"x": 1}, )", "",
       "absent", R"({"type":"card"})"},
      {"a version out of range", R"({"version": 99999999999})", "0", R"({"code": 403, )", "", "absent",
       R"({"version":99999999999})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows need a fresh start: "201 with nothing kept" comes right after a row that kept
    // version 9.
    NewRun();
    Listen();
    LoggedIn();
    // Written before the request, because "ver" is read from the kept shelf when the message is
    // made.
    if (*c.kept) Cache::SetJsonObject(R"(lobby.market.getShelf{"type":"card"})", ParseJsonObject(c.kept));
    probes = 0;
    Store::Root()->Do(MarketController::GET_SHELF, MakeObject({{"identity", 5}, {"type", "card"}}));
    EXPECT_EQ(SentMessage(MarketController::GET_SHELF_ROUTE), std::string(R"({"type":"card","ver":)") + c.ver + "}");
    // PROBE is wrapped in a std::string because two plain character pointers cannot be added.
    Answer(MarketController::GET_SHELF_ROUTE, c.answer + std::string(PROBE) + "}");
    EXPECT_EQ(TakeEvents(), c.event);
    EXPECT_EQ(probes, 1) << "the commands run whatever the code";
    const JsonValue stored = Store::Root()->GetObj("market.card");
    // The written value alone would not tell a stored null from a missing key, so the parent is
    // asked first; the && keeps Contains from running on a missing "market".
    EXPECT_EQ(Store::Root()->GetObject("market") && Store::Root()->GetObject("market")->Contains("card")
                  ? WriteJson(stored)
                  : "absent",
              c.stored);
    EXPECT_EQ(Kept("card"), c.after);
  }
}

// Both answers arrive in one run, so a cache key without the type would let the coin shelf
// overwrite the card shelf.
TEST_F(MarketControllerTest, TwoMarketTypesKeepTwoShelves) {
  LoggedIn();
  for (const char* type : {"card", "coin"}) {
    Store::Root()->Do(MarketController::GET_SHELF, MakeObject({{"identity", 1}, {"type", type}}));
    Answer(MarketController::GET_SHELF_ROUTE,
           std::string(R"({"code": 200, "shelf": {"type": ")") + type + R"(", "version": 4}})");
  }
  EXPECT_EQ(Kept("card"), R"({"type":"card","version":4})");
  EXPECT_EQ(Kept("coin"), R"({"type":"coin","version":4})");
  // Here "ver" 4 comes from the shelf the loop's own answer stored, not from a cache filled by
  // hand.
  Store::Root()->Do(MarketController::GET_SHELF, MakeObject({{"identity", 2}, {"type", "coin"}}));
  EXPECT_EQ(SentMessage(MarketController::GET_SHELF_ROUTE), R"({"type":"coin","ver":4})");
}

// The event carries the identity and nothing of the answer, so it looks the same for a 200, a 403
// and an answer without a code.
TEST_F(MarketControllerTest, EveryPurchaseAnswerIsToldBeforeItsCommandsAndTheIdentityStaysHome) {
  LoggedIn();
  // The last opening has no "code"; with PROBE and the closing brace it is still a valid object.
  for (const char* answer : {R"({"code": 200, )", R"({"code": 403, )", R"({)"}) {
    SCOPED_TRACE(answer);
    probes = 0;
    const JsonObjectPtr context = ParseJsonObject(R"({"identity": 21, "slotId": 3, "costId": 1, "amount": 1, "type": "card"})");
    Store::Root()->Do(MarketController::BUY, context);
    EXPECT_EQ(SentMessage(MarketController::BUY_ROUTE), R"({"slotId":3,"costId":1,"amount":1,"type":"card"})");
    Answer(MarketController::BUY_ROUTE, answer + std::string(PROBE) + "}");
    EXPECT_EQ(TakeEvents(), R"(market.bought {"identity":21} probes 0)");
    EXPECT_EQ(probes, 1);
  }
}

TEST_F(MarketControllerTest, APaymentsDataNeverReachesTheLog) {
  LoggedIn();
  Store::Root()->Do(MarketController::BUY, MakeObject({{"identity", 3}, {"slotId", 1}}));
  Answer(MarketController::BUY_ROUTE, R"({"code": 200, "cmds": [{"type": "pay", "strData": [
      {"key": "type", "values": ["wechat"]},
      {"key": "data", "values": ["{\"orderId\":\"o1\",\"sign\":\"SIGN-77\",\"notifyUrl\":\"http://127.0.0.1/n\"}"]}]}]})");
  const std::string all = AllLog();
  // This check alone would also pass if nothing were logged; the two after it show that the answer
  // is logged, with the text "******" in place of the array of values.
  EXPECT_EQ(all.find("SIGN-77"), std::string::npos) << all;
  EXPECT_NE(all.find(R"({"key":"data","values":"******"})"), std::string::npos) << all;
  EXPECT_NE(all.find(R"({"key":"type","values":["wechat"]})"), std::string::npos) << "only the data are masked";
}

// The steps share one stored list, so each starts from the result of the step before and their
// order matters. The 201 neither changes the list nor sends an event.
TEST_F(MarketControllerTest, HistoryPagesAskAfterTheLastStoredRecordAndAppendInPlace) {
  LoggedIn();
  struct Step {
    bool next;
    const char* sent;
    const char* answer;
    const char* event;  // empty: none
    const char* stored;
  };
  // "createTime" is replaced by the text "createDate": 1766950000000 gives "1766950000000", 1.5
  // gives "1.5" and a missing time gives "0".
  const Step steps[] = {
      // Nothing stored: "next" sends no "lastId"; the page becomes the list.
      {true, R"({"type":"card"})", R"({"code": 200, "results": []})",
       R"(market.got.transactions {"identity":8,"transactions":[]} probes 0)", "[]"},
      // Stored but empty: still no "lastId"; the page is appended to the stored array.
      {true, R"({"type":"card"})",
       R"({"code": 200, "results": [{"_id": "a", "createTime": 1766950000000, "amount": 1}, {"_id": "b"}]})",
       R"(market.got.transactions {"identity":8,"transactions":[{"_id":"a","amount":1,"createDate":"1766950000000"},{"_id":"b","createDate":"0"}]} probes 0)",
       R"([{"_id":"a","amount":1,"createDate":"1766950000000"},{"_id":"b","createDate":"0"}])"},
      {true, R"({"type":"card","lastId":"b"})", R"({"code": 201, "results": [{"_id": "z"}]})", "",
       R"([{"_id":"a","amount":1,"createDate":"1766950000000"},{"_id":"b","createDate":"0"}])"},
      {true, R"({"type":"card","lastId":"b"})", R"({"code": 200, "results": [{"_id": "c", "createTime": 1.5}]})",
       R"(market.got.transactions {"identity":8,"transactions":[{"_id":"c","createDate":"1.5"}]} probes 0)",
       R"([{"_id":"a","amount":1,"createDate":"1766950000000"},{"_id":"b","createDate":"0"},{"_id":"c","createDate":"1.5"}])"},
      // A first page replaces the list.
      {false, R"({"type":"card"})", R"({"code": 200, "results": [{"_id": "d"}]})",
       R"(market.got.transactions {"identity":8,"transactions":[{"_id":"d","createDate":"0"}]} probes 0)",
       R"([{"_id":"d","createDate":"0"}])"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.answer);
    Store::Root()->Do(MarketController::GET_TRANSACTIONS, MakeObject({{"identity", 8}, {"type", "card"}, {"next", s.next}}));
    EXPECT_EQ(SentMessage(MarketController::GET_ORDER_HISTORIES_ROUTE), s.sent);
    Answer(MarketController::GET_ORDER_HISTORIES_ROUTE, s.answer);
    EXPECT_EQ(TakeEvents(), s.event);
    EXPECT_EQ(WriteJson(Store::Root()->GetObj("transactions.card")), s.stored);
  }
}

TEST_F(MarketControllerTest, AllThreeCallsWaitForTheLoginAndTheConnection) {
  // Connected but not logged in, so the requests stay pending, where their flags can be read.
  Connect();
  Store::Root()->Do(MarketController::GET_SHELF, MakeObject({{"type", "card"}}));
  Store::Root()->Do(MarketController::BUY, MakeObject({{"slotId", 1}}));
  Store::Root()->Do(MarketController::GET_TRANSACTIONS, MakeObject({{"type", "card"}}));
  // Asserted first, since an empty list would let the loop pass without checking anything.
  ASSERT_EQ(network->PendingRequests().size(), 3u);
  for (const auto& request : network->PendingRequests()) {
    SCOPED_TRACE(request->Route);
    EXPECT_TRUE(request->LoginedOnly && request->RetryWhenErrord && request->ConnectedOnly);
  }
}

}  // namespace
}  // namespace qemo
