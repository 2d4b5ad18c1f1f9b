// The feedback and identity forms from their built-in templates against the account
// service and a fake game server: what each submission sends, which answer closes the
// feedback form, and that the identity form sends what was typed, unchecked.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/input_field.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_edit_feedback_window.h"

namespace qemo::test {
namespace {

// Fills in the feedback and identity forms, presses Submit and compares the messages sent with
// what was typed. Answers are given by the index of a request in the newest client's sent list, so
// a test notes LastSent after a press and can then answer two submissions in either order. The
// feedback form closes on the acceptance that carries its latest identity, while the identity form
// stays open after a success.
class UIFormsTest : public LobbyTest {
 protected:
  void Type(const std::string& path, const std::string& text) {
    engine::GameObject* object = Object(path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<engine::InputField>()->SetValue(text);
  }
  // Answers the feedback request at that index of the sent list.
  void AnswerAt(size_t index, const std::string& answer) {
    // The index counts all requests of the newest client, not those of one route. The frames let a
    // window that reacts to the answer do so before the test looks.
    clients.Newest().Answer(index, ParseJsonObject(answer));
    Frames(4);
  }
  // Gives the index of the route's latest request, so it has to be read before the next press if
  // the earlier request is still to be answered.
  size_t LastSent(const std::string& route) { return static_cast<size_t>(Sent(route)); }
};

constexpr const char* FEEDBACK = "UI Root/WindowController/FeedbackWindow/";
constexpr const char* IDENTITY = "UI Root/WindowController/SubmitIDWindow/";

TEST_F(UIFormsTest, AnEmptyFeedbackIsRefusedHereAndBlanksAreSent) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  ASSERT_NE(OpenWindow("FeedbackWindow"), nullptr);
  Tap(std::string(FEEDBACK) + "Submit");
  Frames(4);
  EXPECT_EQ(Boxes(), "内容不能为空！");
  EXPECT_TRUE(SentOn(UserController::FEEDBACK_ROUTE).empty());
  // The box is dismissed so that the check for no box at the end concerns the second press alone.
  TapBoxButton("确定");

  // Only an empty text is refused. Two spaces count as content and are sent untrimmed.
  Type(std::string(FEEDBACK) + "Input", "  ");
  Tap(std::string(FEEDBACK) + "Submit");
  EXPECT_EQ(SentOn(UserController::FEEDBACK_ROUTE), std::vector<std::string>{R"({"content":"  "})"});
  EXPECT_EQ(Boxes(), "");
}

TEST_F(UIFormsTest, OnlyTheLatestAcceptedSubmissionClosesTheFeedbackForm) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  engine::GameObject* window = OpenWindow("FeedbackWindow");
  ASSERT_NE(window, nullptr);
  Type(std::string(FEEDBACK) + "Input", "慢");
  Tap(std::string(FEEDBACK) + "Submit");
  const size_t first = LastSent(UserController::FEEDBACK_ROUTE);
  Tap(std::string(FEEDBACK) + "Submit");
  const size_t second = LastSent(UserController::FEEDBACK_ROUTE);
  ASSERT_NE(first, second);
  // Read after the second press, so it is the identity of that submission; the first one's has
  // been replaced.
  const int32_t latest = window->GetComponent<UIEditFeedbackWindow>()->Identity();

  // The second is refused, the first accepted: neither is the latest accepted one.
  AnswerAt(second, R"({"code": 500})");
  // This answer is an acceptance, but of the replaced submission, so the form stays open and keeps
  // its text.
  AnswerAt(first, R"({"code": 200})");
  EXPECT_NE(WindowObject("FeedbackWindow"), nullptr);
  EXPECT_EQ(window->GetComponent<UIEditFeedbackWindow>()->Input->Value(), "慢");

  // The latest accepted by another event of the service: it closes.
  Store::Root()->Do(UserController::SUBMITTED_FEEDBACK, MakeObject({{"identity", latest}}));
  Frames(8);
  EXPECT_EQ(WindowObject("FeedbackWindow"), nullptr);
}

TEST_F(UIFormsTest, TheLatestSubmissionsAcceptanceClosesTheFeedbackForm) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  ASSERT_NE(OpenWindow("FeedbackWindow"), nullptr);
  Type(std::string(FEEDBACK) + "Input", "好");
  Tap(std::string(FEEDBACK) + "Submit");
  const size_t first = LastSent(UserController::FEEDBACK_ROUTE);
  Tap(std::string(FEEDBACK) + "Submit");
  AnswerAt(first, R"({"code": 200})");
  EXPECT_NE(WindowObject("FeedbackWindow"), nullptr) << "the earlier submission's answer";
  // The second press was the last on this route, so LastSent now points to it.
  AnswerAt(LastSent(UserController::FEEDBACK_ROUTE), R"({"code": 200})");
  Frames(8);
  EXPECT_EQ(WindowObject("FeedbackWindow"), nullptr);
}

TEST_F(UIFormsTest, TheIdentityFormSendsWhatWasTypedAndStaysOpen) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  ASSERT_NE(OpenWindow("SubmitIDWindow"), nullptr);
  // Nothing has been typed, and the message still goes out with two empty strings; the form makes
  // no check of its own.
  Tap(std::string(IDENTITY) + "Submit");
  EXPECT_EQ(SentMessage(UserController::IDENTITY_ROUTE), R"({"realName":"","idCard":""})");
  Type(std::string(IDENTITY) + "Name", "张三");
  Type(std::string(IDENTITY) + "IDCardCode", "123");
  Tap(std::string(IDENTITY) + "Submit");
  EXPECT_EQ(SentMessage(UserController::IDENTITY_ROUTE), R"({"realName":"张三","idCard":"123"})");
  Answer(UserController::IDENTITY_ROUTE, R"({"code": 200, "playerInfo": {"uid": 7, "identity": {"idCard": "123"}}})");
  // As many frames as the feedback form is given to close, so finding this window afterwards means
  // that the success did not close it. The user's record has taken the identity all the same.
  Frames(8);
  EXPECT_TRUE(User()->IdentitySubmitted());
  EXPECT_NE(WindowObject("SubmitIDWindow"), nullptr) << "only the server's commands close it";
}

}  // namespace
}  // namespace qemo::test
