// The daily sign-in against a fake game server: the lobby's start query and its answer
// (the marked reward list, the red dot, the sign-in window or the one-time activities
// pop-up), the lobby's sign-in button, and the built-in "SignInWindow" whose sign-in
// action sends the sign-in and shows its answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/resource_keys.h"
#include "engine/input/input.h"
#include "engine/runtime/log.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "lobby/windows/ui_sign_in_window_logic.h"
#include "ui/binding/tree/array_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"

namespace qemo::test {
namespace {

// Runs the sign-in through the real lobby: NewCase sets the switch and enters the lobby, the test
// answers the query that the lobby or its button sends, and the outcome is read from static flags,
// recorded window requests and the window itself. The fixture listens to each window request, so a
// test can check the data handed over without waiting for the window to be built. The lobby's
// flags outlive a lobby and even a test, so they are reset around each test and in each new case.
// Tests that look at the window itself step some frames after the answer first.
constexpr const char* WINDOW = "UI Root/WindowController/SignInWindow";

// A cycle of five days; the second entry brings its own text.
std::string Conf() {
  return R"({"signConfig": [{"name": "金币", "amount": 100}, {"name": "房卡", "amount": 1, "__text": "房卡一张"},
                            {"name": "金币", "amount": 200}, {"name": "金币", "amount": 300},
                            {"name": "房卡", "amount": 5}]})";
}
// Builds a full answer: SignAnswer(0, 3) says that today is still open and three days are done,
// with the five rewards of Conf() attached.
std::string SignAnswer(int isSign, int signCount) {
  return R"({"code": 200, "signInfo": {"isSign": )" + std::to_string(isSign) + R"(, "signCount": )" +
         std::to_string(signCount) + R"(}, "conf": )" + Conf() + "}";
}

class UISignInTest : public LobbyTest {
 protected:
  UISignInTest() {
    // The flags are static and may hold what an earlier test in the same process left, so they are
    // reset here as well as in the destructor.
    Reset();
    // The returned number is the handle for removing the listener again.
    windowRequests = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& message, const UIWindowFinishedCallback&) {
          // A window can be asked for without JSON data; the request is then recorded with null
          // data.
          const JsonValue* data = message->Data.Json();
          requested.push_back({message->Name, data ? data->Object() : nullptr});
        });
  }
  ~UISignInTest() override {
    // The listener captures this fixture, so it must be gone before the fixture is.
    UIWindowController::RemoveOnCreateWindow(windowRequests);
    Reset();
  }
  // The process-wide state as a new process has it.
  static void Reset() {
    UIRoomCardLobby::IsSigned = false;
    UIRoomCardLobby::PopActivities = true;
  }
  void NewCase(bool switchOn, const std::string& sceneId = "qemo") {
    NewRun();
    Reset();
    requested.clear();
    // Must come before EnterLobby, because the lobby decides on entering whether to send its start
    // query. It also has to follow NewRun, so that the value belongs to the new run.
    Store::Root()->Set(ResourceKeys::SIGN_IN_ENABLED_PATH, switchOn);
    EnterLobby(sceneId);
  }
  // The windows asked for since the last call, by name, joined by spaces.
  std::string Windows() {
    std::string names;
    // Reading does not empty the list. It grows until requested.clear() or NewCase, so a test
    // clears it before the step whose requests it wants to see alone.
    for (const auto& r : requested) names += (names.empty() ? "" : " ") + r.name;
    return names;
  }
  // The data of the newest request of that window.
  JsonObjectPtr DataOf(const std::string& name) const {
    // Searched from the back, as the same window may have been asked for more than once.
    for (auto it = requested.rbegin(); it != requested.rend(); ++it) {
      if (it->name == name) return it->data;
    }
    return nullptr;
  }
  // One character per reward entry: the member read by the reader ('-' when absent).
  static std::string Column(const JsonObjectPtr& data, const char* member) {
    const JsonArrayPtr list = JsonUtil::GetArray(JsonUtil::GetObject(data, "conf"), "signConfig");
    if (!list) return "(no list)";
    std::string text;
    for (const JsonValue& item : *list) {
      // An entry that is not an object counts as one without the member and gives '-', so every
      // entry keeps its position in the text.
      const JsonValue* value = item.Object() ? item.Object()->Find(member) : nullptr;
      if (!value) text += '-';
      else if (value->IsBool()) text += *value == JsonValue(true) ? '1' : '0';
      else text += WriteJson(*value);
    }
    return text;
  }
  static std::string Texts(const JsonObjectPtr& data) {
    const JsonArrayPtr list = JsonUtil::GetArray(JsonUtil::GetObject(data, "conf"), "signConfig");
    std::string text;
    // Needs data with a reward list; the one caller asks for it in cases that expect marks, where
    // the list has just been compared.
    for (const JsonValue& item : *list) text += JsonUtil::Get<std::string>(item.Object(), "__text") + ",";
    return text;
  }
  bool Dot() const { return Shown("Lobby Root/Menu/SignIn/RedDot"); }
  int Queries() { return static_cast<int>(SentOn(UIRoomCardLobby::SIGN_INFO_ROUTE).size()); }

  // What the open sign-in window shows per day: "M" marked, "G" got, "." neither.
  std::string Days() const {
    engine::GameObject* window = Object(WINDOW);
    ArrayDataBinding* days = window ? window->FindChild("Days")->GetComponent<ArrayDataBinding>() : nullptr;
    if (!days) return "(no window)";
    std::string text;
    for (const auto& item : days->DataItems) {
      engine::GameObject* day = item ? item->gameObject() : nullptr;
      // Empty slots and switched-off cells are left out, so the length of the text is the number
      // of days on show.
      if (!day || !day->ActiveSelf()) continue;
      const bool mark = day->FindChild("Mark")->ActiveInHierarchy();
      const bool got = day->FindChild("Got")->ActiveInHierarchy();
      // A day that is both marked and got gives "*", which no test expects, so such a mix fails
      // the comparison.
      text += mark ? (got ? "*" : "M") : (got ? "G" : ".");
    }
    return text;
  }

  struct Request {
    std::string name;
    JsonObjectPtr data;
  };
  int windowRequests = 0;
  // Oldest first, in the order in which the windows were asked for.
  std::vector<Request> requested;
};

TEST_F(UISignInTest, TheStartAnswerDecidesWindowMarksDotAndPopUp) {
  struct Case {
    const char* name;
    bool switchOn;
    std::string answer;  // empty: no query expected
    const char* windows;
    const char* marks;  // of the sign-in window's data
    bool dot;
  };
  // The mark goes to the entry whose index is signCount: 3 marks the fourth day (00010) and 0 the
  // first (10000). Without conf no window is asked for, but the dot still shows. Without signInfo
  // the window comes with nothing marked. A day already signed asks for the activities window
  // instead and is the one queried case without the dot.
  const Case cases[] = {
      {"today open", true, SignAnswer(0, 3), "SignInWindow", "00010", true},
      {"first day", true, SignAnswer(0, 0), "SignInWindow", "10000", true},
      {"today signed", true, SignAnswer(1, 3), "ActivitiesWindow", "", false},
      {"no conf", true, R"({"code": 200, "signInfo": {"isSign": 0, "signCount": 2}})", "", "", true},
      {"no signInfo", true, R"({"code": 200, "conf": )" + Conf() + "}", "SignInWindow", "00000", true},
      {"an error answer", true, R"({"code": 500})", "", "", true},
      {"switch off", false, "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(NewCase(c.switchOn));
    if (c.answer.empty()) {
      // Gives a query that would come late the time to appear before the zero is checked.
      Frames(4);
      EXPECT_EQ(Queries(), 0);
    } else {
      // Compares the whole list, so a second query on entering would fail as well.
      ASSERT_EQ(SentOn(UIRoomCardLobby::SIGN_INFO_ROUTE), std::vector<std::string>{R"({"auto":0,"version":-1})"});
      ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, c.answer));
    }
    EXPECT_EQ(Windows(), c.windows);
    if (*c.marks) {
      EXPECT_EQ(Column(DataOf("SignInWindow"), "mark"), c.marks);
      // An entry without its own text gets name, "x" and amount, such as 金币x100; the second entry
      // keeps the text it brought.
      EXPECT_EQ(Texts(DataOf("SignInWindow")), "金币x100,房卡一张,金币x200,金币x300,房卡x5,");
    }
    EXPECT_EQ(Dot(), c.dot);
    // Asking for the activities window uses up the flag. The std::string makes this a comparison
    // of contents, as two char pointers would be compared by address.
    EXPECT_EQ(UIRoomCardLobby::PopActivities, std::string(c.windows) != "ActivitiesWindow");
  }
}

TEST_F(UISignInTest, TheWindowShowsTodaysRewardAndABadListMarksNothing) {
  ASSERT_NO_FATAL_FAILURE(NewCase(true));
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 2)));
  Frames(4);
  // Two days are done, so the third is marked, while the count below still names the two finished
  // ones.
  EXPECT_EQ(Days(), "..M..");
  EXPECT_EQ(Text(std::string(WINDOW) + "/Count"), "已签到2天");
  EXPECT_TRUE(Shown(std::string(WINDOW) + "/SignIn"));
  EXPECT_FALSE(Shown(std::string(WINDOW) + "/Signed"));

  // A list that is no array, or entries that are no objects, are named and skipped.
  for (const char* conf : {R"({"signConfig": {"name": "x"}})", R"({"signConfig": [3, {"name": "a", "amount": 2}]})"}) {
    SCOPED_TRACE(conf);
    JsonObjectPtr answer = ParseJsonObject(std::string(R"({"signInfo": {"isSign": 0, "signCount": 1}, "conf": )") + conf + "}");
    // Cleared per list, so that exactly one warning is counted for each.
    log.Clear();
    UIRoomCardLobby::MarkSignList(answer);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "conf.signConfig"), 1u);
  }
  JsonObjectPtr answer = ParseJsonObject(R"({"signInfo": {"isSign": 0, "signCount": 1}, "conf": {"signConfig": [3, {"name": "a", "amount": 2}]}})");
  UIRoomCardLobby::MarkSignList(answer);
  // The skipped 3 still takes up index 0, so a signCount of 1 marks the second entry. If skipped
  // entries did not count, the only object would sit at index 0 and stay unmarked.
  EXPECT_EQ(Column(answer, "mark"), "-1");
}

TEST_F(UISignInTest, TheButtonQueriesWhateverTheSwitchAndOpensTheWindowSignedOrNot) {
  ASSERT_NO_FATAL_FAILURE(NewCase(false));
  EXPECT_EQ(Queries(), 0);
  Tap("Lobby Root/Menu/SignIn");
  ASSERT_EQ(Queries(), 1);
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(1, 3)));
  // Signed already: the window opens all the same, nothing marked, no pop-up here.
  EXPECT_EQ(Windows(), "SignInWindow");
  // The list is marked here too, but a signed day leaves every entry at false.
  EXPECT_EQ(Column(DataOf("SignInWindow"), "mark"), "00000");
  EXPECT_TRUE(UIRoomCardLobby::IsSigned);
  EXPECT_TRUE(UIRoomCardLobby::PopActivities);
  // The switch is off: the dot stays as the scene has it.
  EXPECT_FALSE(Dot());

  // Windows() would otherwise still name the window from the first tap.
  requested.clear();
  Tap("Lobby Root/Menu/SignIn");
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, R"({"code": 200, "signInfo": {"isSign": 0}})"));
  EXPECT_EQ(Windows(), "");
  // The flag follows the newest answer, even one without conf that opens no window: it was true
  // after the first tap.
  EXPECT_FALSE(UIRoomCardLobby::IsSigned);
}

TEST_F(UISignInTest, SigningInUpdatesTheWindowTheDotAndTheCurrency) {
  ASSERT_NO_FATAL_FAILURE(NewCase(true));
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 3)));
  Frames(4);
  ASSERT_NE(Object(WINDOW), nullptr);
  DataSource* source = Object(WINDOW)->GetComponent<DataSource>();
  // Kept as text, since a second pointer to the same data would change along with it and hide an
  // early update.
  const std::string before = WriteJson(JsonValue(source->Data));

  Tap(std::string(WINDOW) + "/SignIn");
  ASSERT_EQ(SentOn(UIRoomCardLobby::SIGN_IN_ROUTE).size(), 1u);
  // Until the answer the window keeps its data.
  EXPECT_EQ(WriteJson(JsonValue(source->Data)), before);
  // The answer carries no conf, so the five rewards checked below have to come from the data the
  // window already holds.
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(
      UIRoomCardLobby::SIGN_IN_ROUTE,
      R"({"code": 200, "signInfo": {"isSign": 1, "signCount": 4}, "cmds": [{"type": "currency",
          "strData": [{"key": "keys", "values": ["cash"]}], "intData": [{"key": "delta", "values": [0]}],
          "doubleData": [{"key": "cash", "values": [1300]}]}]})"));
  Frames(1);
  // With signCount at 4 the first four days become got and the fifth stays open; as isSign is 1,
  // no day is marked.
  EXPECT_EQ(Column(source->Data, "state"), "11110");
  EXPECT_EQ(Column(source->Data, "mark"), "00000");
  EXPECT_EQ(Days(), "GGGG.");
  EXPECT_EQ(Text(std::string(WINDOW) + "/Count"), "已签到4天");
  EXPECT_FALSE(Shown(std::string(WINDOW) + "/SignIn"));
  EXPECT_TRUE(Shown(std::string(WINDOW) + "/Signed"));
  EXPECT_FALSE(Dot());
  EXPECT_TRUE(UIRoomCardLobby::IsSigned);
  // The amount comes from the command inside the sign-in answer, which shows that its cmds are run
  // as well.
  EXPECT_EQ(Text("Lobby Root/Currencies/Coins/Count"), "1300");
}

TEST_F(UISignInTest, TheWindowsAnswerWithoutSignInfoResendsTheCopyAndOnlyTheSignInKeySends) {
  ASSERT_NO_FATAL_FAILURE(NewCase(true));
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 1)));
  Frames(4);
  ASSERT_NE(Object(WINDOW), nullptr);
  DataBehaviour* behaviour = Object(WINDOW)->GetComponent<DataBehaviour>();
  DataSource* source = Object(WINDOW)->GetComponent<DataSource>();
  // The window's logic hears every submitted key and has to ignore those that are not the sign-in
  // key.
  behaviour->SubmitData("Other", "other");
  EXPECT_TRUE(SentOn(UIRoomCardLobby::SIGN_IN_ROUTE).empty());

  struct Step {
    const char* answer;
    const char* states;
    const char* marks;
    size_t nullLines;
  };
  // The steps run in order on one window. The first leaves two days got and all five marked; the
  // second brings no signInfo, so it must log one error and show the same two columns again.
  const Step steps[] = {
      {R"({"code": 200, "signInfo": {"isSign": 0, "signCount": 2}})", "11000", "11111", 0},
      // The copy taken at the action, as the window showed it.
      {R"({"code": 500})", "11000", "11111", 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.answer);
    log.Clear();
    behaviour->SubmitData("SignIn", UISignInWindowLogic::SIGN_IN_KEY);
    ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_IN_ROUTE, s.answer));
    EXPECT_EQ(Column(source->Data, "state"), s.states);
    EXPECT_EQ(Column(source->Data, "mark"), s.marks);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "SignInfo is null!!"), s.nullLines);
  }
}

TEST_F(UISignInTest, TheActivitiesWindowPopsOncePerProcessByTheLobbysGame) {
  struct Case {
    const char* sceneId;
    const char* activities;
  };
  for (const Case& c : {Case{"qemo", "ActivitiesWindow"}, Case{"sy", "SyActivitiesWindow"}}) {
    SCOPED_TRACE(c.sceneId);
    ASSERT_NO_FATAL_FAILURE(NewCase(true, c.sceneId));
    ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 0)));
    Frames(4);
    ASSERT_NE(Object(WINDOW), nullptr);
    // Removes the request for the sign-in window itself, so that what remains comes from closing
    // it.
    requested.clear();
    // Closing the window destroys it; its teardown pops the activities window.
    Tap(std::string(WINDOW) + "/Close");
    Frames(8);
    EXPECT_EQ(Object(WINDOW), nullptr);
    EXPECT_EQ(Windows(), c.activities);

    // A second window closed, and a later lobby visit that finds the day signed: nothing.
    requested.clear();
    // The first close has used up the pop-up for this process, so this second window must close
    // without one.
    Tap("Lobby Root/Menu/SignIn");
    ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 0)));
    Frames(4);
    Tap(std::string(WINDOW) + "/Close");
    Frames(8);
    const int queries = Queries();
    // Leaving for another scene makes the return build a new lobby, which then sends its own start
    // query; this is why one more query is expected.
    Navigation::Instance()->Navigate("Empty", false, MakeObject({{"sceneId", c.sceneId}}));
    Frames(20);
    Navigation::Instance()->Navigate("Lobby", false, MakeObject({{"sceneId", c.sceneId}}));
    Frames(20);
    ASSERT_EQ(Queries(), queries + 1) << Navigation::Instance()->CurrentSceneName();
    ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(1, 1)));
    // This one name comes from the tap on the button above, as the list was not cleared since.
    // Nothing was added by the second close or by the signed answer, which in a fresh process
    // would ask for the activities window.
    EXPECT_EQ(Windows(), "SignInWindow");
    EXPECT_FALSE(Dot());
  }
}

TEST_F(UISignInTest, AnAnswerAfterTheWindowIsGoneStillCountsTheDay) {
  ASSERT_NO_FATAL_FAILURE(NewCase(true));
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_INFO_ROUTE, SignAnswer(0, 0)));
  Frames(4);
  // The order matters: the sign-in is sent first, and the window is closed and destroyed while the
  // answer is still due.
  Tap(std::string(WINDOW) + "/SignIn");
  Tap(std::string(WINDOW) + "/Close");
  Frames(8);
  ASSERT_EQ(Object(WINDOW), nullptr);
  ASSERT_NO_FATAL_FAILURE(UserTest::Answer(UIRoomCardLobby::SIGN_IN_ROUTE, R"({"code": 200, "signInfo": {"isSign": 1, "signCount": 1}})"));
  EXPECT_TRUE(UIRoomCardLobby::IsSigned);
  EXPECT_FALSE(Dot());
  // The missing window is an expected state here and must not be logged as an error.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Target Window is null!"), 0u);
}

}  // namespace
}  // namespace qemo::test
