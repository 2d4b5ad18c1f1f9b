// The identity form and the share gift against testserver/: a guest submits identity data,
// the server's commands close the form and the lobby's identity button goes; a share the
// desktop host reports as done is counted by the server, whose pushed reward reaches the
// profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/navigation.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/label.h"
#include "lobby/services/user_controller.h"
#include "services/bridge.h"
#include "services/desktop_host.h"
#include "store/store.h"
#include "support/served_client.h"

namespace qemo {
namespace {

class CardIntegrationTest : public test::ServedClientTest {
 protected:
  CardIntegrationTest() : ServedClientTest("card_integration") {
    Bridge::UseHostFactory([] {
      DesktopHostSettings settings;
      settings.ShareCode = 0;
      return std::make_unique<DesktopHost>(std::move(settings));
    });
    Serve();
    Start();
  }
  ~CardIntegrationTest() override {
    End();
    Bridge::UseHostFactory({});
  }
  // The names the active reward cells show (the cells are made from the list's template).
  std::string RewardNames(const std::string& path) {
    std::string names;
    engine::GameObject* rewards = runtime->Find(path);
    for (engine::GameObject* cell : rewards ? rewards->Children() : std::vector<engine::GameObject*>{}) {
      engine::GameObject* name = cell->ActiveSelf() ? cell->FindChild("Name") : nullptr;
      engine::Label* label = name ? name->GetComponent<engine::Label>() : nullptr;
      if (label) names += (names.empty() ? "" : ",") + label->Text();
    }
    return names;
  }
  void Type(const std::string& path, const std::string& text) {
    engine::GameObject* object = runtime->Find(path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<engine::InputField>()->SetValue(text);
  }
};

TEST_F(CardIntegrationTest, IdentityThenACountedShare) {
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  const std::string guest = "Login Root/LoginButtons/GuestLogin";
  ASSERT_TRUE(Until([&] { return Tappable(guest); })) << Log();
  engine::Input::Tap(guest);
  ASSERT_TRUE(Until([&] { return Tappable("Lobby Root/Menu/IDCard"); })) << Log();
  UserController* user = UserController::Instance();
  EXPECT_FALSE(user->IdentitySubmitted());

  engine::Input::Tap("Lobby Root/Menu/IDCard");
  const std::string form = "UI Root/WindowController/SubmitIDWindow/";
  ASSERT_TRUE(Until([&] { return Tappable(form + "Submit"); })) << Log();
  Type(form + "Name", "张三");
  Type(form + "IDCardCode", "110101199001011234");
  engine::Input::Tap(form + "Submit");
  ASSERT_TRUE(Until([&] { return !Shown("Lobby Root/Menu/IDCard"); })) << Log();
  EXPECT_TRUE(user->IdentitySubmitted());
  EXPECT_EQ(user->Identity(), "110101199001011234");
  ASSERT_TRUE(Until([&] { return runtime->Find("UI Root/WindowController/SubmitIDWindow") == nullptr ||
                                 !Shown("UI Root/WindowController/SubmitIDWindow"); }))
      << "the server's window command closes the form";

  const double cards = user->PkCards();
  engine::Input::Tap("Lobby Root/Menu/Share");
  const std::string gift = "UI Root/WindowController/ShareGiftWindow/";
  ASSERT_TRUE(Until([&] { return Tappable(gift + "Share"); })) << Log();
  EXPECT_EQ(Text(gift + "Count"), "(0/1)");
  EXPECT_EQ(RewardNames(gift + "Container/Rewards"), "房卡");
  engine::Input::Tap(gift + "Share");
  ASSERT_TRUE(Until([&] { return Text(gift + "Count") == "(1/1)"; })) << Log();
  // The reward the server pushed: its own count of the player's room cards.
  ASSERT_TRUE(Until([&] { return user->PkCards() == cards + 1; })) << Log();
}

}  // namespace
}  // namespace qemo
