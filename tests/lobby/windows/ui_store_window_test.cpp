// The store windows against a fake game server: the store window's balance and its one
// shelf request, both shelves of the built-in template with their market types, a recycled
// shelf's row limit, the cell's filling, a currency purchase with one way and none with
// two, the payment window's ways, busy buttons and hiding, and the store records' pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time_zone.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/label.h"
#include "lobby/services/market_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_commodity.h"
#include "lobby/windows/ui_payment_window.h"
#include "lobby/windows/ui_shelf.h"
#include "lobby/windows/ui_shelf_for_grid_container.h"
#include "lobby/windows/ui_store_records.h"
#include "lobby/windows/ui_store_window.h"
#include "net/session/network_controller.h"

namespace qemo::test {
namespace {

// Drives the store widgets with JSON shelves and compares the text they show and the requests they
// send with exact strings. Slot and Shelf build the JSON, OpenStore passes it through the window's
// real request and answer, and Build sets up a small scene of its own where a test needs known
// sizes or labels. Each test enters the lobby first, since the windows and built scenes hang under
// its UI root. Requests are checked before they are answered, and frames are run between an action
// and the check of its effect.
constexpr const char* kStore = "UI Root/WindowController/StoreWindow";
constexpr const char* kPayment = "UI Root/WindowController/PaymentWindow";

// A slot of `costs` (JSON text of the array), goods `name`, and more members when given.
std::string Slot(int id, const std::string& name, const std::string& costs, const std::string& more = "") {
  // `costs` and `more` are pasted in unquoted, so `costs` must be a valid JSON array and `more`
  // must bring its own leading comma. The name also makes the title and the icon: "a" gives title
  // "Ta" and icon "icon_a", which is why the purchase box below asks about "Ta".
  return R"({"id": )" + std::to_string(id) + R"(, "gain": {"item": {"name": ")" + name + R"(", "title": "T)" + name +
         R"(", "icon": "icon_)" + name + R"(", "style": "", "amount": 5, "texts": ["库存：3"]}}, "costs": )" + costs +
         more + "}";
}
// The cost itself has no id. The id of its way is what a purchase sends as costId, here 1.
constexpr const char* kCurrencyCost =
    R"([{"type": "currency", "item": {"unit": "100金币", "name": "n"}, "ways": [{"id": 1, "items": [{"icon": "coin"}]}]}])";
constexpr const char* kTwoWays = R"([{"type": "currency", "item": {"unit": "9金币", "name": "n"},
                                      "ways": [{"id": 1}, {"id": 2}]}])";
// Two costs, of which the payment window uses the first: price ¥6 and ways 11, 12 and 13. Way 99
// belongs to the second cost and must not turn up among the buttons. Way 13 has no items, to test
// a button without an icon.
constexpr const char* kPayCost = R"([{"type": "pay", "item": {"unit": "¥6", "name": "金币x600"},
     "ways": [{"id": 11, "items": [{"icon": "wechat"}]}, {"id": 12, "items": [{"icon": "alipay"}]}, {"id": 13}]},
    {"type": "pay", "item": {"unit": "¥9", "name": "other"}, "ways": [{"id": 99}]}])";

// Every container gets the same slots and an id counted from 1. More than one container is asked
// for just where the window has to refuse the shelf.
std::string Shelf(const std::string& type, const std::vector<std::string>& slots, int containers = 1) {
  std::string joined;
  for (const std::string& slot : slots) joined += (joined.empty() ? "" : ",") + slot;
  std::string list;
  for (int i = 0; i < containers; ++i) {
    // The literal is wrapped in std::string because the conditional gives a plain char pointer,
    // and two of those can't be added. For i = 1 the text starts with a comma and holds id 2.
    list += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i + 1) + R"(, "texts": ["a"], "slots": [)" + joined + "]}";
  }
  return R"({"type": ")" + type + R"(", "version": 3, "containers": [)" + list + "]}";
}

class UIStoreWindowTest : public LobbyTest {
 protected:
  // GoogleTest builds a new fixture for each test, so this call comes before the test body enters
  // the lobby and needs the market routes.
  UIStoreWindowTest() { MarketController::Instance(); }

  // The store window opened from the lobby, its first shelf answered.
  void OpenStore(const std::string& shelf) {
    // A fatal assertion leaves this helper but not the test that called it, so callers wrap
    // OpenStore in ASSERT_NO_FATAL_FAILURE as well. Without that a test would go on with no window
    // open.
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NE(OpenWindow("StoreWindow"), nullptr);
    ASSERT_EQ(SentOn(MarketController::GET_SHELF_ROUTE), std::vector<std::string>{R"({"type":"roomCard","ver":0})"});
    Answer(MarketController::GET_SHELF_ROUTE, R"({"code": 200, "shelf": )" + shelf + "}");
    Frames(1);
  }
  template <class T>
  T* At(const std::string& path) {
    // A path that finds no object gives null instead of a crash, so the caller can check the
    // result with one assertion.
    engine::GameObject* object = Object(path);
    return object ? object->GetComponent<T>() : nullptr;
  }
  // Built under the window controller's parent from template data.
  engine::GameObject* Build(const std::string& json) {
    // By the time this returns the new scene has had a frame; the records test relies on finding
    // its first request already sent.
    engine::GameObject* built = engine::SceneData::Instantiate(ParseJson(json), Object("UI Root"));
    Frames(1);
    return built;
  }
  // Per cell: "icon name amount cost type".
  template <class Cells>
  static std::vector<std::string> Describe(const Cells& cells) {
    std::vector<std::string> out;
    for (const auto& handle : cells) {
      const UICommodity* cell = handle.Get();
      // An empty part keeps its separators: a cell without a price reads "icon_e e x5  goldCoin",
      // with two spaces before the type.
      out.push_back(cell->Icon->SpriteName() + " " + cell->Name->Text() + " " + cell->Amount->Text() + " " +
                    cell->Cost->Text() + " " + cell->StoreType);
    }
    return out;
  }
};

TEST_F(UIStoreWindowTest, BothShelvesOfTheTemplateBuyWithTheirOwnMarketType) {
  ASSERT_NO_FATAL_FAILURE(OpenStore(Shelf("roomCard", {Slot(101, "a", kCurrencyCost), Slot(102, "b", kCurrencyCost)})));
  EXPECT_EQ(Text(std::string(kStore) + "/Cards/Balance/Count"), "1200");
  auto* shelf = At<UIShelf>(std::string(kStore) + "/Cards/View/Shelf");
  ASSERT_NE(shelf, nullptr);
  EXPECT_EQ(Describe(shelf->Cells()), (std::vector<std::string>{"icon_a a x5 100金币 roomCard", "icon_b b x5 100金币 roomCard"}));
  EXPECT_EQ(At<UIStoreWindow>(std::string(kStore) + "/Cards")->StoreType(), "roomCard");

  Tap(std::string(kStore) + "/Tabs/Coins");
  Frames(2);
  // The newest entry is the one to check, as the Cards shelf has asked for its own type before.
  EXPECT_EQ(SentOn(MarketController::GET_SHELF_ROUTE).back(), R"({"type":"goldCoin","ver":0})");
  Answer(MarketController::GET_SHELF_ROUTE,
         R"({"code": 200, "shelf": )" + Shelf("goldCoin", {Slot(201, "c", kPayCost), Slot(202, "d", kPayCost), Slot(203, "e", "[]")}) + "}");
  auto* grid = At<UIShelfForGridContainer>(std::string(kStore) + "/Coins/View/Grid");
  ASSERT_NE(grid, nullptr);
  // One cell per slot; a cell without cost keeps the template's price and still takes the shelf's type.
  EXPECT_EQ(Describe(grid->Cells()), (std::vector<std::string>{"icon_c c x5 ¥6 goldCoin", "icon_d d x5 ¥6 goldCoin",
                                                               "icon_e e x5  goldCoin"}));
  EXPECT_FALSE(Shown(std::string(kStore) + "/Cards"));
}

TEST_F(UIStoreWindowTest, OnlyItsOwnAnswerWithOneContainerFillsTheShelfAndTheBalanceIsReadOnce) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  ASSERT_NE(OpenWindow("StoreWindow"), nullptr);
  auto* window = At<UIStoreWindow>(std::string(kStore) + "/Cards");
  auto* shelf = At<UIShelf>(std::string(kStore) + "/Cards/View/Shelf");
  ASSERT_TRUE(window && shelf);
  // Changed after the window opened: the balance must still read 1200 at the end of the test.
  User()->SetGoldCoins(5);
  const std::string one = Shelf("roomCard", {Slot(1, "a", kCurrencyCost)});
  struct Case {
    int identity;  // 0: the window's own
    std::string shelf;
    size_t cells;
  };
  // The refused answers come first, while the shelf is empty, so that 0 cells proves each was
  // ignored. They are another window's identity, a null shelf, two containers and no containers at
  // all. The good shelf comes last, because its cell would spoil the zero checks.
  const Case cases[] = {
      {window->Identity() + 1, one, 0}, {0, "null", 0}, {0, Shelf("roomCard", {Slot(1, "a", kCurrencyCost)}, 2), 0},
      {0, R"({"type": "roomCard"})", 0}, {0, one, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shelf);
    // The action is raised directly instead of through a server answer, which lets the test choose
    // the identity it carries.
    Store::Root()->Do(MarketController::GOT_SHELF,
                      ParseJsonObject(R"({"identity": )" + std::to_string(c.identity ? c.identity : window->Identity()) +
                                      R"(, "shelf": )" + c.shelf + "}"));
    EXPECT_EQ(shelf->Cells().size(), c.cells);
  }
  EXPECT_EQ(Text(std::string(kStore) + "/Cards/Balance/Count"), "1200");
  EXPECT_EQ(SentOn(MarketController::GET_SHELF_ROUTE).size(), 1u) << "one request, before the first frame";
}

TEST_F(UIStoreWindowTest, AVerticalClipOf500WithItemsOf120MakesSixCellsForThirtySlots) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  engine::GameObject* built = Build(R"({"name": "Built", "children": [
      {"name": "View", "components": [{"class": "Engine.Panel", "fields": {"clipRegion": [0, 0, 300, 500]}},
                                      {"class": "Engine.ScrollView", "fields": {"movement": "Vertical"}}],
       "children": [{"name": "Shelf", "components": [
           {"class": "Qemo.UIScrollList", "fields": {"itemSize": 120, "cullContent": false}},
           {"class": "Qemo.UIShelf", "fields": {"Container": {"$ref": "View/Shelf:Qemo.UIScrollList"},
                                                "ScrollView": {"$ref": "View:Engine.ScrollView"},
                                                "CommodityTemplate": {"$ref": "Cell:Qemo.UICommodity"}}}]}]},
      {"name": "Cell", "active": false, "components": [{"class": "Qemo.UICommodity"}]}]})");
  ASSERT_NE(built, nullptr);
  auto* shelf = built->FindChild("View/Shelf")->GetComponent<UIShelf>();
  std::vector<std::string> slots;
  for (int i = 0; i < 30; ++i) slots.push_back(Slot(i, "s" + std::to_string(i), kCurrencyCost));
  const JsonObjectPtr shelfData = ParseJsonObject(Shelf("t", slots));
  // Fills the shelf without a window or server; it takes one container object, not the whole
  // shelf.
  shelf->InitShelf("t", JsonUtil::GetArray(shelfData, "containers")->at(0).Object());
  // 500 / 120 is a little over 4, so four whole items fit and the limit is two more. The records
  // test gets 6 the same way from 400 / 100.
  EXPECT_EQ(shelf->RowLimit(), 6);
  EXPECT_EQ(shelf->Cells().size(), 6u);
  // The list still counts all 30 slots although six cells exist, so scrolling can reach the rest
  // by reusing cells.
  EXPECT_EQ(shelf->Container->RealItemCount(), 30);
  EXPECT_EQ(shelf->Texts, std::vector<std::string>{"a"});
  EXPECT_EQ(shelf->ID, 1);
}

TEST_F(UIStoreWindowTest, ACellShowsTheIconCaptionTextsAndFirstPrice) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // The labels start with texts of their own ("old", "price", "z"), so a label that was left alone
  // can be told from one that was cleared.
  engine::GameObject* built = Build(R"({"name": "Cell", "components": [{"class": "Qemo.UICommodity", "fields": {
      "Icon": {"$ref": "Icon:Engine.Sprite"}, "Text": {"$ref": "Caption:Engine.Label"}, "Cost": {"$ref": "Cost:Engine.Label"},
      "ContentLabel": [{"target": {"$ref": "L0:Engine.Label"}}, {"target": {"$ref": "L1:Engine.Label"}},
                       {"target": {"$ref": "L2:Engine.Label"}}, {"target": {"$ref": "L3:Engine.Label"}}]}}],
      "children": [{"name": "Icon", "components": [{"class": "Engine.Sprite"}]},
                   {"name": "Caption", "components": [{"class": "Engine.Label", "fields": {"text": "old"}}]},
                   {"name": "Cost", "components": [{"class": "Engine.Label", "fields": {"text": "price"}}]},
                   {"name": "L0", "components": [{"class": "Engine.Label", "fields": {"text": "z"}}]},
                   {"name": "L1", "components": [{"class": "Engine.Label", "fields": {"text": "z"}}]},
                   {"name": "L2", "components": [{"class": "Engine.Label", "fields": {"text": "z"}}]},
                   {"name": "L3", "components": [{"class": "Engine.Label", "fields": {"text": "z"}}]}]})");
  ASSERT_NE(built, nullptr);
  auto* cell = built->GetComponent<UICommodity>();
  struct Case {
    const char* slot;
    const char* shown;  // "icon caption(shown or -) cost | labels"
  };
  // All cases fill the same cell in turn, so the order matters. "rp_icon@5元" splits into sprite
  // and caption; the next case keeps that caption and the ¥1, since it brings neither. Content
  // labels are cleared instead when texts are missing, and a fifth text has no label to go to.
  // Without the "rp" style the caption is hidden.
  const Case cases[] = {
      {R"({"id": 1, "gain": {"item": {"style": "rp", "icon": "rp_icon@5元", "texts": ["a", "b"]}},
           "costs": [{"item": {"unit": "¥1"}}]})", "rp_icon 5元 ¥1 | a b  "},
      // No "@": the whole text names the sprite and the caption stays as it was.
      {R"({"id": 2, "gain": {"item": {"style": "rp", "icon": "plain_rp"}}})", "plain_rp 5元 ¥1 |    "},
      {R"({"id": 3, "gain": {"item": {"icon": "coin", "texts": ["x", "y", "z", "w", "v"]}}, "costs": []})",
       "coin - ¥1 | x y z w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    cell->SetData(nullptr, ParseJsonObject(c.slot));
    std::string labels;
    // Each label adds a space before its text, so four empty labels show as four spaces.
    for (const auto& entry : cell->ContentLabel) labels += " " + entry.target->Text();
    const bool captionShown = cell->Text->gameObject()->ActiveSelf();
    EXPECT_EQ(cell->Icon->SpriteName() + " " + (captionShown ? cell->Text->Text() : "-") + " " + cell->Cost->Text() + " |" +
                  labels,
              c.shown);
  }
}

TEST_F(UIStoreWindowTest, ACurrencyCostWithOneWayAsksAndBuysOneAndTwoWaysDoNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenStore(Shelf("roomCard", {Slot(101, "a", kCurrencyCost), Slot(102, "b", kTwoWays)})));
  auto* shelf = At<UIShelf>(std::string(kStore) + "/Cards/View/Shelf");
  ASSERT_EQ(shelf->Cells().size(), 2u);
  UICommodity* two = shelf->Cells()[1].Get();
  // The slot with two ways goes first, while no box is open. It gets the same four frames as the
  // working purchase below, so an empty result isn't just a check made too early.
  two->OnClickBuy();
  Frames(4);
  EXPECT_EQ(Boxes(), "");
  UICommodity* one = shelf->Cells()[0].Get();
  one->OnClickBuy();
  Frames(4);
  EXPECT_EQ(Boxes(), "是否用100金币兑换Ta？");
  ASSERT_NO_FATAL_FAILURE(TapBoxButton("确定"));
  EXPECT_TRUE(one->Waiting->ActiveSelf());
  // The slot has no "amount", yet a currency purchase sends 1; the payment window sends 0 for such
  // a slot.
  EXPECT_EQ(SentOn(MarketController::BUY_ROUTE),
            std::vector<std::string>{R"({"slotId":101,"costId":1,"amount":1,"type":"roomCard"})"});
  Answer(MarketController::BUY_ROUTE, R"({"code": 403})");
  EXPECT_FALSE(one->Waiting->ActiveSelf()) << "any answer ends the waiting mark";
  // Leaving the connected state ends it as well.
  one->Waiting->SetActive(true);
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connecting));
  EXPECT_FALSE(one->Waiting->ActiveSelf());
}

TEST_F(UIStoreWindowTest, ThePaymentWindowShowsTheWaysBuysOnceAndHidesAtAnyAnswer) {
  ASSERT_NO_FATAL_FAILURE(OpenStore(Shelf("roomCard", {Slot(201, "c", kPayCost, R"(, "amount": 2)"), Slot(202, "d", kPayCost)})));
  auto* shelf = At<UIShelf>(std::string(kStore) + "/Cards/View/Shelf");
  shelf->Cells()[0]->OnClickBuy();
  Frames(4);
  auto* payment = At<UIPaymentWindow>(kPayment);
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->StoreType(), "roomCard");
  EXPECT_EQ(Text(std::string(kPayment) + "/Price"), "支付金额：¥6");
  EXPECT_EQ(Text(std::string(kPayment) + "/Cargo"), "金币x600");
  std::vector<std::string> sprites;
  for (const auto& button : payment->Buttons()) sprites.push_back(button->ButtonView->SpriteName() + "/" + std::to_string(button->ID()));
  // The ways keep their order. The alipay icon leaves the sprite name empty, while the way without
  // items gets btn_common.
  EXPECT_EQ(sprites, (std::vector<std::string>{"CardStore_WechatPay/11", "/12", "btn_common/13"}));
  UIPayButton* first = payment->Buttons()[0].Get();
  engine::Input::Tap(first->gameObject());
  Frames(1);
  // The second tap falls while the first purchase is unanswered, so the list below must still hold
  // a single request.
  engine::Input::Tap(first->gameObject());
  Frames(1);
  EXPECT_EQ(SentOn(MarketController::BUY_ROUTE),
            std::vector<std::string>{R"({"slotId":201,"costId":11,"amount":2,"type":"roomCard"})"});
  EXPECT_TRUE(first->Waiting->ActiveSelf());
  // Another window's purchase answer hides this one too.
  Store::Root()->Do(MarketController::BOUGHT, MakeObject({{"identity", 999}}));
  Frames(10);
  EXPECT_EQ(WindowObject("PaymentWindow"), nullptr);

  // A slot without "amount" buys 0.
  shelf->Cells()[1]->OnClickBuy();
  Frames(4);
  // The window is looked up again because the earlier one is gone; pointers taken from it, such as
  // `first`, must not be used from here on.
  engine::GameObject* again = WindowObject("PaymentWindow");
  payment = again ? again->GetComponent<UIPaymentWindow>() : nullptr;
  ASSERT_NE(payment, nullptr);
  payment->Buttons()[1]->OnClick();
  EXPECT_EQ(SentOn(MarketController::BUY_ROUTE).back(), R"({"slotId":202,"costId":12,"amount":0,"type":"roomCard"})");
}

TEST_F(UIStoreWindowTest, RecordsPageOnDragsAtTheEndAndShowTheirTimeInLocalTime) {
  // The offset is in minutes: 480 puts createTime 0 at 08:00 on 1970-01-01, whatever zone the
  // machine is in.
  TimeZone::SetLocal(TimeZone::Fixed(8 * 60));
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // Rows sits at y 150, half a row of 100 below 200, which is half the clip height, so the first
  // row lines up with the top of the view.
  engine::GameObject* built = Build(R"({"name": "Built", "children": [
      {"name": "View", "components": [{"class": "Engine.Panel", "fields": {"clipRegion": [0, 0, 300, 400]}},
                                      {"class": "Engine.ScrollView", "fields": {"movement": "Vertical"}}],
       "children": [{"name": "Rows", "position": [0, 150, 0], "components": [
           {"class": "Qemo.UIScrollList", "fields": {"itemSize": 100, "cullContent": false}},
           {"class": "Qemo.UIStoreRecords", "fields": {"Container": {"$ref": "View/Rows:Qemo.UIScrollList"},
                                                       "ScrollView": {"$ref": "View:Engine.ScrollView"},
                                                       "ItemTemplate": {"$ref": "Row:Qemo.UIExchangeRecord"},
                                                       "Key": "roomCard"}}]}]},
      {"name": "Row", "active": false, "components": [{"class": "Engine.Sprite", "fields": {"width": 300, "height": 100}},
          {"class": "Qemo.UIExchangeRecord", "fields": {"Title": {"$ref": "Row/T:Engine.Label"}, "Count": {"$ref": "Row/C:Engine.Label"},
                                                      "Time": {"$ref": "Row/D:Engine.Label"}, "State": {"$ref": "Row/S:Engine.Label"}}}],
       "children": [{"name": "T", "components": [{"class": "Engine.Label"}]}, {"name": "C", "components": [{"class": "Engine.Label"}]},
                    {"name": "D", "components": [{"class": "Engine.Label"}]}, {"name": "S", "components": [{"class": "Engine.Label"}]}]}]})");
  ASSERT_NE(built, nullptr);
  auto* records = built->FindChild("View/Rows")->GetComponent<UIStoreRecords>();
  // The first page is asked for without any drag and carries no lastId.
  ASSERT_EQ(SentOn(MarketController::GET_ORDER_HISTORIES_ROUTE), std::vector<std::string>{R"({"type":"roomCard"})"});
  // Ids run on from `from`: page(0, 3) holds o0 to o2 and page(3, 5) holds o3 to o7, so the pages
  // don't overlap.
  auto page = [](int from, int count) {
    std::string results;
    for (int i = from; i < from + count; ++i) {
      results += (i > from ? "," : "") + std::string(R"({"_id": "o)") + std::to_string(i) +
                 R"(", "gains": "房卡x5", "amount": 2, "state": "已完成", "createTime": 0})";
    }
    return R"({"code": 200, "results": [)" + results + "]}";
  };
  Answer(MarketController::GET_ORDER_HISTORIES_ROUTE, page(0, 3));
  EXPECT_EQ(records->RowLimit(), 6);
  ASSERT_EQ(records->Items().size(), 3u);
  const UIExchangeRecord* row = records->Items()[0].Get();
  EXPECT_EQ(row->Title->Text() + "|" + row->Count->Text() + "|" + row->State->Text() + "|" + row->Time->Text(),
            "房卡x5|x2|已完成|1970-01-01\n08:00:00");

  // Three rows fill the top of the view: its end is in view, so a drag asks for the next page.
  engine::Input::Drag(built->FindChild("View"), {0, 1});
  Frames(1);
  // lastId is the id of the last record received, o2 from the first page.
  EXPECT_EQ(SentOn(MarketController::GET_ORDER_HISTORIES_ROUTE).back(), R"({"type":"roomCard","lastId":"o2"})");
  Answer(MarketController::GET_ORDER_HISTORIES_ROUTE, page(3, 5));
  // The new page is added to the old one, 3 + 5 = 8 records, while the rows stop at the limit of
  // 6.
  EXPECT_EQ(records->Container->RealItemCount(), 8);
  EXPECT_EQ(records->Items().size(), 6u);

  // In the middle of the eight the end is out of view: nothing is asked.
  records->ScrollView->ResetPosition();
  // Eight rows of 100 take 800 against a clip of 400. The count is taken before the same drag as
  // above, so only the position of the end differs.
  const size_t asked = SentOn(MarketController::GET_ORDER_HISTORIES_ROUTE).size();
  engine::Input::Drag(built->FindChild("View"), {0, 1});
  Frames(1);
  EXPECT_EQ(SentOn(MarketController::GET_ORDER_HISTORIES_ROUTE).size(), asked);
  TimeZone::SetLocal(nullptr);
}

}  // namespace
}  // namespace qemo::test
