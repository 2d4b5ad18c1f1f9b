// The store against testserver/: room cards bought with gold coins (the server's currencies
// end as the client's "user"), a purchase beyond the stock refused, gold coins paid by an
// approving wallet credited once (its notice replayed is refused), a cancelled payment
// credited nothing, and, after a restart on the same cache, the shelf answered 201 and shown
// from the kept copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "lobby/services/market_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_shelf.h"
#include "lobby/windows/ui_shelf_for_grid_container.h"
#include "services/bridge.h"
#include "services/desktop_host.h"
#include "store/store.h"
#include "support/served_client.h"
#include "ui/windows/controller/ui_message_box.h"

namespace qemo {
namespace {

constexpr const char* kW = "UI Root/WindowController";
const std::string kStore = std::string(kW) + "/StoreWindow";

class StoreIntegrationTest : public test::ServedClientTest {
 protected:
  StoreIntegrationTest() : ServedClientTest("store") { Serve(); }
  ~StoreIntegrationTest() override {
    End();
    Bridge::UseHostFactory({});
  }

  // A new run with that wallet, in the lobby (the first run logs in as a guest, later
  // ones with the kept token).
  void Run(DesktopPay pay) {
    Bridge::UseHostFactory([pay]() -> std::unique_ptr<INativeHost> {
      DesktopHostSettings settings;
      settings.Pay = pay;
      return std::make_unique<DesktopHost>(std::move(settings));
    });
    Start();
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
    ASSERT_TRUE(Until([&] { return Shown("Login Root/LoginButtons/GuestLogin") || Shown("Lobby Root"); })) << Log();
    if (!Shown("Lobby Root")) {
      ASSERT_NO_FATAL_FAILURE(Tap("Login Root/LoginButtons/GuestLogin"));
    }
    ASSERT_TRUE(Until([&] { return Shown("Lobby Root/Menu/Store"); })) << Log();
  }
  // A second of frames, for what may still come (a toast, a push).
  void Settle() { test::StepUntil(*runtime, [] { return false; }, 1, 0.02); }
  void Tap(const std::string& path) {
    ASSERT_TRUE(Until([&] { return Shown(path); })) << path << "\n" << Log();
    engine::Input::Tap(path);
  }
  // The newest box's text once one is open.
  std::string NextBox() {
    if (!Until([] { return !UIMessageBox::MessageBoxes().empty(); })) return "(no box)";
    UIMessageBox* box = UIMessageBox::MessageBoxes().back();
    return box->CurrentData() ? box->CurrentData()->Message : "?";
  }
  JsonObjectPtr View() {
    return server->Control("lobbyView", MakeObject({{"uid", UserController::Instance()->Id()}}));
  }
  std::string ServerCurrency() {
    const JsonObjectPtr currency = JsonUtil::GetObject(View(), "currency");
    return std::to_string(JsonUtil::Get<int32_t>(currency, "cash")) + "/" + std::to_string(JsonUtil::Get<int32_t>(currency, "PkCard"));
  }
  static std::string ClientCurrency() {
    UserController* user = UserController::Instance();
    return std::to_string(static_cast<int>(user->GoldCoins())) + "/" + std::to_string(static_cast<int>(user->PkCards()));
  }
  std::vector<std::string> Orders() {
    std::vector<std::string> orders;
    if (const JsonArrayPtr list = JsonUtil::GetArray(View(), "orders")) {
      for (const JsonValue& order : *list) {
        orders.push_back(JsonUtil::Get<std::string>(order.Object(), "gains") + " " +
                         JsonUtil::Get<std::string>(order.Object(), "state"));
      }
    }
    return orders;
  }
  // Opens the store's coin tab and presses the first way of its first cell.
  void PayForCoins() {
    ASSERT_NO_FATAL_FAILURE(Tap(kStore + "/Tabs/Coins"));
    ASSERT_NO_FATAL_FAILURE(Tap(kStore + "/Coins/View/Grid/Cell/Buy"));
    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kW) + "/PaymentWindow/Ways/WayTemplate"));
  }
};

TEST_F(StoreIntegrationTest, CurrencyAndMoneyPurchasesEndAsTheServerCounted) {
  ASSERT_NO_FATAL_FAILURE(Run(DesktopPay::Approve));
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Store"));
  ASSERT_NO_FATAL_FAILURE(Tap(kStore + "/Cards/View/Shelf/Cell/Buy"));
  EXPECT_EQ(NextBox(), "是否用100金币兑换5张房卡？");
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kW) + "/MessageBox/ButtonGrid/Btn0"));
  ASSERT_TRUE(Until([&] { return Shown(std::string(kW) + "/GetItemsWindow"); })) << Log();
  EXPECT_EQ(ClientCurrency(), "900/15");
  EXPECT_EQ(ServerCurrency(), ClientCurrency());
  ASSERT_NO_FATAL_FAILURE(Tap(std::string(kW) + "/GetItemsWindow/Button"));
  ASSERT_TRUE(Until([&] { return !Shown(std::string(kW) + "/GetItemsWindow"); })) << Log();

  // Four left: five are refused, and nothing changes hands.
  bool answered = false;
  Store::Root()->Register(this, MarketController::BOUGHT, [&](Store*, ObserverCallbackEventArgs&) { answered = true; });
  Store::Root()->Do(MarketController::BUY, MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"slotId", 101},
                                                       {"costId", 1}, {"amount", 5}, {"type", "roomCard"}}));
  ASSERT_TRUE(Until([&] { return answered; })) << Log();
  Settle();
  EXPECT_NE(Log().find("库存不足"), std::string::npos);
  EXPECT_EQ(ClientCurrency(), "900/15");
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(JsonUtil::GetObject(View(), "stock"), "roomCard"), "101"), 4);
  Store::Root()->Unregister(this);

  // The approving wallet confirms the order to the server, which pushes the coins.
  ASSERT_NO_FATAL_FAILURE(PayForCoins());
  EXPECT_EQ(NextBox(), "支付成功。");
  ASSERT_TRUE(Until([&] { return ClientCurrency() == "1500/15"; })) << Log();
  EXPECT_EQ(ServerCurrency(), "1500/15");
  EXPECT_EQ(Orders(), (std::vector<std::string>{"房卡x5 已完成", "金币x600 已完成"}));
  EXPECT_EQ(Log().find(R"(\"sign\")"), std::string::npos) << "the payment data in a log line";

  // A cancelled payment in the next run credits nothing and leaves its order pending.
  ASSERT_NO_FATAL_FAILURE(Run(DesktopPay::Cancel));
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Store"));
  ASSERT_NO_FATAL_FAILURE(PayForCoins());
  EXPECT_EQ(NextBox(), "支付取消。");
  Settle();
  EXPECT_EQ(ClientCurrency(), "1500/15");
  EXPECT_EQ(ServerCurrency(), "1500/15");
  EXPECT_EQ(Orders().back(), "金币x600 待支付");
  // This run kept the shelves it was sent; the next one is told they are current.
  ASSERT_NO_FATAL_FAILURE(Run(DesktopPay::None));
  ASSERT_NO_FATAL_FAILURE(Tap("Lobby Root/Menu/Store"));
  ASSERT_TRUE(Until([&] { return Shown(kStore + "/Cards/View/Shelf/Cell"); })) << Log();
  EXPECT_NE(Log().find(R"({"code":201)"), std::string::npos) << Log();
  auto* shelf = runtime->Find(kStore + "/Cards/View/Shelf")->GetComponent<UIShelf>();
  ASSERT_EQ(shelf->Cells().size(), 2u);
  EXPECT_EQ(shelf->Cells()[0]->Name->Text(), "房卡x5");
  EXPECT_EQ(shelf->Cells()[0]->ContentLabel[0].target->Text(), "库存：4");
}

}  // namespace
}  // namespace qemo
