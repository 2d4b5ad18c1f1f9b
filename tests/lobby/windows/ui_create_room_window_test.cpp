// The create-room window from its built-in template in the mahjong lobby: the rounds from
// the server's list, the configuration of the chosen options sent once per attempt with
// the cost of the choice, FengHu-SanBi only with four players, thirteen orphans kept apart
// from the no-honours mode, a refused creation, a lost connection, and the online-time
// limit's refusal, after which the window takes a new attempt.
#include <gtest/gtest.h>

#include <string>

#include "board/board_rooms.h"
#include "content/resource_keys.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/toggle.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_create_room_window.h"
#include "net/session/network_controller.h"
#include "services/cache.h"
#include "support/shown_boxes.h"
#include "ui/windows/limit/overdose_preventor.h"

namespace qemo::test {
namespace {

// Checks the create-room window by tapping its options and comparing the configuration it builds,
// the cost it shows and the messages it sends. SetUp stores the rounds and costs, enters the lobby
// and opens the window; a test that closes it must call Open again, since the window pointer
// belongs to one opening. A press on Create starts an attempt, which Commiting reports and which
// blocks further presses until a refusal ends it. The choices outlive the window and come back at
// the next opening.
constexpr const char* kWindow = "UI Root/WindowController/CreateRoomWindow/";

class UICreateRoomWindowTest : public LobbyTest {
 protected:
  // The store is filled before the window opens, because the options and the opening cost are
  // taken from it. The cost keys join players, rounds and payment: "4-8-aa" is four players, eight
  // rounds, paid by "aa". Nothing is listed for three players.
  void SetUp() override {
    Store::Root()->Set("resource.privateRoomRounds.qemo", ParseJson(R"({
        "maxRounds": [8, 16],
        "costs": {"4-8-normal": {"cost": {"icon": "icon_card", "text": "x2"}},
                  "4-8-aa": {"cost": {"icon": "icon_card_aa", "text": "x1"}},
                  "4-16-normal": {"cost": {"icon": "icon_card", "text": "x4"}}}})"));
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(Open());
  }
  // Replaces the window pointer, so it also serves to reopen after a close. The frames give the
  // window time to be made before it is looked up.
  void Open() {
    Tap("Lobby Root/Rooms/CreateRoom");
    Frames(4);
    engine::GameObject* object = WindowObject("CreateRoomWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UICreateRoomWindow>();
    ASSERT_NE(window, nullptr);
  }
  void TapOption(const std::string& path) { Tap(kWindow + std::string("Options/") + path); }
  engine::Toggle* ToggleAt(const std::string& path) const {
    engine::GameObject* object = Object(kWindow + std::string("Options/") + path);
    return object ? object->GetComponent<engine::Toggle>() : nullptr;
  }
  bool On(const std::string& path) const {
    engine::Toggle* toggle = ToggleAt(path);
    // A missing toggle reads as off, so a false result alone does not tell an unticked option from
    // an absent one.
    return toggle && toggle->Value();
  }
  // "caption count" with the count's visibility, e.g. "消耗： x2 shown".
  std::string Cost() const {
    engine::Label* count = window->CostCount.Get();
    // Visibility is taken from the whole hierarchy, so a count under a hidden parent is "hidden"
    // too. The text is reported even then, which lets a test see that a hidden count kept its old
    // value.
    return Text(kWindow + std::string("Cost/Caption")) + " " + (count ? count->Text() : "(none)") + " " +
           (count && count->gameObject()->ActiveInHierarchy() ? "shown" : "hidden");
  }
  // Lists the create messages sent so far, so its size grows over a test and is never reset by an
  // answer.
  std::vector<std::string> Creates() { return SentOn(BoardRooms::CREATE_PRIVATE_ROOM_ROUTE); }

  UICreateRoomWindow* window = nullptr;
};

TEST_F(UICreateRoomWindowTest, TheRoundsComeFromTheServersListAndTheSurplusOptionHides) {
  EXPECT_EQ(Text(kWindow + std::string("Options/Rounds/R0/Caption")), "8局");
  EXPECT_EQ(Text(kWindow + std::string("Options/Rounds/R1/Caption")), "16局");
  engine::GameObject* surplus = Object(kWindow + std::string("Options/Rounds/R2"));
  // The list has two entries for three option slots. Whether the surplus slot is absent or merely
  // inactive makes no difference here.
  EXPECT_TRUE(surplus == nullptr || !surplus->ActiveInHierarchy());
  TapOption("Rounds/R1");
  // Sixteen rounds with four players and normal payment lead to "4-16-normal", hence x4.
  EXPECT_EQ(JsonUtil::Get<int32_t>(window->CollectionInfo(), "maxRound"), 16);
  EXPECT_EQ(Cost(), "消耗： x4 shown");
}

TEST_F(UICreateRoomWindowTest, RoundEntriesThatAreNoCountsAreNotOffered) {
  // The open window already has its options from the old list, so it is closed and opened again
  // around the change.
  Tap(kWindow + std::string("Close"));
  Frames(6);
  // Only 4 can be used: "eight" is a string, and 99999999999 is beyond the int32 limit of
  // 2147483647. The two refused entries give two warnings and leave slots R1 and R2 without an
  // option.
  Store::Root()->Set(ResourceKeys::PRIVATE_ROOM_MAX_ROUNDS_PATH, ParseJson(R"([4, "eight", 99999999999])"));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Text(kWindow + std::string("Options/Rounds/R0/Caption")), "4局");
  for (const char* option : {"Options/Rounds/R1", "Options/Rounds/R2"}) {
    engine::GameObject* object = Object(kWindow + std::string(option));
    EXPECT_TRUE(object == nullptr || !object->ActiveInHierarchy()) << option;
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is no round count"), 2u);
  EXPECT_EQ(JsonUtil::Get<int32_t>(window->CollectionInfo(), "maxRound"), 4);
}

// The cost of the current choice shows as the window opens, with the choice the groups
// restored, and again at each later enabling.
TEST_F(UICreateRoomWindowTest, TheCostOfTheChoiceShowsFromTheOpening) {
  // Nothing has been tapped yet, so this is the opening choice: four players, eight rounds, normal
  // payment.
  EXPECT_EQ(Cost(), "消耗： x2 shown");
  TapOption("Rounds/R1");
  // The attempt is made before closing, and the new window then opens with sixteen rounds and
  // their cost.
  Tap(kWindow + std::string("Create"));
  Tap(kWindow + std::string("Close"));
  Frames(6);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Cost(), "消耗： x4 shown");

  engine::GameObject* object = window->gameObject();
  // The cost is changed while the window is disabled, so x5 can only come from reading the store
  // again when it is enabled.
  object->SetActive(false);
  Store::Root()->Set("resource.privateRoomRounds.qemo.costs.4-16-normal.cost.text", "x5");
  object->SetActive(true);
  Frames(1);
  EXPECT_EQ(Cost(), "消耗： x5 shown");
}

TEST_F(UICreateRoomWindowTest, TwoQuickPressesSendTheChosenConfigurationOnce) {
  // Three players switched FengHu-SanBi off.
  TapOption("Players/P3");
  // Going back to four players does not switch the option on again, which is why the message below
  // has canFengHuSanBi false.
  TapOption("Players/P4");
  EXPECT_EQ(Cost(), "消耗： x2 shown");
  // This payment changes the caption to a cost per player and moves the lookup from "4-8-normal"
  // to "4-8-aa", with its own icon and count.
  TapOption("Payment/AA");
  EXPECT_EQ(Cost(), "每人消耗： x1 shown");
  EXPECT_EQ(window->CostIcon.Get()->SpriteName(), "icon_card_aa");
  Tap(kWindow + std::string("Create"));
  // No frame runs between the presses, so the attempt must be marked as under way within the first
  // press itself.
  Tap(kWindow + std::string("Create"));
  const std::vector<std::string> creates = Creates();
  ASSERT_EQ(creates.size(), 1u);
  // The message is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(creates[0],
            R"({"sceneId":"qemo","config":{"game":"qemo","maxRound":8,"maxPlayers":4,"bonusCount":0,)"
            R"("hasZi":true,"canFengHuSanBi":false,"ssy":false,"phjp":true,"paymentType":"aa"}})");
  EXPECT_TRUE(Shown(kWindow + std::string("Tip")));
  EXPECT_TRUE(window->Commiting());
  // The window's own store holds the configuration, not the root.
  EXPECT_TRUE(Store::Root()->GetObj("config").IsNull());
}

TEST_F(UICreateRoomWindowTest, ARefusedCreationShowsTheToastAndAllowsANewAttempt) {
  Tap(kWindow + std::string("Create"));
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::CREATE_PRIVATE_ROOM_ROUTE, R"({"code": 500})"));
  EXPECT_FALSE(Shown(kWindow + std::string("Tip")));
  EXPECT_FALSE(window->Commiting());
  // The toast area can hold several labels, so one match among them is enough.
  bool toast = false;
  for (engine::Label* label : Object("UI Root/ToastArea")->GetComponentsInChildren<engine::Label>()) {
    toast = toast || label->Text() == UICreateRoomWindow::FAILED_TEXT;
  }
  EXPECT_TRUE(toast);
  Tap(kWindow + std::string("Create"));
  // One message from before the refusal and one after it: the refusal has ended the first attempt.
  EXPECT_EQ(Creates().size(), 2u);
  // A success leaves the window to the server's commands.
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::CREATE_PRIVATE_ROOM_ROUTE, R"({"code": 200})"));
  EXPECT_TRUE(window->Commiting());
  EXPECT_TRUE(Shown(kWindow + std::string("Tip")));
}

TEST_F(UICreateRoomWindowTest, ALostConnectionHidesTheTipButTheAttemptGoesOn) {
  Tap(kWindow + std::string("Create"));
  // The change of state is applied as soon as it is stored, without a frame. Only the tip goes;
  // the attempt stays open, so the next press sends nothing and the count remains 1.
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connecting));
  EXPECT_FALSE(Shown(kWindow + std::string("Tip")));
  EXPECT_TRUE(window->Commiting());
  Tap(kWindow + std::string("Create"));
  EXPECT_EQ(Creates().size(), 1u);
}

TEST_F(UICreateRoomWindowTest, FengHuSanBiExistsOnlyInFourPlayerRooms) {
  ASSERT_TRUE(On("FengHu/FengHu"));
  // The option stays in view for three players, so being untouchable is read from its collider
  // rather than from its visibility.
  auto touchable = [this] {
    engine::GameObject* object = Object(kWindow + std::string("Options/FengHu/FengHu"));
    return object->GetComponent<engine::BoxCollider>()->Enabled();
  };
  TapOption("Players/P3");
  EXPECT_FALSE(On("FengHu/FengHu"));
  EXPECT_FALSE(touchable());
  // No cost listed for three players: the count of the opening choice hides.
  EXPECT_EQ(Cost(), "消耗： x2 hidden");
  // With the collider off the tap has no effect, and the toggle stays off.
  TapOption("FengHu/FengHu");
  EXPECT_FALSE(On("FengHu/FengHu"));
  TapOption("Players/P4");
  EXPECT_TRUE(touchable());
  // Four players make the option touchable again but do not restore its tick; the player has to
  // choose it anew.
  EXPECT_FALSE(On("FengHu/FengHu"));
  EXPECT_EQ(JsonUtil::Get<bool>(window->CollectionInfo(), "canFengHuSanBi"), false);
}

TEST_F(UICreateRoomWindowTest, ThirteenOrphansAndTheNoHonoursModeExcludeEachOther) {
  TapOption("NoHonours/NoHonours");
  EXPECT_TRUE(On("NoHonours/NoHonours"));
  // Each of the two options switches the other off when it is turned on, so both can never be on
  // after a tap.
  TapOption("Orphans/Orphans");
  EXPECT_TRUE(On("Orphans/Orphans"));
  EXPECT_FALSE(On("NoHonours/NoHonours"));
  JsonObjectPtr config = window->CollectionInfo();
  // hasZi is the reverse of the no-honours toggle. With thirteen orphans on, that toggle is off,
  // so hasZi and ssy are both true; after the next tap both are false.
  EXPECT_EQ(WriteJson(config->Get("hasZi")) + WriteJson(config->Get("ssy")), "truetrue");
  TapOption("NoHonours/NoHonours");
  EXPECT_FALSE(On("Orphans/Orphans"));
  config = window->CollectionInfo();
  EXPECT_EQ(WriteJson(config->Get("hasZi")) + WriteJson(config->Get("ssy")), "falsefalse");
}

TEST_F(UICreateRoomWindowTest, TheChoicesAreKeptForTheNextWindow) {
  TapOption("Rounds/R1");
  TapOption("Players/P3");
  Tap(kWindow + std::string("Create"));
  Tap(kWindow + std::string("Close"));
  Frames(6);
  ASSERT_EQ(WindowObject("CreateRoomWindow"), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(On("Rounds/R1"));
  EXPECT_TRUE(On("Players/P3"));
  // The earlier attempt was never answered, yet the new window starts without one: choices are
  // kept, attempts are not.
  EXPECT_FALSE(window->Commiting());
}

TEST_F(UICreateRoomWindowTest, TheOnlineTimeLimitsRefusalEndsTheAttemptAndItsBoxShows) {
  ShownBoxes boxes;
  // Recording starts before the press, so that the limit's box is caught when it appears.
  RecordShownBoxes(boxes);
  // The elapsed time and the switch are both in place before Load. The assertion on Overdosed
  // makes sure that the refusal below comes from the limit.
  Cache::SetFloat(OverdosePreventor::ELAPSED_TIME_KEY, 20000);
  Store::Root()->Set("resource.enables.fcm", true);
  OverdosePreventor::Instance()->Load();
  ASSERT_TRUE(OverdosePreventor::Instance()->Overdosed());
  Tap(kWindow + std::string("Create"));
  Frames(4);
  // The refusal happens on the client: no create message goes out, so no answer could end the
  // attempt, and the window has to end it itself.
  EXPECT_TRUE(Creates().empty());
  EXPECT_FALSE(window->Commiting());
  EXPECT_FALSE(Shown(kWindow + std::string("Tip")));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->Message, OverdosePreventor::TIME_OVER_TEXT);
  // Once the limit allows it, the next press creates.
  Store::Root()->Set("resource.enables.fcm", false);
  // Only the switch was turned off; the elapsed time is unchanged. The same window accepts the
  // press without being reopened.
  Tap(kWindow + std::string("Create"));
  EXPECT_EQ(Creates().size(), 1u);
}

TEST_F(UICreateRoomWindowTest, WithoutAPaymentGroupTheCostPathEndsInADash) {
  // An empty payment type still leaves the second dash, so the key is "4-8-". A combination that
  // is not listed, such as "2-8-aa", gives null.
  Store::Root()->Set("resource.privateRoomRounds.qemo.costs.4-8-", ParseJson(R"({"cost": {"icon": "i", "text": "x9"}})"));
  EXPECT_EQ(JsonUtil::Get<std::string>(UICreateRoomWindow::GetCost(4, 8, ""), "text"), "x9");
  EXPECT_EQ(UICreateRoomWindow::GetCost(2, 8, "aa"), nullptr);
  // The payment group off gives "normal".
  EXPECT_EQ(JsonUtil::Get<std::string>(window->CollectionInfo(), "paymentType"), "normal");
}

}  // namespace
}  // namespace qemo::test
