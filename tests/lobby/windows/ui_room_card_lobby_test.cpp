// The built-in lobby scene after a guest login: the player and currency labels (also
// following the server's "currency" commands), the connection mask, the marquee, the
// windows it opens by the lobby's game, the gold-room quick start, the lobby switch, the
// share query, the switch-account / quit box and the lobby music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_rooms.h"
#include "content/resource_keys.h"
#include "engine/audio/audio_mixer.h"
#include "engine/widgets/label.h"
#include "lobby/services/activities_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "store/store_path.h"
#include "ui/windows/helpers/background_music.h"
#include "ui/windows/notices/ui_mask_controller.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"

namespace qemo::test {
namespace {

// Records the window requests and mask hidings of a test in one list, so their order can be
// checked as one text.
class UIRoomCardLobbyTest : public LobbyTest {
 protected:
  // The mixer and the marquee queue are static and outlive a test, so both are emptied here before
  // the lobby is entered. Otherwise the play counts and queued messages of an earlier test would
  // be counted.
  UIRoomCardLobbyTest() {
    engine::AudioMixer::Clear();
    UIScrollMessageController::ClearMessage();
    windowRequests = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& message, const UIWindowFinishedCallback&) {
          // A request without JSON data is noted as "(none)", which keeps it apart from one that
          // carries an empty object.
          const JsonValue* data = message->Data.Json();
          requested.push_back(message->Name + " " + (data ? WriteJson(*data) : "(none)"));
        });
    Store::Root()->Register(this, UIMaskController::HIDE_MASK,
                            [this](Store*, ObserverCallbackEventArgs&) { requested.push_back("HideMask"); });
  }
  ~UIRoomCardLobbyTest() override {
    // The handler captures this, so it has to be taken off the static controller before the
    // fixture is gone; a later window would call into a dead object.
    UIWindowController::RemoveOnCreateWindow(windowRequests);
    UIScrollMessageController::ClearMessage();
  }
  // The order is cards, coins, lucks, practice, the same as in the expected texts of the currency
  // cases.
  std::string Currencies() const {
    return Text("Lobby Root/Currencies/Cards/Count") + " " + Text("Lobby Root/Currencies/Coins/Count") + " " +
           Text("Lobby Root/Currencies/Lucks/Count") + " " + Text("Lobby Root/Currencies/Practice/Count");
  }
  // The window requests since the last call, joined by " | ".
  std::string Requested() {
    std::string text;
    for (const auto& r : requested) text += (text.empty() ? "" : " | ") + r;
    // Reading empties the list, so a bare Requested() call serves to drop whatever entering the
    // lobby caused.
    requested.clear();
    return text;
  }
  // An active label under "UI Root/ToastArea" showing that text.
  bool ToastShown(const std::string& text) const {
    engine::GameObject* area = Object("UI Root/ToastArea");
    // A missing toast area counts as no toast, not as a failure.
    if (!area) return false;
    for (engine::Label* label : area->GetComponentsInChildren<engine::Label>()) {
      if (label->Text() == text) return true;
    }
    return false;
  }

  int windowRequests = 0;
  std::vector<std::string> requested;
};

TEST_F(UIRoomCardLobbyTest, ThePlayerAndCurrenciesShowAndFollowCurrencyCommands) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  EXPECT_EQ(Text("Lobby Root/Player/Nickname"), "Ann");
  EXPECT_EQ(Text("Lobby Root/Player/Level"), "3");
  // A currency the profile lacks shows "0" at once.
  EXPECT_EQ(Currencies(), "5 1200 2.5 0");
  struct Case {
    const char* command;
    const char* currencies;  // cards coins lucks practice
  };
  // With delta=1 the values are added, with delta=0 they replace. The cases build on each other:
  // 1200 - 200 = 1000 coins and 5 + 1 = 6 cards, then luck set to 0 and practice to 12.5, then 6 +
  // 0.25 = 6.25 cards. The key "cash" is the coins, "PkCard" the cards.
  const Case cases[] = {
      {"currency://keys=cash&PkCard/cash=-200/PkCard=1/delta=1", "6 1000 2.5 0"},
      {"currency://keys=practiceScore&luck/practiceScore=12.5/luck=0/delta=0", "6 1000 0 12.5"},
      {"currency://keys=PkCard/PkCard=0.25/delta=1", "6.25 1000 0 12.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CommandController::Instance()->ProcessCommand(std::string_view(c.command));
    EXPECT_EQ(Currencies(), c.currencies);
  }
  // A currency removed from the profile reads "0" again.
  Store::Root()->Set(UserController::GOLD_COINS_PATH, nullptr);
  EXPECT_EQ(Currencies(), "6.25 0 0 12.5");
  // A scene without a room-card label simply shows none.
  lobby->CardNum = nullptr;
  CommandController::Instance()->ProcessCommand(std::string_view("currency://keys=PkCard/PkCard=9/delta=0"));
  EXPECT_EQ(Text("Lobby Root/Currencies/Cards/Count"), "6.25");
  // Large amounts are written out in digits, not as "1e+06".
  EXPECT_EQ(UIRoomCardLobby::NumberText(1e6), "1000000");
}

TEST_F(UIRoomCardLobbyTest, TheLobbyMusicPlaysOnceForTheScenesGame) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  EXPECT_EQ(engine::AudioMixer::CurrentMusic(), "SFX_lobby_BGM");
  EXPECT_EQ(engine::AudioMixer::Count("SFX_lobby_BGM"), 1);
  // The same clip again keeps playing.
  BackgroundMusic::SetBGM();
  // The count is still 1, so asking for the clip that is already playing didn't restart it.
  EXPECT_EQ(engine::AudioMixer::Count("SFX_lobby_BGM"), 1);
  // These two games share a track; the id "other" falls back to the lobby's own.
  for (const char* id : {"sy", "dhsy"}) EXPECT_EQ(BackgroundMusic::BGMOf(id), "plazaMusic");
  EXPECT_EQ(BackgroundMusic::BGMOf("other"), "SFX_lobby_BGM");
}

TEST_F(UIRoomCardLobbyTest, TheMaskFollowsConnectingAndTheMarqueeQueuesBroadcasts) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  EXPECT_FALSE(Shown("Lobby Root/NetworkMask"));
  struct Step {
    NetworkState state;
    bool mask;
  };
  // Connecting comes before each of the other states, so each of them is seen to take away a mask
  // that was really up.
  for (const Step& s : {Step{NetworkState::Connecting, true}, Step{NetworkState::Connected, false},
                        Step{NetworkState::Connecting, true}, Step{NetworkState::Errored, false},
                        Step{NetworkState::Connecting, true}, Step{NetworkState::Closed, false}}) {
    Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(s.state));
    EXPECT_EQ(Shown("Lobby Root/NetworkMask"), s.mask) << static_cast<int>(s.state);
  }
  // No value changes nothing.
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connecting));
  // The mask was put up by the line before, so it staying up shows that a removed state is ignored
  // and not taken for one that hides it.
  Store::Root()->Set(NetworkController::STATE_PATH, nullptr);
  EXPECT_TRUE(Shown("Lobby Root/NetworkMask"));

  // With the marquee put away the messages wait in the queue, where they can be read.
  Object("UI Root/Marquee")->SetActive(false);
  // The three messages cover the defaults: times 0 or missing becomes 1, and a missing speed
  // becomes 120. So "a" reads 1:50, "b" 3:120 and "c" 1:120.
  Store::Root()->Do(CommandController::BROADCASTED, ParseJson(R"({"text": "a", "type": "", "speed": 50, "times": 0})"));
  Store::Root()->Do(CommandController::BROADCASTED, ParseJson(R"({"text": "b", "times": 3})"));
  Store::Root()->Do(CommandController::BROADCASTED, ParseJson(R"({"text": "c"})"));
  Store::Root()->Do(CommandController::BROADCASTED);  // no context: nothing
  std::string queued;
  for (const auto& message : UIScrollMessageController::AllBroadcast()) {
    queued += message->Text + ":" + std::to_string(message->Times) + ":" + std::to_string(message->Speed()) + " ";
  }
  EXPECT_EQ(queued, "a:1:50 b:3:120 c:1:120 ");
}

TEST_F(UIRoomCardLobbyTest, WindowsOpenByTheLobbysGame) {
  struct Case {
    const char* sceneId;
    const char* records;
    const char* activities;
  };
  const Case cases[] = {
      {"qemo", "GameRecordsWindow", "ActivitiesWindow"},
      {"sy", "SyGameRecordsWindow", "SyActivitiesWindow"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneId);
    if (!first) NewRun();
    first = false;
    ASSERT_NO_FATAL_FAILURE(EnterLobby(c.sceneId));
    // Entering the lobby may request windows of its own; they are dropped so that the text below
    // starts with the first tap.
    Requested();
    Tap("Lobby Root/Menu/Records");
    Tap("Lobby Root/Menu/Mail");
    // The event's context is passed on as the window's data, where the Records button sends
    // {"type":"room"}.
    Store::Root()->Do(UIRoomCardLobby::SHOW_RECORDS, ParseJson(R"({"identity": 4, "code": "123456"})"));
    Store::Root()->Do(UIRoomCardLobby::SHOW_RECORDS);  // no context: nothing
    // The context 3 isn't handed on: the activities window is expected with no data.
    Store::Root()->Do(ActivitiesController::SHOW_ACTIVITIES, ParseJson("3"));
    EXPECT_EQ(Requested(), std::string(c.records) + R"( {"type":"room"} | MailsWindow (none) | )" + c.records +
                               R"( {"identity":4,"code":"123456"} | )" + c.activities + " (none)");
    // The identity form only while no identity was submitted.
    Tap("Lobby Root/Menu/IDCard");
    EXPECT_EQ(Requested(), "SubmitIDWindow (none)");
    Store::Root()->Set(StorePath::USER_IDENTITY_SUBMITTED, true);
    Frames(1);
    EXPECT_FALSE(Shown("Lobby Root/Menu/IDCard"));
    // The hidden button can't be tapped, so the handler is called directly to show that it checks
    // the submitted flag itself.
    lobby->OnClickIDCard();
    EXPECT_EQ(Requested(), "");
  }
}

TEST_F(UIRoomCardLobbyTest, QuickStartMatchesAGoldRoomOnlyInTheMahjongLobby) {
  // The "qemo" lobby sends the match request with its game and scene. The "sy" lobby sends nothing
  // and shows a toast instead.
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  Tap("Lobby Root/Rooms/QuickStart");
  EXPECT_EQ(SentOn(BoardRooms::MATCH_GOLD_ROOM_ROUTE),
            std::vector<std::string>{R"({"game":"qemo","sceneId":"qemo","scene":"Lobby"})"});
  NewRun();
  ASSERT_NO_FATAL_FAILURE(EnterLobby("sy"));
  Tap("Lobby Root/Rooms/QuickStart");
  EXPECT_TRUE(SentOn(BoardRooms::MATCH_GOLD_ROOM_ROUTE).empty());
  EXPECT_TRUE(ToastShown(UIRoomCardLobby::QUICK_START_TOAST));
}

TEST_F(UIRoomCardLobbyTest, TheSwitchButtonsIdentityDecidesWhetherTheMasksHide) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  Requested();
  // Before any switch an entered event without identity hides the masks.
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, MakeObject());
  EXPECT_EQ(Requested(), "HideMask");
  Tap("Lobby Root/Menu/GotoLobby");
  // The tap gives the lobby an identity other than 0. From then on it waits for the entered event
  // that carries this number.
  ASSERT_NE(lobby->Identity(), 0);
  const std::vector<std::string> entries = SentOn(UserController::ENTRY_ROUTE);
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries.back().find(R"("sceneId":"sy")"), std::string::npos) << entries.back();
  // Another identity, an object without one and no context at all: none of the three may hide the
  // masks while the switch is pending.
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, MakeObject({{"identity", lobby->Identity() + 1}}));
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, MakeObject());
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY);
  EXPECT_EQ(Requested(), "");
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, MakeObject({{"identity", lobby->Identity()}}));
  EXPECT_EQ(Requested(), "HideMask");
}

TEST_F(UIRoomCardLobbyTest, TheShareAnswerPicksTheGiftOrTheCodeWindowOfTheAskingLobby) {
  struct Case {
    const char* sceneId;
    const char* answer;
    const char* opened;
  };
  // The gift window needs both code 200 and the switch at 1, and gets the whole answer as its
  // data. A switch of 0, a missing one or code 500 leads to the code window without data. The "sy"
  // lobby opens its own pair under the Sy names.
  const Case cases[] = {
      {"qemo", R"({"code": 200, "shareSwicth": 1})", R"(ShareGiftWindow {"code":200,"shareSwicth":1})"},
      {"qemo", R"({"code": 200, "shareSwicth": 0})", "QRCodeWindow (none)"},
      {"qemo", R"({"code": 500})", "QRCodeWindow (none)"},
      {"sy", R"({"code": 200, "shareSwicth": 1})", R"(SyShareGiftWindow {"code":200,"shareSwicth":1})"},
      {"sy", R"({"code": 200})", "SyQRCodeWindow (none)"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sceneId) + " " + c.answer);
    if (!first) NewRun();
    first = false;
    ASSERT_NO_FATAL_FAILURE(EnterLobby(c.sceneId));
    Requested();
    Tap("Lobby Root/Menu/Share");
    ASSERT_NO_FATAL_FAILURE(Answer(UIRoomCardLobby::SHARE_INFO_ROUTE, c.answer));
    EXPECT_EQ(Requested(), c.opened);
  }
}

TEST_F(UIRoomCardLobbyTest, TheMenuBoxSwitchesAccountOrAsksBeforeQuitting) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // Clears the host calls made during login, so that the forceQuit checks see those of this test.
  host->Take();
  Tap("Lobby Root/Menu/Return");
  Frames(4);
  EXPECT_EQ(Boxes(), UIRoomCardLobby::RETURN_TEXT);
  ASSERT_NO_FATAL_FAILURE(TapBoxButton(UIRoomCardLobby::QUIT_GAME_TEXT));
  // The quit button doesn't quit yet: the box on show is now the confirmation, and cancelling it
  // leaves neither a box nor a forceQuit call.
  EXPECT_EQ(Boxes(), UIRoomCardLobby::QUIT_CONFIRM_TEXT);
  ASSERT_NO_FATAL_FAILURE(TapBoxButton("取消"));
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(HostCalls("forceQuit"), "");

  Tap("Lobby Root/Menu/Return");
  Frames(4);
  ASSERT_NO_FATAL_FAILURE(TapBoxButton(UIRoomCardLobby::QUIT_GAME_TEXT));
  ASSERT_NO_FATAL_FAILURE(TapBoxButton("确定"));
  EXPECT_EQ(HostCalls("forceQuit"), "forceQuit()");

  Tap("Lobby Root/Menu/Return");
  Frames(4);
  ASSERT_NO_FATAL_FAILURE(TapBoxButton(UIRoomCardLobby::SWITCH_ACCOUNT_TEXT));
  // Switching the account logs the player out and goes back to the Login scene, without a second
  // question.
  EXPECT_EQ(Logins(), "logouted");
  EXPECT_EQ(SceneAfterLoads(), "Login");
}

TEST_F(UIRoomCardLobbyTest, TheCustomerServiceButtonOpensTheServersPage) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // Set after the lobby was entered, so the address has to be read from the store at the tap.
  Store::Root()->Set(ResourceKeys::LIVE800_PATH, "https://help.example/chat");
  Tap("Lobby Root/Menu/CustomerService");
  EXPECT_EQ(opened, std::vector<std::string>{"https://help.example/chat"});
}

TEST_F(UIRoomCardLobbyTest, TheMoreToggleSwapsItsIcon) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  engine::Sprite* more = lobby->ButtonMore.Get();
  ASSERT_NE(more, nullptr);
  Tap("Lobby Root/Menu/More");
  // The first tap turns the toggle on and the second turns it off again, each with its own sprite.
  EXPECT_EQ(more->SpriteName(), UIRoomCardLobby::MORE_ON_SPRITE);
  Tap("Lobby Root/Menu/More");
  EXPECT_EQ(more->SpriteName(), UIRoomCardLobby::MORE_OFF_SPRITE);
}

}  // namespace
}  // namespace qemo::test
