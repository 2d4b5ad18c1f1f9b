// The activities window from its built-in template in the lobby over a fake game server:
// the tabs by order, the first shown at once, the text and the action button by the entry,
// a list arriving while tabs are shown, pictures already in the window's memory group,
// and the lobby's activities badge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/resources/texture.h"
#include "lobby/services/activities_controller.h"
#include "lobby/services/badge_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_activities_window.h"
#include "services/cache.h"

namespace qemo::test {
namespace {

// Plays the activities window the way a player reaches it: Open enters the lobby, taps the menu
// button, picks up the window component and only then answers the list request. The tests read
// tabs, shown entry, text and picture through the shared window pointer, so Open has to succeed
// before they touch it. The sample list is uneven: orders 1, 5, 3, 5, one entry with two buttons,
// two with none, and two without content.
constexpr const char* kActivities = R"({"code": 200, "ver": 3, "activities": [
    {"title": "one", "order": 1, "background": "http://127.0.0.1:1/one.png", "content": "第一",
     "buttons": [{"text": "看广告", "click": "probe://"}]},
    {"title": "five", "order": 5, "background": "http://127.0.0.1:1/five.png", "content": "第五",
     "buttons": [{"text": "first", "click": "probe://"}, {"text": "详情", "click": "https://www.qemo.example/a"}]},
    {"title": "three", "order": 3, "background": ""},
    {"title": "also five", "order": 5}]})";

class UIActivitiesWindowTest : public LobbyTest {
 protected:
  UIActivitiesWindowTest() {
    ActivitiesController::Instance();
    CommandController::Instance()->ProcessBadge = [](const JsonObjectPtr& dic) {
      BadgeController::Instance()->ProcessCommand(dic);
    };
  }
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
  // without that they would go on with a null window. The answer comes last, so the list reaches a
  // window that is already open.
  void Open(const std::string& answer = kActivities) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    Tap("Lobby Root/Menu/Activities");
    Frames(4);
    engine::GameObject* object = WindowObject("ActivitiesWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UIActivitiesWindow>();
    ASSERT_NE(window, nullptr);
    Answer(ActivitiesController::ACTIVITIES_ROUTE, answer);
    Frames(1);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (UIActivityButton* tab : window->Tabs()) {
      // A star marks the tab whose toggle is on, so one comparison checks the order and the
      // selection together.
      titles.push_back(tab->Text->Text() + (tab->Toggle->Value() ? "*" : ""));
    }
    return titles;
  }
  std::string ShownTitle() const { return JsonUtil::Get<std::string>(window->Shown(), "title"); }
  bool TextShown() const { return window->ContentScrollView->gameObject()->ActiveSelf(); }
  bool ButtonShown() const { return window->Button->gameObject()->ActiveSelf(); }

  UIActivitiesWindow* window = nullptr;
};

TEST_F(UIActivitiesWindowTest, TabsGoByOrderHighestFirstAndTheFirstIsShownAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The orders 1, 5, 3, 5 become 5, 5, 3, 1.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"five*", "also five", "three", "one"})) << "equal orders keep theirs";
  EXPECT_EQ(ShownTitle(), "five");
  EXPECT_TRUE(TextShown());
  EXPECT_EQ(window->Content->Text(), "第五");
  // One action button: the last entry's text and command.
  ASSERT_TRUE(ButtonShown());
  EXPECT_EQ(window->Button->Content()->Text(), "详情");
  EXPECT_EQ(window->Button->Sprite()->SpriteName(), "Common_Button_O");
  engine::Input::Tap(window->Button->gameObject());
  Frames(1);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.qemo.example/a"}));
  EXPECT_EQ(probes, 0);
  EXPECT_TRUE(WindowObject("ActivitiesWindow")) << "a press does not close the window";

  // The index follows the sorted tabs, not the JSON: 2 is "three", which has an empty background
  // and neither content nor buttons.
  engine::Input::Tap(window->Tabs()[2]->gameObject());
  Frames(1);
  EXPECT_EQ(ShownTitle(), "three");
  EXPECT_FALSE(TextShown()) << "no content, no text";
  EXPECT_FALSE(ButtonShown()) << "no buttons, no button";
  EXPECT_EQ(Titles(), (std::vector<std::string>{"five", "also five", "three*", "one"}));

  engine::Input::Tap(window->Tabs()[3]->gameObject());
  Frames(1);
  engine::Input::Tap(window->Button->gameObject());
  Frames(1);
  EXPECT_EQ(probes, 1);
}

TEST_F(UIActivitiesWindowTest, AListArrivingWhileTabsAreShownTakesTheirPlace) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Asks for the list again while four tabs are up; the reply has two entries, and the one of
  // order 2 comes first and is shown.
  Store::Root()->Do(ActivitiesController::GET_ACTIVITIES, MakeObject({{"identity", 99}}));
  Answer(ActivitiesController::ACTIVITIES_ROUTE, R"({"code": 200, "activities": [{"title": "new", "order": 0},
      {"title": "newer", "order": 2}]})");
  Frames(1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"newer*", "new"}));
  EXPECT_EQ(ShownTitle(), "newer");
  size_t live = 0;
  for (engine::GameObject* child : window->ButtonContainer->gameObject()->Children()) {
    // Destroyed tabs may still be listed as children, so they are skipped; otherwise the four old
    // ones could be counted with the two new.
    if (!child->IsDestroyed()) ++live;
  }
  EXPECT_EQ(live, 2u);
}

TEST_F(UIActivitiesWindowTest, APictureInTheWindowsGroupShowsAtOnceAndTheGroupGoesWithTheWindow) {
  auto picture = std::make_shared<engine::Texture>(4, 2, engine::TextureFormat::RGBA32, "five");
  // The key is the exact background address of "five", the first tab shown. The picture has to be
  // stored before Open, so that the window finds it as soon as that tab is selected.
  Cache::SetMemoryResult(UIActivitiesWindow::TEXTURE_GROUP, "http://127.0.0.1:1/five.png", engine::TexturePtr(picture));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(window->Image->MainTexture(), picture);
  engine::Input::Tap(window->Tabs()[2]->gameObject());
  Frames(1);
  EXPECT_EQ(window->Image->MainTexture(), nullptr) << "an activity without a picture clears it";
  // Hiding takes some frames to complete. The test still holds its own pointer to the picture, so
  // what is checked is the group's entry, not the life of the texture.
  window->gameObject()->GetComponent<UIWindow>()->HideWindow();
  Frames(6);
  EXPECT_FALSE(Cache::ContainsMemoryResult(UIActivitiesWindow::TEXTURE_GROUP, "http://127.0.0.1:1/five.png"));
}

TEST_F(UIActivitiesWindowTest, TheActivitiesButtonShowsTheBadgeUntilTapped) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  EXPECT_FALSE(Shown("Lobby Root/Menu/Activities/RedDot"));
  // The dot appears without a frame in between, and the tap that opens the window clears it.
  CommandController::Instance()->ProcessCommand(std::string_view("badge://key=activity/value=1"));
  EXPECT_TRUE(Shown("Lobby Root/Menu/Activities/RedDot"));
  Tap("Lobby Root/Menu/Activities");
  Frames(4);
  EXPECT_FALSE(Shown("Lobby Root/Menu/Activities/RedDot"));
  EXPECT_NE(WindowObject("ActivitiesWindow"), nullptr);
}

}  // namespace
}  // namespace qemo::test
