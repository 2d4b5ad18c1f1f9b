// The mail service against a fake game server: how a page is prepared, which requests
// append and which replace, the same page answered twice, reads of listed and unlisted
// mail objects, claims matched by text id, deletions, the contexts of the events, and
// that non-200 answers change nothing and raise nothing while their commands still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lobby/services/mail_controller.h"
#include "lobby/services/user_fixture.h"

namespace qemo {
namespace {

// Logs in during construction, so tests start with a connection that can send. Events are kept
// twice: as text for their content and as objects, so that a test can tell a stored mail from an
// equal copy.
class MailControllerTest : public test::UserTest {
 protected:
  MailControllerTest() {
    MailController::Instance();
    for (const char* key : {MailController::GOT, MailController::READ_DONE, MailController::DELETED,
                            MailController::DELETED_ALL, MailController::GOT_ATTACHMENTS}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        // The object itself and not a copy, which lets the tests compare pointers. The text beside
        // it is fixed at the time of the event, whatever happens to the object later.
        contexts.push_back(e.Context.Object());
        // The probe count shows whether the answer's commands ran before the event.
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json()) + " probes " +
                  std::to_string(probes);
      });
    }
    LoggedIn();
  }
  MailController* Mail() { return MailController::Instance(); }
  // Clears the contexts as well, so a test that needs them has to look at them before calling
  // this.
  std::string TakeEvents() {
    contexts.clear();
    return std::exchange(events, "");
  }
  void Invoke(const char* key, const std::string& context) { Store::Root()->Do(key, ParseJsonObject(context)); }
  // The list as a first page gives it: mails with those comma-separated ids, unread and
  // with attachments waiting.
  void StoreList(const std::string& ids = "a,b,c") {
    // The list is stored by a real request and answer, not written to the store, so the mails are
    // prepared as in use and get an expireDate.
    Invoke(MailController::GET, R"({"identity": 1})");
    std::string mails;
    for (size_t start = 0; start < ids.size();) {
      // After the last id find() gives npos, which min() turns into the length. For "a,b" the ends
      // are 1 and 3 and start goes 0, 2, 4, which ends the loop; an empty text never enters it and
      // stores an empty list.
      const size_t end = std::min(ids.find(',', start), ids.size());
      mails += (mails.empty() ? "" : ", ") + std::string(R"({"_id": ")") + ids.substr(start, end - start) +
               R"(", "state": 0, "attachmentsState": 1})";
      start = end + 1;
    }
    Answer(MailController::GET_LIST_ROUTE, R"({"code": 200, "mails": [)" + mails + "]}");
    TakeEvents();
  }
  // A missing list and an empty one give different texts, "(no list)" and "", so the tests can
  // tell a cleared list from one that was never stored.
  std::string Ids() const {
    std::string ids;
    const JsonArrayPtr mails = Store::Root()->GetArray(MailController::MAILS_PATH);
    if (!mails) return "(no list)";
    for (const JsonValue& mail : *mails) ids += (ids.empty() ? "" : ",") + JsonUtil::Get<std::string>(mail.Object(), "_id");
    return ids;
  }
  // Needs a stored list and an index inside it; neither is checked. The result is the stored
  // object, used below for pointer comparisons.
  JsonObjectPtr Stored(size_t index) const { return (*Store::Root()->GetArray(MailController::MAILS_PATH))[index].Object(); }
  // Counts the change notices of a path after the first call.
  int* Watch(const std::string& path) {
    // Starts at -1 so that the first call brings it to 0. The counter is shared with the callback
    // and kept in watches, so the plain pointer returned stays valid for the rest of the test.
    auto count = std::make_shared<int>(-1);
    watches.push_back(count);
    Store::Root()->Updated(this, path, [count](Store*, ObserverCallbackEventArgs&) { ++*count; });
    return count.get();
  }

  std::string events;
  std::vector<JsonObjectPtr> contexts;
  std::vector<std::shared_ptr<int>> watches;
};

constexpr const char* PROBE = R"("cmds": [{"type": "probe"}])";

// ProcessMails is called directly, without a request or the store.
TEST_F(MailControllerTest, APageTradesEachDisableTimeForItsDecimalText) {
  struct Case {
    const char* mails;
    const char* page;
  };
  const Case cases[] = {
      {R"([{"_id": "a", "disableTime": 1767225600000}, {"_id": "b", "disableTime": 1.5}, {"_id": "c"}])",
       R"([{"_id":"a","expireDate":"1767225600000"},{"_id":"b","expireDate":"1.5"},{"_id":"c","expireDate":"0"}])"},
      // Bad members are read as nothing; the rest of the page stays.
      {R"([{"_id": "a", "disableTime": "soon"}, 3, {"_id": "b", "disableTime": 2000}])",
       R"([{"_id":"a","expireDate":"0"},{"_id":"b","expireDate":"2000"}])"},
      {R"({"_id": "a"})", "[]"},
      {"null", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mails);
    const JsonObjectPtr answer = ParseJsonObject(std::string(R"({"code": 200, "mails": )") + c.mails + "}");
    const JsonArrayPtr page = MailController::ProcessMails(answer);
    EXPECT_EQ(WriteJson(JsonValue(page)), c.page);
    // Where the answer has an array, the page has to be that same array, changed in place. The
    // cases with an object or null are skipped here and give a new empty page.
    if (JsonArrayPtr given = JsonUtil::GetArray(answer, "mails")) {
      EXPECT_EQ(page, given) << "the answer's own array";
    }
  }
  // The log names the bad entry by its index: the 3 in second place is mails[1], and the text
  // "soon" is in mails[0].
  EXPECT_NE(AllLog().find("mails[1] is no object"), std::string::npos);
  EXPECT_NE(AllLog().find("mails[0].disableTime is no number"), std::string::npos);
  EXPECT_EQ(WriteJson(JsonValue(MailController::ProcessMails(ParseJsonObject(R"({"code": 200})")))), "[]");
}

TEST_F(MailControllerTest, TheNextPageAppendsOnlyAfterAStoredMailElseReplaces) {
  struct Case {
    const char* before;    // the stored ids, "" for an empty list, null: no list
    const char* sent;      // the getList message
    const char* after;     // the stored ids after the answer with mails "x", "y"
    bool sameArray;        // the stored array is the one from before, grown in place
  };
  // The id of the last stored mail is what the server continues from, so "a,b" sends "b". With no
  // list or an empty one there is nothing to continue from, and the request is the same as for a
  // first page.
  const Case cases[] = {
      {nullptr, "{}", "x,y", false},
      {"", "{}", "x,y", false},
      {"a,b", R"({"lastMailId":"b"})", "a,b,x,y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "no list");
    // The cases run in order on one run: the first before any list.
    if (c.before) StoreList(c.before);
    const JsonArrayPtr before = Mail()->Mails();
    // Set after StoreList(), so that storing the starting list is not counted. The replacing cases
    // then give one notice.
    int* notices = Watch(MailController::MAILS_PATH);
    Invoke(MailController::GET_NEXT, R"({"identity": 5})");
    EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), c.sent);
    Answer(MailController::GET_LIST_ROUTE, R"({"code": 200, "mails": [{"_id": "x"}, {"_id": "y"}]})");
    EXPECT_EQ(Ids(), c.after);
    EXPECT_EQ(Mail()->Mails() == before, c.sameArray);
    EXPECT_EQ(*notices, c.sameArray ? 0 : 1) << "an append announces nothing";
    EXPECT_EQ(TakeEvents(),
              R"(mail.got {"identity":5,"mails":[{"_id":"x","expireDate":"0"},{"_id":"y","expireDate":"0"}]} probes 0)");
  }
}

// Two requests for the next page are under way at once, as when a window asks again before the
// first answer. Both continue from "b" and so get the same page.
TEST_F(MailControllerTest, APageAnsweredTwiceIsStoredOnceAndItsEventHoldsTheStoredMails) {
  StoreList("a,b");
  Invoke(MailController::GET_NEXT, R"({"identity": 5})");
  Invoke(MailController::GET_NEXT, R"({"identity": 6})");
  const auto& sent = clients.Newest().sent;
  ASSERT_GE(sent.size(), 2u);
  // Both requests use the same route, so they are told apart by their place in the record. The
  // ASSERT above keeps this subtraction from wrapping below zero.
  const size_t first = sent.size() - 2;
  EXPECT_EQ(WriteJson(JsonValue(sent[first].message)), R"({"lastMailId":"b"})");
  EXPECT_EQ(WriteJson(JsonValue(sent[first + 1].message)), R"({"lastMailId":"b"})");
  const std::string page = R"({"code": 200, "mails": [{"_id": "c"}, {"_id": "d"}]})";
  // The page is parsed anew for each answer, so the second one brings different objects with the
  // same ids. Sharing one parsed page would make the pointer checks below pass without proving
  // anything.
  clients.Newest().Answer(first, ParseJsonObject(page));
  Frames(1);
  clients.Newest().Answer(first + 1, ParseJsonObject(page));
  Frames(1);
  EXPECT_EQ(Ids(), "a,b,c,d");
  ASSERT_EQ(contexts.size(), 2u);
  const JsonArrayPtr second = JsonUtil::GetArray(contexts[1], "mails");
  ASSERT_EQ(second->size(), 2u);
  // The mails "a" and "b" hold places 0 and 1, so the page's first mail is the stored one at 2.
  EXPECT_EQ((*second)[0].Object(), Stored(2)) << "the stored object in the page's place";
  EXPECT_EQ((*second)[1].Object(), Stored(3));
  TakeEvents();

  // A deletion of what the second event showed removes it from the list.
  Store::Root()->Do(MailController::DELETE,
                    MakeObject({{"identity", 9}, {"mails", JsonValue(MakeArray({JsonValue((*second)[0].Object())}))}}));
  EXPECT_EQ(SentMessage(MailController::DELETE_ROUTE), R"({"mailIds":["c"]})");
  Answer(MailController::DELETE_ROUTE, R"({"code": 200})");
  EXPECT_EQ(Ids(), "a,b,d");
}

// Both mails have the id "b", but only one of them is the object in the list. The one notice shows
// that the listed mail is found by object, not by id, while the other is marked without touching
// the store's path.
TEST_F(MailControllerTest, AReadWritesTheStorePathOfAListedMailAndMarksAnUnlistedOneItself) {
  StoreList();
  const JsonObjectPtr listed = Stored(1);
  const JsonObjectPtr unlisted = ParseJsonObject(R"({"_id": "b", "state": 0})");
  int* listedNotices = Watch("mails[1].state");
  const JsonObjectPtr context =
      MakeObject({{"identity", 8}, {"mails", JsonValue(MakeArray({JsonValue(unlisted), JsonValue(listed)}))}});
  Store::Root()->Do(MailController::READ, context);
  EXPECT_EQ(SentMessage(MailController::READ_ROUTE), R"({"mailIds":["b","b"]})") << "in the order given";
  Answer(MailController::READ_ROUTE, std::string(R"({"code": 200, )") + PROBE + "}");
  EXPECT_EQ(*listedNotices, 1);
  EXPECT_EQ(JsonUtil::Get<int32_t>(listed, "state"), 1);
  EXPECT_EQ(JsonUtil::Get<int32_t>(unlisted, "state"), 1);
  EXPECT_EQ(Ids(), "a,b,c");
  ASSERT_EQ(contexts.size(), 1u);
  // Compares pointers: the event hands back the object given to Do, not a copy with the same
  // members.
  EXPECT_EQ(contexts[0], context) << "the caller's own context";
  // Position 0 means that the text starts with this key; the rest is not compared.
  EXPECT_EQ(TakeEvents().find("mail.readDone"), 0u);
  EXPECT_EQ(probes, 1);
}

TEST_F(MailControllerTest, AClaimMatchesTextIdsInListOrderAndAClaimOfAllSendsNoIds) {
  StoreList();
  // A context without mails claims everything, and the message carries no mailIds member at all.
  Invoke(MailController::GET_ATTACHMENTS, R"({"identity": 4})");
  EXPECT_EQ(SentMessage(MailController::GET_ATTACHMENTS_ROUTE), "{}");
  // An id that arrives as a number names no mail.
  Answer(MailController::GET_ATTACHMENTS_ROUTE, std::string(R"({"code": 200, "mailIds": ["c", 2, "a", "z"], )") + PROBE + "}");
  // The answer gave "c" before "a", yet the event follows the list. The number 2 and the unknown
  // "z" are passed over. A claimed mail also becomes read: its state goes to 1 as its
  // attachmentsState goes to 0.
  EXPECT_EQ(TakeEvents(),
            R"(mail.gotAttachments {"identity":4,"mails":[{"_id":"a","state":1,"attachmentsState":0,"expireDate":"0"},)"
            R"({"_id":"c","state":1,"attachmentsState":0,"expireDate":"0"}]} probes 0)");
  EXPECT_EQ(WriteJson(JsonValue(Stored(1))), R"({"_id":"b","state":0,"attachmentsState":1,"expireDate":"0"})");
  EXPECT_EQ(probes, 1);

  // The request names "b", but what is claimed depends on the ids in the answer. The count stays
  // at 1 from the claim before, since this answer brings no commands.
  Store::Root()->Do(MailController::GET_ATTACHMENTS,
                    MakeObject({{"identity", 3}, {"mails", JsonValue(MakeArray({JsonValue(Stored(1))}))}}));
  EXPECT_EQ(SentMessage(MailController::GET_ATTACHMENTS_ROUTE), R"({"mailIds":["b"]})");
  Answer(MailController::GET_ATTACHMENTS_ROUTE, R"({"code": 200})");
  EXPECT_EQ(TakeEvents(), R"(mail.gotAttachments {"identity":3,"mails":[]} probes 1)") << "no ids: nothing claimed";
}

TEST_F(MailControllerTest, ADeleteAllEmptiesTheListAndTellsTheCallersContext) {
  StoreList();
  const JsonObjectPtr context = ParseJsonObject(R"({"identity": 2})");
  Store::Root()->Do(MailController::DELETE_ALL, context);
  ASSERT_GE(Sent(MailController::DELETE_ALL_ROUTE), 0);
  Answer(MailController::DELETE_ALL_ROUTE, R"({"code": 200})");
  // The empty text, not "(no list)": an empty array stays in the store.
  EXPECT_EQ(Ids(), "");
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_EQ(contexts[0], context);
}

TEST_F(MailControllerTest, AnAnswerOtherThan200ChangesNothingRaisesNothingAndRunsItsCommands) {
  struct Case {
    const char* key;
    const char* route;
  };
  const Case cases[] = {
      {MailController::GET_NEXT, MailController::GET_LIST_ROUTE},
      {MailController::GET, MailController::GET_LIST_ROUTE},
      {MailController::READ, MailController::READ_ROUTE},
      {MailController::DELETE, MailController::DELETE_ROUTE},
      {MailController::DELETE_ALL, MailController::DELETE_ALL_ROUTE},
      {MailController::GET_ATTACHMENTS, MailController::GET_ATTACHMENTS_ROUTE},
  };
  StoreList();
  // Kept as text, because a change made inside the stored objects would not show in a comparison
  // of pointers.
  const std::string before = At(MailController::MAILS_PATH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    probes = 0;
    // One context serves all six calls; its mail is there for those that work on given mails.
    Store::Root()->Do(c.key, MakeObject({{"identity", 7}, {"mails", JsonValue(MakeArray({JsonValue(Stored(0))}))}}));
    // Carries both a page and claimed ids, so there is something to act on for the page and claim
    // calls. That nothing changes is then due to the code and not to missing data.
    Answer(c.route, std::string(R"({"code": 500, "mails": [{"_id": "x"}], "mailIds": ["a"], )") + PROBE + "}");
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(At(MailController::MAILS_PATH), before);
    EXPECT_EQ(probes, 1);
  }
}

TEST_F(MailControllerTest, EveryInitiationAsksForTheFirstPageAndAnswersWithIt) {
  // A list is already stored, so the empty request below shows that an initiation neither
  // continues from "c" nor makes do with what is there.
  StoreList();
  std::vector<std::string> initiated;
  // The second round shows that a list stored by an earlier initiation does not spare the request.
  // Two entries in total also mean that the first handler is not called again.
  for (int round = 0; round < 2; ++round) {
    Store::Initiate(this, MailController::MAIL_INITIATION,
                    [&initiated](Store*, ObserverCallbackEventArgs& e) { initiated.push_back(WriteJson(e.Context.Json())); });
    EXPECT_EQ(SentMessage(MailController::GET_LIST_ROUTE), "{}");
    Answer(MailController::GET_LIST_ROUTE, R"({"code": 200, "mails": [{"_id": "n"}]})");
  }
  EXPECT_EQ(initiated, (std::vector<std::string>{R"([{"_id":"n","expireDate":"0"}])", R"([{"_id":"n","expireDate":"0"}])"}));
  EXPECT_EQ(Ids(), "n") << "the first page replaces the list";
}

}  // namespace
}  // namespace qemo
