// The player's card from its built-in template: what each label shows for players with and
// without identity data, phone and whole currencies, the experience bar, and the two
// confirmation boxes of its buttons.
#include <gtest/gtest.h>

#include <string>

#include "content/navigation.h"
#include "engine/widgets/progress_bar.h"
#include "lobby/windows/lobby_fixture.h"

namespace qemo::test {
namespace {

class UIUserInfoWindowTest : public LobbyTest {
 protected:
  static constexpr const char* CARD = "UI Root/WindowController/UserInfoWindow/";
  std::string Value(const std::string& row) const { return Text(std::string(CARD) + "Info/" + row + "/Value"); }
  float Bar() const {
    engine::GameObject* bar = Object(std::string(CARD) + "Experience");
    return bar ? bar->GetComponent<engine::ProgressBar>()->Value() : -1.0f;
  }
};

TEST_F(UIUserInfoWindowTest, TheCardShowsTheProfileAsItWasWhenOpened) {
  struct Case {
    const char* name;
    const char* player;
    const char* idCard;
    const char* phone;
    const char* lucks;
    const char* coins;
    float bar;
  };
  const Case cases[] = {
      {"nothing submitted", R"({"uid": 7, "level": {"level": 2, "exp": 30, "nextExp": 120}, "currency": {"cash": 1200, "luck": 2.5}})",
       "未认证", "未认证", "2.5", "1200", 0.25f},
      {"identity and phone", R"({"uid": 7, "identity": {"idCard": "110101199001011234", "phone": "13800001111"},
          "currency": {"cash": 0.1, "luck": 123456789012.75}})",
       "110101199001011234", "13800001111", "123456789012.75", "0.1", 0.0f},
      // Submitted identity without a phone; no next level leaves the bar empty.
      {"identity only", R"({"uid": 7, "identity": {"idCard": "X1"}, "level": {"level": 9, "exp": 5, "nextExp": 0},
          "currency": {"cash": 1e15, "luck": 1.0000000000000002}})",
       "X1", "未认证", "1", "1E+15", 0.0f},
      // A phone on record yet no identity: the card says so, it does not show an empty number.
      {"phone only", R"({"uid": 7, "identity": {"idCard": "", "phone": "139"}})", "未认证", "139", "0", "0", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    ASSERT_NO_FATAL_FAILURE(EnterLobby("qemo", c.player));
    Tap("Lobby Root/Player/Portrait");
    Frames(4);
    ASSERT_TRUE(Shown(std::string(CARD) + "Info")) << "the portrait opens the card";
    EXPECT_EQ(Value("ID"), "7");
    EXPECT_EQ(Value("IDCard"), c.idCard);
    EXPECT_EQ(Value("Phone"), c.phone);
    EXPECT_EQ(Value("Lucks"), c.lucks);
    EXPECT_EQ(Value("Coins"), c.coins);
    EXPECT_FLOAT_EQ(Bar(), c.bar);
    EXPECT_EQ(Text(std::string(CARD) + "Stats/Count"), "");
  }
  // A snapshot: a later change of the profile leaves the open card as it was.
  User()->SetGoldCoins(5);
  Frames(2);
  EXPECT_EQ(Value("Coins"), "0");
}

TEST_F(UIUserInfoWindowTest, SwitchingAccountAndQuittingAskFirst) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  ASSERT_NE(OpenWindow("UserInfoWindow"), nullptr);
  const std::string buttons = std::string(CARD) + "Buttons/";

  Tap(buttons + "Quit");
  Frames(4);
  EXPECT_EQ(Boxes(), "退出当前游戏？");
  TapBoxButton("取消");
  EXPECT_EQ(Boxes(), "");
  EXPECT_FALSE(runtime->IsQuitting());
  Tap(buttons + "Quit");
  Frames(4);
  TapBoxButton("确定");
  EXPECT_NE(HostCalls("forceQuit"), "");

  Tap(buttons + "SwitchAccount");
  Frames(4);
  EXPECT_EQ(Boxes(), "退出当前账号？");
  TapBoxButton("取消");
  EXPECT_TRUE(User()->Logined());
  Tap(buttons + "SwitchAccount");
  Frames(4);
  TapBoxButton("确定");
  EXPECT_FALSE(User()->Logined());
  EXPECT_EQ(SceneAfterLoads(), "Login");
}

}  // namespace
}  // namespace qemo::test
