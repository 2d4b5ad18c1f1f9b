// Scene "Login" as built in: its label and buttons follow the connection state, the
// server's login switches and the login events; its buttons reach the account service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/resource_keys.h"
#include "core/operation.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/dump_tree.h"
#include "engine/widgets/label.h"
#include "lobby/services/user_fixture.h"
#include "lobby/windows/ui_login_scene.h"
#include "net/session/network_controller.h"
#include "store/store_path.h"

namespace qemo {
namespace {

using engine::GameObject;

class UILoginSceneTest : public test::UserTest {
 protected:
  // The checks are EXPECT because the fatal ASSERT macros return from the function, which a
  // constructor does not allow. If the scene is missing, `scene` stays null; the label and button
  // helpers below cope with that, but tests that use `scene` directly do not.
  UILoginSceneTest() {
    EXPECT_TRUE(engine::SceneLoader::LoadScene("Login"));
    Frames(1);
    GameObject* root = runtime->Find("Login Root");
    scene = root ? root->GetComponent<UILoginScene>() : nullptr;
    EXPECT_NE(scene, nullptr);
  }
  // An empty path means the root itself; without this case the lookup would end in a slash.
  GameObject* Object(const char* path) const {
    return runtime->Find(*path ? std::string("Login Root/") + path : std::string("Login Root"));
  }
  // A path that finds nothing counts as not shown, so a false result does not prove that the
  // object exists. The button tests therefore also expect true for the same paths.
  bool Shown(const char* path) const {
    GameObject* object = Object(path);
    return object && object->ActiveInHierarchy();
  }
  // Found through the scene's field: the object may be inactive.
  std::string Label() const {
    engine::Label* label = scene ? scene->ConnectStateLabel.Get() : nullptr;
    return label ? label->Text() : "(no label)";
  }
  bool LabelShown() const {
    engine::Label* label = scene ? scene->ConnectStateLabel.Get() : nullptr;
    return label && label->gameObject()->ActiveInHierarchy();
  }
  // This tells whether the grid is shown, not whether it holds a visible button: with both logins
  // switched off it is still true.
  bool ButtonsShown() const {
    engine::Grid* grid = scene ? scene->LoginButtons.Get() : nullptr;
    return grid && grid->gameObject()->ActiveInHierarchy();
  }
  // "label shown|hidden 'text', buttons shown|hidden".
  std::string Screen() const {
    // The text is given even while the label is hidden, so the steps can check what a hidden label
    // keeps.
    return std::string("label ") + (LabelShown() ? "shown" : "hidden") + " '" + Label() + "', buttons " +
           (ButtonsShown() ? "shown" : "hidden");
  }
  UILoginScene* scene = nullptr;

  // The state goes in as a 32-bit number, straight into the store and without any connection, so a
  // test can set states in whatever order it likes.
  static void State(NetworkState state) {
    Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(state));
  }
  // The operation gets its state before it is handed over, so the scene hears of it once, with the
  // final state. A fresh operation is made for every call.
  static void Logined(OperationState state) {
    auto operation = std::make_shared<Operation>();
    operation->SetState(state);
    Store::Root()->Do(StorePath::USER_LOGINED, Context(operation));
  }
};

// The steps run on one scene and each starts from what the one before left behind, so their order
// is part of the test. Moving or removing a row changes the screens expected after it.
TEST_F(UILoginSceneTest, TheLabelAndButtonsFollowTheLastOfConnectionAndLogin) {
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* screen;
  };
  const char* initial = "label shown '', buttons shown";
  const Step steps[] = {
      {"closed changes nothing", [] { State(NetworkState::Closed); }, initial},
      {"connecting", [] { State(NetworkState::Connecting); }, "label shown '正在连接网络...', buttons hidden"},
      {"errored", [] { State(NetworkState::Errored); }, "label shown '网络错误...', buttons hidden"},
      {"connected", [] { State(NetworkState::Connected); }, "label hidden '网络错误...', buttons shown"},
      {"a failure while hidden only changes the text", [] { Logined(OperationState::Errored); },
       "label hidden 'login Errored', buttons shown"},
      {"login in progress", [] { Logined(OperationState::Processing); }, "label shown '登录中...', buttons hidden"},
      {"a connection during the login changes nothing",
       [] {
         // The state is already Connected from an earlier step, so it passes through Closed to
         // make Connected a change again. The running login outranks both. After the success step
         // the same pair does show the buttons, because the login no longer holds the screen.
         State(NetworkState::Closed);
         State(NetworkState::Connected);
       },
       "label shown '登录中...', buttons hidden"},
      {"cancelled", [] { Logined(OperationState::Canceled); }, "label shown 'login Canceled', buttons shown"},
      {"in progress again", [] { Logined(OperationState::Processing); }, "label shown '登录中...', buttons hidden"},
      {"success leaves the screen to the server's commands", [] { Logined(OperationState::Successful); },
       "label shown '登录中...', buttons hidden"},
      {"after success a new connection shows the buttons",
       [] {
         State(NetworkState::Closed);
         State(NetworkState::Connected);
       },
       "label hidden '登录中...', buttons shown"},
      {"pending is an end state here", [] { Logined(OperationState::Pending); },
       "label hidden 'login Pending', buttons shown"},
  };
  EXPECT_EQ(Screen(), initial);
  for (const Step& step : steps) {
    // The checks do not stop the loop, so the trace names the step. After a first failure the
    // later ones may merely follow from it.
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Screen(), step.screen);
  }
}

// The grid gives places to shown buttons alone: WeChat by itself sits at x 0 and moves to 280 once
// the guest button appears in front of it, although WeChat was switched on first. No frame runs
// between a switch and its checks, so the layout has to follow at once.
TEST_F(UILoginSceneTest, TheButtonsFollowTheServersSwitchesAndTheGridLaysOutTheShownOnes) {
  EXPECT_FALSE(Shown("LoginButtons/GuestLogin"));
  EXPECT_FALSE(Shown("LoginButtons/WechatLogin"));
  Store::Root()->Set(ResourceKeys::WECHAT_LOGIN_PATH, true);
  EXPECT_TRUE(Shown("LoginButtons/WechatLogin"));
  EXPECT_FLOAT_EQ(Object("LoginButtons/WechatLogin")->LocalPosition().x, 0);
  Store::Root()->Set(ResourceKeys::GUEST_LOGIN_PATH, true);
  EXPECT_TRUE(Shown("LoginButtons/GuestLogin"));
  EXPECT_FLOAT_EQ(Object("LoginButtons/GuestLogin")->LocalPosition().x, 0);
  EXPECT_FLOAT_EQ(Object("LoginButtons/WechatLogin")->LocalPosition().x, 280);
  EXPECT_TRUE(scene->GuestAllowed());
  // Anything but true hides; with both hidden the grid itself stays shown, empty.
  Store::Root()->Set(ResourceKeys::GUEST_LOGIN_PATH, 1);
  Store::Root()->Set(ResourceKeys::WECHAT_LOGIN_PATH, nullptr);
  EXPECT_FALSE(Shown("LoginButtons/GuestLogin"));
  EXPECT_FALSE(Shown("LoginButtons/WechatLogin"));
  EXPECT_TRUE(ButtonsShown());
}

TEST_F(UILoginSceneTest, TheGuestButtonLogsInAndTheLinkOpensTheAgreement) {
  Connect();
  Store::Root()->Set(ResourceKeys::GUEST_LOGIN_PATH, true);
  engine::Input::Tap("Login Root/LoginButtons/GuestLogin");
  Frames(1);
  // Sent gives the index of the login message in the newest client's list, and the token is read
  // from that message. No answer is given, so the screen afterwards stays at login in progress.
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "guest:" + DataUtil::GetDeviceId());
  EXPECT_EQ(Screen(), "label shown '登录中...', buttons hidden");
  engine::Input::Tap("Login Root/Agreement/Link");
  Frames(1);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(UILoginSceneTest, WhenDisabledItFollowsNothing) {
  GameObject* root = scene->gameObject();
  root->SetActive(false);
  // This change falls while the scene is inactive. It can reach the label only through the fresh
  // read when the root is enabled again.
  State(NetworkState::Connecting);
  root->SetActive(true);
  // Enabled again it reads the current state at once.
  EXPECT_EQ(Screen(), "label shown '正在连接网络...', buttons hidden");
  root->SetActive(false);
  State(NetworkState::Errored);
  // Under an inactive root the label and buttons both count as hidden, so the text is the one
  // thing left that can show whether the change was followed.
  EXPECT_EQ(Label(), "正在连接网络...");
}

}  // namespace
}  // namespace qemo
