// The alms and the redemption code against testserver/: a guest below the coin threshold
// gets the alms window at the lobby entry and takes the coins; a redemption with a wrong
// captcha answer is refused and asks anew, the right answer to the new question redeems
// the code; the player's currencies end as the server counted them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/label.h"
#include "content/navigation.h"
#include "lobby/services/user_controller.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/served_client.h"

namespace qemo {
namespace {

// Drives the real client screens against a local test server whose scenario fixes the amounts,
// captcha questions and code, so every expected balance can be worked out beforehand. The fixture
// writes that scenario and starts the server; the test then starts the client and goes through
// login, alms and redemption in one session, each stage building on the balances left by the one
// before. Helpers tap, type and read by scene path, and waits poll until the screen or the log
// shows that an answer has arrived.
constexpr const char* kAlms = "UI Root/WindowController/AlmsWindow";
constexpr const char* kRedemption = "UI Root/WindowController/RedemptionWindow";

class RedemptionAlmsIntegrationTest : public test::ServedClientTest {
 protected:
  RedemptionAlmsIntegrationTest() : ServedClientTest("redemption_alms") {
    // Starts from the default scenario and replaces only what this test counts on; the changed
    // copy must be on disk before Serve passes its path to the server.
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    // The guest's 1000 coins are under 1200, so the alms are due; 500 more makes 1500, which is
    // over it.
    JsonUtil::GetObject(JsonUtil::GetObject(scenario, "gate"), "env")
        ->Set("alms", ParseJson(R"({"config": {"threshold": 1200, "amount": 500, "description": "d"}})"));
    scenario->Set("captcha", ParseJson(R"({"questions": [{"question": "2+2=?", "answer": "4"},
                                                         {"question": "3+3=?", "answer": "6"}]})"));
    scenario->Set("redemption", ParseJson(R"({"codes": {"GIFT-5": {"PkCard": 5}}})"));
    const std::string file = (folder.path() / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    Serve(test::TestServer::ContentSources(), {"--scenario", file});
  }
  ~RedemptionAlmsIntegrationTest() override { End(); }

  // A missing object, a missing label and an empty text all give "", so a wait can poll this
  // before the window exists.
  std::string Text(const std::string& path) {
    engine::GameObject* object = runtime->Find(path);
    engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label ? label->Text() : "";
  }
  // Sets the field at once without waiting, so the window must already be open. A failed assertion
  // leaves only this helper, hence the ASSERT_NO_FATAL_FAILURE around its calls.
  void Type(const std::string& path, const std::string& text) {
    engine::GameObject* object = runtime->Find(path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<engine::InputField>()->SetValue(text);
  }
  void Tap(const std::string& path) {
    ASSERT_TRUE(Until([&] { return Shown(path); })) << path << "\n" << Log();
    engine::Input::Tap(path);
  }
};

TEST_F(RedemptionAlmsIntegrationTest, TheAlmsThenAWrongAndARightCaptchaEndAsTheServerCounted) {
  Start();
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  ASSERT_NO_FATAL_FAILURE(Tap("Login Root/LoginButtons/GuestLogin"));
  // 1000 coins, below the threshold: the entry opens the alms window.
  ASSERT_TRUE(Until([&] { return Shown(kAlms); })) << Log();
  UserController* user = UserController::Instance();
  EXPECT_EQ(user->GoldCoins(), 1000);
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kAlms) + "/Get"));
  ASSERT_TRUE(Until([&] { return user->GoldCoins() == 1500 && !Shown(kAlms); })) << Log();
  EXPECT_EQ(Store::Root()->GetObj("resource.alms.tag"), JsonValue(false));

  // The first question fails on the server: the window shows none until asked again.
  const JsonObjectPtr fault =
      server->Control("routeFault", MakeObject({{"route", "lobby.captcha.generate"}, {"code", 500}, {"count", 1}}));
  // With a count of 1 the fault is spent on the request made as the window opens; the next one is
  // answered normally.
  ASSERT_TRUE(JsonUtil::Get<bool>(fault, "ok")) << WriteJson(JsonValue(fault));
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Redemption"));
  const std::string question = std::string(kRedemption) + "/Question";
  // A failed question changes nothing on screen to wait for, so the response's log line marks its
  // arrival.
  ASSERT_TRUE(Until([&] { return Log().find("Response:   route: lobby.captcha.generate") != std::string::npos; }))
      << Log();
  EXPECT_EQ(Text(question), "");
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRedemption) + "/UpdateQuestion"));
  // Still the first question of the list: the faulted request did not use one up.
  ASSERT_TRUE(Until([&] { return Text(question) == "2+2=?"; })) << Log();
  ASSERT_NO_FATAL_FAILURE(Type(std::string(kRedemption) + "/CodeInput", "GIFT-5"));
  ASSERT_NO_FATAL_FAILURE(Type(std::string(kRedemption) + "/AnswerInput", "5"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRedemption) + "/Submit"));
  // The new question shows that the refusal has been handled, so the card count below is read
  // after the answer, not before it.
  ASSERT_TRUE(Until([&] { return Text(question) == "3+3=?"; })) << Log();
  EXPECT_EQ(user->PkCards(), 10) << "a wrong answer redeems nothing";
  // Only the answer is typed again; the code field still holds GIFT-5 from the first try.
  ASSERT_NO_FATAL_FAILURE(Type(std::string(kRedemption) + "/AnswerInput", "6"));
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRedemption) + "/Submit"));
  ASSERT_TRUE(Until([&] { return !Shown(kRedemption); })) << Log();
  // 10 cards plus the code's 5; the coins stay at the 1500 reached with the alms.
  EXPECT_EQ(user->PkCards(), 15);
  EXPECT_EQ(user->GoldCoins(), 1500);
  EXPECT_EQ(Log().find("GIFT-5"), std::string::npos) << "the code in a log line";
}

}  // namespace
}  // namespace qemo
