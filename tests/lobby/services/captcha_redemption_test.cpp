// The captcha and redemption services: what crosses the wire, which answers raise their
// events with which contexts, that the answers' commands run after them, and that a
// redemption code never reaches a log line.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lobby/services/captcha_controller.h"
#include "lobby/services/redemption_controller.h"
#include "lobby/services/user_fixture.h"

namespace qemo {
namespace {

// Both controllers are reached through store keys alone: a test calls Store::Root()->Do with a
// context, reads the message that went out, feeds an answer back and compares the recorded event
// text.
class CaptchaRedemptionTest : public test::UserTest {
 protected:
  // Instance() is called for its side effect and the result is dropped; the controllers have to
  // exist before a test raises their keys on the store.
  CaptchaRedemptionTest() {
    CaptchaController::Instance();
    RedemptionController::Instance();
    for (const char* key : {CaptchaController::GENERATED, RedemptionController::REDEEMED}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        // The probe count shows whether the answer's commands ran before the event.
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json()) + " probes " +
                  std::to_string(probes);
      });
    }
  }
  // Reads and empties the record in one step, so a case in a loop sees just its own events. Text
  // left behind would put the old event and " | " in front of the next one.
  std::string TakeEvents() { return std::exchange(events, ""); }
  std::string events;
};

// A bare member, not a whole object. The answers in the tables stop after "{" or a comma, and the
// test adds this and the closing brace: {"code": 200, becomes {"code": 200, "cmds": [{"type":
// "probe"}]}.
constexpr const char* PROBE = R"("cmds": [{"type": "probe"}])";

TEST_F(CaptchaRedemptionTest, AQuestionIsToldOnlyForCode200WithItsAskersIdentity) {
  LoggedIn();
  struct Case {
    const char* context;
    const char* answer;
    const char* event;  // empty: none
  };
  // Cases two and three differ in what the event needs: code 200 alone is enough for an event even
  // with no id or question, while a 500 with both raises none. The last case has no code at all
  // and is treated like the 500.
  const Case cases[] = {
      {R"({"identity": 12, "type": "redemption"})", R"({"code": 200, "id": "c1", "question": "1+1=?", )",
       R"(captcha.generated {"identity":12,"id":"c1","question":"1+1=?"} probes 0)"},
      // Missing texts are null; no identity is 0.
      {R"({"type": "redemption"})", R"({"code": 200, )", R"(captcha.generated {"identity":0,"id":null,"question":null} probes 0)"},
      {R"({"identity": 3, "type": "redemption"})", R"({"code": 500, "id": "c2", "question": "x", )", ""},
      {R"({"identity": 4, "type": "redemption"})", R"({"id": "c3", "question": "y", )", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context + std::string(" ") + c.answer);
    probes = 0;
    Store::Root()->Do(CaptchaController::GENERATE, ParseJsonObject(c.context));
    // The identity stays on the client: the message holds the type alone, and the event takes the
    // identity from the asker's context.
    EXPECT_EQ(SentMessage(CaptchaController::GENERATE_ROUTE), R"({"type":"redemption"})");
    Answer(CaptchaController::GENERATE_ROUTE, c.answer + std::string(PROBE) + "}");
    EXPECT_EQ(TakeEvents(), c.event);
    EXPECT_EQ(probes, 1) << "the commands run whatever the code";
  }
}

// Unlike the captcha, a redemption reports failures too, so its asker hears back for a 403 and for
// an answer without a code.
TEST_F(CaptchaRedemptionTest, EveryRedemptionAnswerIsToldAndOnly200IsASuccess) {
  LoggedIn();
  struct Case {
    const char* context;
    const char* message;
    const char* answer;
    const char* event;
  };
  const Case cases[] = {
      {R"({"identity": 9, "captchaAnswer": "2", "captchaId": "c1", "redemptionCode": "GIFT-1", "extra": 1})",
       R"({"redemptionCode":"GIFT-1","captchaId":"c1","captchaAnswer":"2"})", R"({"code": 200, )",
       R"(redemption.redeemed {"identity":9,"successful":true} probes 0)"},
      // The window's own data carries no identity; absent or non-text members go as null.
      {R"({"redemptionCode": "", "captchaId": 5})", R"({"redemptionCode":"","captchaId":null,"captchaAnswer":null})",
       R"({"code": 403, )", R"(redemption.redeemed {"identity":0,"successful":false} probes 0)"},
      {R"({"identity": 2})", R"({"redemptionCode":null,"captchaId":null,"captchaAnswer":null})", R"({)",
       R"(redemption.redeemed {"identity":2,"successful":false} probes 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    probes = 0;
    const JsonObjectPtr context = ParseJsonObject(c.context);
    // The context is shared by pointer, so its text is taken before the call; comparing the
    // pointer afterwards could not show a member that was added or removed in place.
    const std::string before = WriteJson(JsonValue(context));
    Store::Root()->Do(RedemptionController::REDEEM, context);
    EXPECT_EQ(SentMessage(RedemptionController::REDEEM_ROUTE), c.message);
    Answer(RedemptionController::REDEEM_ROUTE, c.answer + std::string(PROBE) + "}");
    EXPECT_EQ(TakeEvents(), c.event);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(WriteJson(JsonValue(context)), before) << "the caller's context is left as it was";
  }
}

// Connected but not logged in, so both requests are still pending and their flags can be read
// there.
TEST_F(CaptchaRedemptionTest, BothCallsWaitForTheLoginAndTheConnection) {
  Connect();
  Store::Root()->Do(CaptchaController::GENERATE, MakeObject({{"type", "redemption"}}));
  Store::Root()->Do(RedemptionController::REDEEM, MakeObject());
  // An ASSERT, because the loop below would pass without checking anything if the list were empty.
  ASSERT_EQ(network->PendingRequests().size(), 2u);
  for (const auto& request : network->PendingRequests()) {
    SCOPED_TRACE(request->Route);
    EXPECT_TRUE(request->LoginedOnly && request->RetryWhenErrord && request->ConnectedOnly);
  }
}

TEST_F(CaptchaRedemptionTest, TheRedemptionCodeGoesOutWholeButNeverIntoTheLog) {
  LoggedIn();
  Store::Root()->Do(RedemptionController::REDEEM,
                    MakeObject({{"redemptionCode", "SECRET-CODE-77"}, {"captchaId", "c1"}, {"captchaAnswer", "4"}}));
  EXPECT_EQ(SentMessage(RedemptionController::REDEEM_ROUTE),
            R"({"redemptionCode":"SECRET-CODE-77","captchaId":"c1","captchaAnswer":"4"})");
  // The answer repeats the code, so the search of the log covers what is received as well as what
  // is sent.
  Answer(RedemptionController::REDEEM_ROUTE, R"({"code": 200, "redemptionCode": "SECRET-CODE-77"})");
  const std::string all = AllLog();
  // The absence alone would also hold if nothing had been logged, which is why the next two checks
  // look for the masked field and the readable captcha id.
  EXPECT_EQ(all.find("SECRET-CODE-77"), std::string::npos) << all;
  EXPECT_NE(all.find(R"("redemptionCode":"******")"), std::string::npos) << "the request is logged, masked";
  EXPECT_NE(all.find(R"("captchaId":"c1")"), std::string::npos) << "only the code is masked";
}

}  // namespace
}  // namespace qemo
