// The mailbox against testserver/ from scene "Main": the lobby's mail button lists the
// first page, a drag at the bottom brings the second, a tap reads the welcome mail, its
// claim credits the player as the server counted ("user.*" equals the server's
// currencies) and shows the rewards window, its deletion rebuilds the list, and the
// server's mailbox ends equal to "mails".
#include <gtest/gtest.h>

#include <string>

#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/label.h"
#include "lobby/services/mail_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_mails_window.h"
#include "store/store.h"
#include "support/served_client.h"

namespace qemo {
namespace {

constexpr const char* kMails = "UI Root/WindowController/MailsWindow";
constexpr const char* kRead = "UI Root/WindowController/ReadMailWindow";

class MailIntegrationTest : public test::ServedClientTest {
 protected:
  MailIntegrationTest() : ServedClientTest("mail") { Serve(); }
  ~MailIntegrationTest() override { End(); }

  void Tap(const std::string& path) {
    ASSERT_TRUE(Until([&] { return Shown(path) && engine::Input::TakesTaps(runtime->Find(path)); })) << path << "\n"
                                                                                                    << Log();
    engine::Input::Tap(path);
  }
  UIMailsWindow* Window() {
    engine::GameObject* object = runtime->Find(kMails);
    return object ? object->GetComponent<UIMailsWindow>() : nullptr;
  }
  size_t Stored() {
    const JsonArrayPtr mails = Store::Root()->GetArray(MailController::MAILS_PATH);
    return mails ? mails->size() : 0;
  }
  JsonObjectPtr View() { return server->Control("lobbyView", MakeObject({{"uid", UserController::Instance()->Id()}})); }
  // Each mail's id, read mark and claim state, in order.
  static std::string Summary(const JsonArrayPtr& mails) {
    std::string text;
    for (const JsonValue& entry : mails ? *mails : JsonArray{}) {
      const JsonObjectPtr mail = entry.Object();
      text += JsonUtil::Get<std::string>(mail, "_id") + ":" + std::to_string(JsonUtil::Get<int32_t>(mail, "state")) +
              std::to_string(JsonUtil::Get<int32_t>(mail, "attachmentsState")) + " ";
    }
    return text;
  }
  std::string Caption() {
    engine::GameObject* object = runtime->Find(std::string(kRead) + "/Action/Text");
    return object ? object->GetComponent<engine::Label>()->Text() : "";
  }
};

TEST_F(MailIntegrationTest, ListPageReadClaimAndDeleteEndAsTheServerKeepsThem) {
  Start();
  ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
  ASSERT_NO_FATAL_FAILURE(Tap("Login Root/LoginButtons/GuestLogin"));
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Mail"));
  ASSERT_TRUE(Until([&] { return Window() && Window()->MailRows().size() == 6; })) << Log();
  EXPECT_EQ(Stored(), 6u);

  ASSERT_TRUE(Until([&] { return Shown(std::string(kMails) + "/Mails/View"); }));
  engine::Input::Drag(std::string(kMails) + "/Mails/View", {0, 400});
  ASSERT_TRUE(Until([&] { return Stored() == 7 && Window()->Datas()->size() == 7; })) << Log();

  UserController* user = UserController::Instance();
  const double cards = user->PkCards();
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kMails) + "/Mails/View/Rows/MailTemplate"));
  ASSERT_TRUE(Until([&] { return Caption() == "领取"; })) << Log();
  const JsonArrayPtr stored = Store::Root()->GetArray(MailController::MAILS_PATH);
  const std::string welcome = JsonUtil::Get<std::string>((*stored)[0].Object(), "_id");
  ASSERT_TRUE(Until([&] { return JsonUtil::Get<int32_t>((*stored)[0].Object(), "state") == 1; })) << Log();

  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRead) + "/Action"));
  ASSERT_TRUE(Until([&] { return Caption() == "删除"; })) << Log();
  ASSERT_TRUE(Until([&] { return user->PkCards() > cards; })) << Log();
  const JsonObjectPtr currency = JsonUtil::GetObject(View(), "currency");
  EXPECT_EQ(user->PkCards(), JsonUtil::Get<double>(currency, "PkCard"));
  EXPECT_EQ(user->GoldCoins(), JsonUtil::Get<double>(currency, "cash"));
  EXPECT_EQ(user->Lucks(), JsonUtil::Get<double>(currency, "luck"));
  // The claim's answer shows what it granted; its button closes the rewards window.
  const std::string rewards = "UI Root/WindowController/GetItemsWindow";
  ASSERT_NO_FATAL_FAILURE(Tap(rewards + "/Button"));
  ASSERT_TRUE(Until([&] { return !Shown(rewards); })) << Log();

  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRead) + "/Action"));
  ASSERT_TRUE(Until([&] { return Stored() == 6 && Window()->MailRows().size() == 6; })) << Log();
  EXPECT_EQ(Summary(Store::Root()->GetArray(MailController::MAILS_PATH)).find(welcome), std::string::npos);
  EXPECT_EQ(Summary(JsonUtil::GetArray(View(), "mails")), Summary(Store::Root()->GetArray(MailController::MAILS_PATH)));
}

}  // namespace
}  // namespace qemo
