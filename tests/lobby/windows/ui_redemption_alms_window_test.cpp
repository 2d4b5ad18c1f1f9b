// The redemption and alms windows from their built-in templates in the lobby: the question
// shown and asked anew, what a submit sends from the typed fields, a refused code keeping
// the code and emptying the answer, a taken code closing the window; the alms window's
// direct claim, its share of the download link (image by scene id) and the claim only
// after a share that went through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/resource_keys.h"
#include "engine/widgets/input_field.h"
#include "lobby/services/captcha_controller.h"
#include "lobby/services/redemption_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_alms_window.h"
#include "lobby/windows/ui_redemption_window.h"
#include "services/bridge.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"

namespace qemo::test {
namespace {

// Both prefixes end in a slash, so a field's name can be appended as it stands.
constexpr const char* kRedemption = "UI Root/WindowController/RedemptionWindow/";
constexpr const char* kAlms = "UI Root/WindowController/AlmsWindow/";

class RedemptionWindowTest : public LobbyTest {
 protected:
  void SetUp() override {
    // The two controllers exist before the lobby is entered, so they are in place when the window
    // asks for its question on opening.
    CaptchaController::Instance();
    RedemptionController::Instance();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    Tap("Lobby Root/Menu/Redemption");
    Frames(4);
    // gtest skips the test body after a fatal failure in SetUp, so the tests can use the window
    // without checking for it again.
    ASSERT_NE(WindowObject("RedemptionWindow"), nullptr);
  }
  void Type(const std::string& field, const std::string& text) {
    engine::GameObject* object = Object(kRedemption + field);
    ASSERT_NE(object, nullptr) << field;
    // The value is set on the component in one go, not key by key. From there it must reach the
    // window's data by the binding, which is what the checks on the submitted JSON rely on.
    object->GetComponent<engine::InputField>()->SetValue(text);
  }
  std::string Typed(const std::string& field) {
    engine::GameObject* object = Object(kRedemption + field);
    // A missing field gives a text of its own, so it can't pass for an emptied one where a test
    // expects "".
    return object ? object->GetComponent<engine::InputField>()->Value() : "(no field)";
  }
  // Answers the window's question request as the server would. The id and question are pasted into
  // the JSON unescaped, so they must hold no quotes or backslashes.
  void Question(const std::string& id, const std::string& question) {
    Answer(CaptchaController::GENERATE_ROUTE,
           R"({"code": 200, "id": ")" + id + R"(", "question": ")" + question + R"("})");
  }
};

TEST_F(RedemptionWindowTest, ARefusedCodeAsksAnewKeepingTheCodeAndATakenOneClosesTheWindow) {
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE), std::vector<std::string>{R"({"type":"redemption"})"})
      << "the window asks for its question when it opens";
  ASSERT_NO_FATAL_FAILURE(Question("c1", "3+4=?"));
  EXPECT_EQ(Text(std::string(kRedemption) + "Question"), "3+4=?");
  Type("CodeInput", "GIFT-1");
  Type("AnswerInput", "8");
  Tap(std::string(kRedemption) + "Submit");
  EXPECT_EQ(SentOn(RedemptionController::REDEEM_ROUTE),
            std::vector<std::string>{R"({"redemptionCode":"GIFT-1","captchaId":"c1","captchaAnswer":"8"})"});

  // Any text still in the answer field belongs to the old question. The refusal triggers a new
  // request, and the checks after the next question show the answer emptied while the long-to-type
  // code stays.
  ASSERT_NO_FATAL_FAILURE(Answer(RedemptionController::REDEEM_ROUTE, R"({"code": 403})"));
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 2u) << "a refusal asks a new question";
  ASSERT_NO_FATAL_FAILURE(Question("c2", "5+5=?"));
  EXPECT_EQ(Text(std::string(kRedemption) + "Question"), "5+5=?");
  EXPECT_EQ(Typed("AnswerInput"), "");
  EXPECT_EQ(Typed("CodeInput"), "GIFT-1");

  Type("AnswerInput", "10");
  Tap(std::string(kRedemption) + "Submit");
  // The second submit carries c2, the id of the question now shown, together with the code that
  // was typed before the refusal.
  EXPECT_EQ(SentOn(RedemptionController::REDEEM_ROUTE).back(),
            R"({"redemptionCode":"GIFT-1","captchaId":"c2","captchaAnswer":"10"})");
  ASSERT_NO_FATAL_FAILURE(Answer(RedemptionController::REDEEM_ROUTE, R"({"code": 200})"));
  // Gives the window time to close and its object to go before it is looked up.
  Frames(6);
  EXPECT_EQ(WindowObject("RedemptionWindow"), nullptr);
  // Still the two questions from opening and from the refusal: a taken code asks for no further
  // one.
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 2u);
}

TEST_F(RedemptionWindowTest, TheTypedTextLandsInTheLogicsOwnDataAndAnUntypedCodeGoesEmpty) {
  ASSERT_NO_FATAL_FAILURE(Question("c1", "1+1=?"));
  engine::GameObject* window = WindowObject("RedemptionWindow");
  auto* behaviour = window->GetComponent<DataBehaviour>();
  ASSERT_NE(behaviour->Logic(), nullptr);
  Type("AnswerInput", "2");
  // Held from before the submit, so that the later comparison can tell the same object from an
  // equal copy.
  const JsonObjectPtr data = behaviour->Source()->Data;
  // There is no redemptionCode key yet, because nothing was typed in that field. The submit sends
  // it as an empty text rather than leaving it out.
  EXPECT_EQ(WriteJson(JsonValue(data)), R"({"captchaId":"c1","question":"1+1=?","captchaAnswer":"2"})");
  Tap(std::string(kRedemption) + "Submit");
  EXPECT_EQ(SentOn(RedemptionController::REDEEM_ROUTE),
            std::vector<std::string>{R"({"redemptionCode":"","captchaId":"c1","captchaAnswer":"2"})"});
  EXPECT_EQ(behaviour->Source()->Data, data) << "the submit hands back the same object";
  Tap(std::string(kRedemption) + "UpdateQuestion");
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 2u);
}

TEST_F(RedemptionWindowTest, EveryLiveWindowTakesEveryQuestionWhateverItsIdentity) {
  // A second logic beside the window's, as a second window open at once would hold.
  UIRedemptionWindow other;
  // One question was asked by the window in SetUp and one by the new logic when it was
  // constructed.
  ASSERT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 2u);
  // The events go straight into the store, without a server answer, so the test can choose their
  // identity freely.
  Store::Root()->Do(CaptchaController::GENERATED, MakeObject({{"identity", 999}, {"id", "x"}, {"question", "q?"}}));
  // A question also writes an empty captchaAnswer, which is how the answer field gets cleared in
  // the open window.
  EXPECT_EQ(WriteJson(JsonValue(other.Data())), R"({"captchaId":"x","question":"q?","captchaAnswer":""})");
  EXPECT_EQ(Text(std::string(kRedemption) + "Question"), "q?");
  Store::Root()->Do(RedemptionController::REDEEMED, MakeObject({{"identity", 5}, {"successful", false}}));
  // Two requests before, plus one from each of the two listeners.
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 4u) << "both ask anew";
  // This logic belongs to no game object, so the test tears it down by hand. The next event then
  // adds just the window's own request, from 4 to 5.
  other.OnDestroy();
  Store::Root()->Do(RedemptionController::REDEEMED, MakeObject({{"successful", false}}));
  EXPECT_EQ(SentOn(CaptchaController::GENERATE_ROUTE).size(), 5u) << "a torn-down logic hears nothing";
}

class AlmsWindowTest : public LobbyTest {
 protected:
  void Open(const std::string& sceneId) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(sceneId));
    // Both icon addresses are set in each run, so a share that picked the other game's image would
    // show up in the host call.
    Store::Root()->Set(ResourceKeys::ICON_URL_PATH, JsonValue("http://icons/qemo.png"));
    Store::Root()->Set(ResourceKeys::SY_ICON_URL_PATH, JsonValue("http://icons/sy.png"));
    Store::Root()->Set("resource.DownloadUrl", JsonValue("http://get/app"));
    // Opened directly with its data rather than by a lobby button; the description and the amount
    // come from this object.
    ASSERT_NE(OpenWindow("AlmsWindow", UIWindowController::DataOf(ParseJsonObject(
                                           R"({"description": "金币不足", "amount": 500})"))),
              nullptr);
    // Drops the host calls made while entering and opening, so that the next Take returns what the
    // test itself caused.
    host->Take();
  }
};

TEST_F(AlmsWindowTest, TheConfigurationShowsAndADirectClaimSendsTagZero) {
  ASSERT_NO_FATAL_FAILURE(Open("qemo"));
  EXPECT_EQ(Text(std::string(kAlms) + "Description"), "金币不足");
  // The label is the amount from the window's data with the unit appended: 500 becomes "500金币".
  EXPECT_EQ(Text(std::string(kAlms) + "Amount"), "500金币");
  Tap(std::string(kAlms) + "Get");
  // Tag 0 marks a claim without a share; the claim after a share sends tag 1.
  EXPECT_EQ(SentOn(UserController::ALMS_ROUTE), std::vector<std::string>{R"({"tag":0})"});
  EXPECT_EQ(Text(std::string(kAlms) + "Amount"), "500金币") << "the window keeps its data";
}

TEST_F(AlmsWindowTest, AShareClaimsTagOneOnlyWhenItWentThroughWithTheImageOfItsGame) {
  struct Case {
    const char* sceneId;
    const char* result;  // the host's answer to the share
    const char* image;
    std::vector<std::string> claims;
  };
  // Code 0 is a share that went through and leads to one claim. The codes -2 and 5, the latter
  // with an error text, lead to none. The "sy" case differs just in its image.
  const Case cases[] = {
      {"qemo", R"({"code": 0})", "http://icons/qemo.png", {R"({"tag":1})"}},
      {"qemo", R"({"code": -2})", "http://icons/qemo.png", {}},
      {"qemo", R"({"code": 5, "error": "no app"})", "http://icons/qemo.png", {}},
      {"sy", R"({"code": 0})", "http://icons/sy.png", {R"({"tag":1})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sceneId) + " " + c.result);
    // Each case starts from a fresh run, so claims and host calls of the case before can't be
    // counted again.
    NewRun();
    ASSERT_NO_FATAL_FAILURE(Open(c.sceneId));
    Tap(std::string(kAlms) + "Share");
    const std::string calls = host->Take();
    // The whole host text is compared, so a second call or swapped arguments would fail as well.
    EXPECT_EQ(calls, std::string("shareUrl(\"") + UIAlmsWindow::SHARE_TITLE + "\",\"" + UIAlmsWindow::SHARE_TEXT +
                         "\",\"http://get/app\",\"" + c.image + "\")");
    EXPECT_TRUE(SentOn(UserController::ALMS_ROUTE).empty()) << "nothing before the share ends";
    // Stands in for the host reporting how the share ended. The claim hangs on this report and not
    // on the tap.
    Bridge::Instance()->OnShared(c.result);
    Frames(1);
    EXPECT_EQ(SentOn(UserController::ALMS_ROUTE), c.claims);
  }
}

}  // namespace
}  // namespace qemo::test
