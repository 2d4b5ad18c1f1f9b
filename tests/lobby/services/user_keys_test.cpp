// The account keys: what each sends, which answers raise their event or run their
// commands, the pages opened in the browser, and what the request log shows.
#include <gtest/gtest.h>

#include <string>

#include "content/resource_keys.h"
#include "lobby/services/user_fixture.h"
#include "services/configuration.h"
#include "store/store_path.h"

namespace qemo {
namespace {

// Adds an event recorder to the logged-in account fixture. A test raises a key on the root store,
// reads the message that went out on the key's route, answers that request, then compares the
// recorded events and the probe count. The answer has to come between the two checks, since the
// events and commands tested here follow from it.
class UserKeysTest : public test::UserTest {
 protected:
  // Every event of the keys, as "key context".
  void RecordEvents() {
    // The key is captured by value: the loop variable moves on while the observers stay
    // registered. Several events in one take are joined with " | ", so an unexpected second event
    // also fails a comparison.
    for (const char* key :
         {UserController::SUBMITTED_FEEDBACK, StorePath::USER_ENTERED_LOBBY, UserController::GOT_SHARE_REWARDS}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json());
      });
    }
  }
  // Reading empties the record, so each check sees only the events raised since the last take.
  std::string TakeEvents() { return std::exchange(events, ""); }
  std::string events;
};

// The client is connected but never logged in, so the calls stay in the pending list, where their
// flags can be read.
TEST_F(UserKeysTest, EveryAccountCallWaitsForTheLoginAndTheConnection) {
  Connect();
  for (const char* key : {UserController::SUBMIT_IDENTITY, UserController::SUBMIT_FEEDBACK, StorePath::USER_ENTER_LOBBY,
                          UserController::GET_ALMS, UserController::GET_SHARE_REWARDS}) {
    Store::Root()->Do(key, MakeObject());
  }
  // One pending request for each of the five keys. This is an ASSERT because the loop below would
  // pass without checking anything on an empty list.
  ASSERT_EQ(network->PendingRequests().size(), 5u);
  for (const auto& request : network->PendingRequests()) {
    SCOPED_TRACE(request->Route);
    EXPECT_TRUE(request->LoginedOnly && request->RetryWhenErrord && request->ConnectedOnly);
  }
}

TEST_F(UserKeysTest, TheLobbyEntryCarriesTheSceneVersionOfItsSceneAndOnlyAContextWithText) {
  LoggedIn();
  RecordEvents();
  // Two versions tell the lookup apart: "qemo" has its own entry and sends 8, while "sy" and a
  // missing sceneId fall back to the general 3.
  Store::Root()->Set("resource.sceneVersion", 3);
  Store::Root()->Set("resource.qemo.sceneVersion", 8);
  const std::string scene = Navigation::Instance()->CurrentSceneName();
  struct Case {
    const char* context;
    const char* message;
  };
  // The caller's identity stays out of the message, a missing sceneId is sent as null, and a
  // context without text is dropped altogether.
  const Case cases[] = {
      {R"({"identity": 5, "sceneId": "qemo", "context": "room=1"})",
       R"({"sceneId":"qemo","scene":"$","commonVersion":0,"sceneVersion":8,"context":"room=1"})"},
      {R"({"sceneId": "sy", "context": ""})", R"({"sceneId":"sy","scene":"$","commonVersion":0,"sceneVersion":3})"},
      {R"({})", R"({"sceneId":null,"scene":"$","commonVersion":0,"sceneVersion":3})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    Store::Root()->Do(StorePath::USER_ENTER_LOBBY, ParseJsonObject(c.context));
    std::string expected = c.message;
    // "$" holds the place of the current scene's name, which is known only at run time. Each
    // expected message needs one, as replace throws when find comes back with npos.
    expected.replace(expected.find('$'), 1, scene);
    EXPECT_EQ(SentMessage(UserController::ENTRY_ROUTE), expected);
  }
  // Only a 200 raises the event, with the caller's context; the commands run either way.
  Store::Root()->Do(StorePath::USER_ENTER_LOBBY, ParseJsonObject(R"({"identity": 6, "sceneId": "qemo"})"));
  // Answer picks the newest request on the route, so the unanswered entries from the loop above
  // don't get in the way.
  Answer(UserController::ENTRY_ROUTE, R"({"code": 500, "cmds": [{"type": "probe"}]})");
  EXPECT_EQ(TakeEvents(), "");
  Store::Root()->Do(StorePath::USER_ENTER_LOBBY, ParseJsonObject(R"({"identity": 7, "sceneId": "qemo"})"));
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200, "cmds": [{"type": "probe"}]})");
  EXPECT_EQ(TakeEvents(), R"(user.entered.lobby {"identity":7,"sceneId":"qemo"})");
  EXPECT_EQ(probes, 2);
}

// The code doubles as the identity, so the final string shows both the order of the announcements
// and which request each belongs to.
TEST_F(UserKeysTest, EveryLobbyEntryAnswerIsAnnouncedWithTheCallersContextWhateverItsCode) {
  LoggedIn();
  std::string answered;
  Store::Root()->Register(this, StorePath::USER_ENTER_LOBBY_ANSWERED, [&](Store*, ObserverCallbackEventArgs& e) {
    answered += WriteJson(e.Context.Json()) + " ";
  });
  for (const char* code : {"500", "200", "403"}) {
    const std::string before = answered;
    Store::Root()->Do(StorePath::USER_ENTER_LOBBY, ParseJsonObject(R"({"identity": )" + std::string(code) + "}"));
    EXPECT_EQ(answered, before) << code;  // not before the answer
    Answer(UserController::ENTRY_ROUTE, R"({"code": )" + std::string(code) + "}");
  }
  EXPECT_EQ(answered, R"({"identity":500} {"identity":200} {"identity":403} )");
  // The observer holds a reference to the local string, so it is removed before that string goes
  // out of scope.
  Store::Root()->Unregister(this);
}

TEST_F(UserKeysTest, GoingBackToTheLobbyTakesTheCurrentSceneIdIntoItsOwnOrANewContext) {
  LoggedIn();
  RecordEvents();
  // The scene id is read from the context stored under the current scene's name; the assertion
  // below confirms this setup before the test relies on it.
  Store::Root()->Set("navigation.sceneContexts." + Navigation::Instance()->CurrentSceneName() + ".sceneId", "qemo");
  ASSERT_EQ(Navigation::Instance()->CurrentSceneContextSceneId(), "qemo");
  Store::Root()->Do(StorePath::USER_GO_BACK_LOBBY);
  const JsonObjectPtr sent = clients.Newest().sent[Sent(UserController::ENTRY_ROUTE)].message;
  EXPECT_EQ(JsonUtil::Get<std::string>(sent, "sceneId"), "qemo");
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  const std::string event = TakeEvents();
  // Without a caller's context the identity is generated, so only the text before and after it can
  // be compared. rfind with position 0 tests for a prefix.
  EXPECT_EQ(event.rfind(R"(user.entered.lobby {"identity":)", 0), 0u) << event;
  EXPECT_NE(event.find(R"(,"sceneId":"qemo"})"), std::string::npos) << event;

  // The caller's identity 12 survives, but its "sy" is overwritten with the current scene's
  // "qemo".
  Store::Root()->Do(StorePath::USER_GO_BACK_LOBBY, ParseJsonObject(R"({"identity": 12, "sceneId": "sy"})"));
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  EXPECT_EQ(TakeEvents(), R"(user.entered.lobby {"identity":12,"sceneId":"qemo"})");
}

TEST_F(UserKeysTest, GoingBackAsAStoreRequestIsAnsweredWithTheRequestsIdentity) {
  LoggedIn();
  int answered = 0;
  // The request passes no context of its own, yet the event must come back with a non-zero
  // identity, which ties the answer to this request.
  Store::Root()->Request(StorePath::USER_GO_BACK_LOBBY, nullptr, StorePath::USER_ENTERED_LOBBY,
                         [&](Store*, ObserverCallbackEventArgs& e) {
                           EXPECT_NE(JsonUtil::GetIdentity(e.Context.Object()), 0);
                           ++answered;
                         });
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  EXPECT_EQ(answered, 1);
  // Answered once: a later entry does not reach the finished request.
  Store::Root()->Do(StorePath::USER_GO_BACK_LOBBY);
  Answer(UserController::ENTRY_ROUTE, R"({"code": 200})");
  EXPECT_EQ(answered, 1);
}

TEST_F(UserKeysTest, TheIdentityFormLeavesTheCallersObjectAndNeverTheLog) {
  LoggedIn();
  JsonObjectPtr form = ParseJsonObject(R"({"identity": 3, "name": "王小明", "id": "110101199001011234"})");
  Store::Root()->Do(UserController::SUBMIT_IDENTITY, form);
  // The name and number are taken out of the caller's own object, not out of a copy; only the
  // identity remains. They go out renamed, as realName and idCard.
  EXPECT_EQ(WriteJson(JsonValue(form)), R"({"identity":3})");
  EXPECT_EQ(SentMessage(UserController::IDENTITY_ROUTE), R"({"realName":"王小明","idCard":"110101199001011234"})");
  // The answer repeats the number and adds a phone, so the log check below covers received text as
  // well as sent text.
  Answer(UserController::IDENTITY_ROUTE,
         R"({"code": 200, "playerInfo": {"uid": 7, "identity": {"idCard": "110101199001011234", "phone": "13900000000"}},
             "cmds": [{"type": "probe"}]})");
  EXPECT_TRUE(User()->IdentitySubmitted());
  EXPECT_EQ(User()->Phone(), "13900000000");
  EXPECT_EQ(probes, 1);
  const std::string all = AllLog();
  // The route must be in the log; otherwise the search for the personal values would also pass on
  // a log that recorded nothing of this call.
  EXPECT_NE(all.find(UserController::IDENTITY_ROUTE), std::string::npos);
  for (const char* secret : {"王小明", "110101199001011234", "13900000000"}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in\n" << all;
  }
  // A refusal changes nothing but still runs the commands.
  Store::Root()->Do(UserController::SUBMIT_IDENTITY, ParseJsonObject(R"({"name": "a", "id": "b"})"));
  Answer(UserController::IDENTITY_ROUTE, R"({"code": 400, "playerInfo": {"uid": 9}, "cmds": [{"type": "probe"}]})");
  // The uid stays 7, from the login profile, although the refused answer carries 9.
  EXPECT_EQ(User()->Id(), 7);
  EXPECT_EQ(probes, 2);
}

TEST_F(UserKeysTest, FeedbackRaisesItsEventOnlyOnSuccess) {
  LoggedIn();
  RecordEvents();
  Store::Root()->Do(UserController::SUBMIT_FEEDBACK, ParseJsonObject(R"({"identity": 4, "content": "卡了"})"));
  EXPECT_EQ(SentMessage(UserController::FEEDBACK_ROUTE), R"({"content":"卡了"})");
  Answer(UserController::FEEDBACK_ROUTE, R"({"code": 500, "cmds": [{"type": "probe"}]})");
  EXPECT_EQ(TakeEvents(), "");
  Store::Root()->Do(UserController::SUBMIT_FEEDBACK, ParseJsonObject(R"({"identity": 5, "content": "好"})"));
  Answer(UserController::FEEDBACK_ROUTE, R"({"code": 200, "cmds": [{"type": "probe"}]})");
  // The event carries the caller's whole context, identity included, while the message sent had
  // only the content.
  EXPECT_EQ(TakeEvents(), R"(user.submitted.feedback {"identity":5,"content":"好"})");
  EXPECT_EQ(probes, 2);
}

TEST_F(UserKeysTest, AlmsAndShareRewardsRunNoCommandsAndShareRewardsRaiseTheWholeAnswer) {
  LoggedIn();
  RecordEvents();
  Store::Root()->Do(UserController::GET_ALMS, ParseJsonObject(R"({"tag": 2})"));
  EXPECT_EQ(SentMessage(UserController::ALMS_ROUTE), R"({"tag":2})");
  Answer(UserController::ALMS_ROUTE, R"({"code": 200, "cmds": [{"type": "probe"}]})");
  // Called without a context, the key sends a null message.
  Store::Root()->Do(UserController::GET_SHARE_REWARDS);
  EXPECT_EQ(SentMessage(UserController::SHARE_REWARDS_ROUTE), "null");
  Answer(UserController::SHARE_REWARDS_ROUTE, R"({"code": 500, "shareTag": 1, "cmds": [{"type": "probe"}]})");
  // The event's context is the server's answer instead of the caller's, and it is raised even for
  // code 500. The unused "cmds" stay in it as plain data.
  EXPECT_EQ(TakeEvents(), R"(user.got.shareRewards {"code":500,"shareTag":1,"cmds":[{"type":"probe"}]})");
  // Both answers carried a probe command, so zero shows that neither was run.
  EXPECT_EQ(probes, 0);
}

TEST_F(UserKeysTest, ThePagesOpenInTheBrowserAndTheCustomerServicePageOnlyWhenConfigured) {
  Store::Root()->Do(UserController::SHOW_AGREEMENT);
  Store::Root()->Do(UserController::SHOW_LIVE800);
  Store::Root()->Set(ResourceKeys::LIVE800_PATH, "");
  Store::Root()->Do(UserController::SHOW_LIVE800);
  Store::Root()->Set(ResourceKeys::LIVE800_PATH, "https://kf.example/chat");
  Store::Root()->Do(UserController::SHOW_LIVE800);
  // The customer service page was requested three times but appears once, after the agreement:
  // only the last request found an address to open.
  EXPECT_EQ(opened, (std::vector<std::string>{Configuration::USER_AGREEMENT_URL, "https://kf.example/chat"}));
}

}  // namespace
}  // namespace qemo
