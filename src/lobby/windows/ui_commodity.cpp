/*
 * Fills a goods cell from its slot and starts a purchase from it. SetData keeps the slot's id,
 * costs and market type, and a tap on the buy button then follows the first cost: real payment
 * opens the payment window, currency asks for confirmation and sends the order to the market
 * service. While the cell is enabled it listens for purchase answers and for the connection state,
 * and either one can end the waiting display that the order started.
 */
#include "lobby/windows/ui_commodity.h"

#include <memory>
#include <utility>

#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/services/market_controller.h"
#include "lobby/windows/ui_payment_window.h"
#include "lobby/windows/ui_shelf.h"
#include "net/session/network_controller.h"
#include "services/message_box.h"
#include "store/store.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UICommodity

namespace qemo {

namespace {

// Cuts the text at each separator and keeps empty pieces: "a@b" gives "a" and "b", "a@" gives "a"
// and "". Even an empty text gives one piece, so a caller may read the first without checking.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

UICommodity::~UICommodity() = default;

void UICommodity::Bind(engine::ClassBinder<UICommodity>& c) {
  c.Field("Icon", &UICommodity::Icon)
      .Field("Amount", &UICommodity::Amount)
      .Field("ContentLabel", &UICommodity::ContentLabel)
      .Field("Text", &UICommodity::Text)
      .Field("Name", &UICommodity::Name)
      .Field("ButtonView", &UICommodity::ButtonView)
      .Field("Cost", &UICommodity::Cost)
      .Field("Waiting", &UICommodity::Waiting)
      .Field("MakePixelPerfect", &UICommodity::MakePixelPerfect)
      .Field("StoreType", &UICommodity::StoreType)
      .Method("OnClickBuy", &UICommodity::OnClickBuy);
}

void UICommodity::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Both subscriptions last only while the cell is enabled, and the single Unregister in OnDisable
  // ends them together.
  Store::Root()->Register(this, MarketController::BOUGHT,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnBuyResult(sender, e); }, 0);
  Store::Root()->Updated(this, NetworkController::STATE_PATH,
                         [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateUpdated(sender, e); }, 0);
}

void UICommodity::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UICommodity::SetData(ScrollListParent* shelf, JsonObjectPtr slot) {
  PATCHABLE_VOID(SetData, shelf, slot);
  // The base class gets the slot first; Data(), used later by both ways of buying, reads it from
  // there.
  ScrollListChild::SetData(shelf, slot);
  _slotId = JsonUtil::Get<int32_t>(slot, "id");
  _buyCount = 1;
  const JsonObjectPtr goods = JsonUtil::GetObject(JsonUtil::GetObject(slot, "gain"), "item");

  const std::string icon = JsonUtil::Get<std::string>(goods, "icon");
  engine::Sprite* sprite = Icon.Get();
  if (JsonUtil::Get<std::string>(goods, "style") == RP_STYLE) {
    // The icon of such goods carries its caption after an '@': "bag@5" shows the sprite "bag" with
    // the caption "5".
    const std::vector<std::string> parts = SplitAt(icon, '@');
    if (sprite) sprite->SetSpriteName(parts[0]);
    if (engine::Label* caption = Text.Get(); caption && parts.size() >= 2) {
      caption->gameObject()->SetActive(true);
      caption->SetText(parts[1]);
    }
  } else {
    if (sprite) sprite->SetSpriteName(icon);
    // A cell can be filled more than once, so a caption switched on by earlier goods has to be
    // hidden again.
    if (engine::Label* caption = Text.Get()) caption->gameObject()->SetActive(false);
  }
  // Done after the sprite name is set, so that it applies to the new image and not to the one
  // before.
  if (sprite && MakePixelPerfect) sprite->MakePixelPerfect();

  if (engine::Label* name = Name.Get()) name->SetText(JsonUtil::Get<std::string>(goods, "name"));
  if (engine::Label* amount = Amount.Get()) {
    amount->SetText("x" + std::to_string(JsonUtil::Get<int32_t>(goods, "amount")));
  }

  _costs.clear();
  if (const JsonArrayPtr costs = JsonUtil::GetArray(slot, "costs")) {
    for (const JsonValue& cost : *costs) {
      // Elements that are no objects are left out, so the first cost kept is the first usable one,
      // not necessarily the first in the array.
      if (JsonObjectPtr object = cost.Object()) _costs.push_back(std::move(object));
    }
  }
  if (!_costs.empty()) {
    if (engine::Label* price = Cost.Get()) {
      price->SetText(JsonUtil::Get<std::string>(JsonUtil::GetObject(_costs.front(), "item"), "unit"));
    }
    // The cast gives null for a null parent and for any list that is not a UIShelf; both leave the
    // market type empty.
    const UIShelf* recycled = dynamic_cast<const UIShelf*>(shelf);
    StoreType = recycled ? recycled->StoreType : "";
  }

  const JsonArrayPtr texts = JsonUtil::GetArray(goods, "texts");
  for (size_t i = 0; i < ContentLabel.size(); ++i) {
    engine::Label* label = ContentLabel[i].target.Get();
    if (!label) continue;
    // Labels beyond the last text are blanked, so nothing remains from an earlier slot: with three
    // labels and two texts the third becomes empty. Texts beyond the last label are not shown.
    label->SetText(texts && i < texts->size() ? JsonUtil::ReadAs<std::string>((*texts)[i]) : "");
  }
}

void UICommodity::OnClickBuy() {
  PATCHABLE_VOID(OnClickBuy);
  // A reward cell has no cost to buy with.
  if (_costs.empty()) return;
  // Only the first cost counts, the same one whose unit is shown as the price. A type other than
  // the two below does nothing.
  const JsonObjectPtr& cost = _costs.front();
  const std::string type = JsonUtil::Get<std::string>(cost, "type");
  if (type == PAY_COST) {
    BuyWithMoney();
  } else if (type == CURRENCY_COST) {
    BuyWithCurrency(cost);
  }
}

void UICommodity::BuyWithMoney() {
  PATCHABLE_VOID(BuyWithMoney);
  // Copied so that the callback needs nothing of this cell, which may be gone or filled with
  // another slot when the window is ready.
  const std::string storeType = StoreType;
  UIWindowController::CreateWindow(UIPaymentWindow::WINDOW_NAME, UIWindowState::Show,
                                   UIWindowController::DataOf(Data()), [storeType](UIWindow* window) {
                                     UIPaymentWindow* payment =
                                         window ? window->gameObject()->GetComponent<UIPaymentWindow>() : nullptr;
                                     if (payment) payment->SetStoreType(storeType);
                                   });
}

void UICommodity::BuyWithCurrency(const JsonObjectPtr& cost) {
  PATCHABLE_VOID(BuyWithCurrency, cost);
  const JsonArrayPtr ways = JsonUtil::GetArray(cost, "ways");
  // With no way to pay, or with several to choose from, no question is asked and nothing is
  // bought.
  if (!ways || ways->size() != 1) return;
  // The id sent as "costId" is that of the single way, not of the cost around it.
  const int32_t costId = JsonUtil::Get<int32_t>((*ways)[0].Object(), "id");
  const JsonObjectPtr goods = JsonUtil::GetObject(JsonUtil::GetObject(Data(), "gain"), "item");
  // {0} is the unit of the cost and {1} the goods' "title", which is a different field from the
  // "name" shown in the cell.
  const std::string text = CompositeFormat::Format(
      EXCHANGE_CONFIRM_FORMAT, {JsonValue(JsonUtil::Get<std::string>(JsonUtil::GetObject(cost, "item"), "unit")),
                                JsonValue(JsonUtil::Get<std::string>(goods, "title"))});
  // The box can outlive the cell, so the confirm action holds a handle and does nothing once the
  // cell is gone.
  engine::Handle<UICommodity> self(this);
  auto confirm = ButtonData::Create(CONFIRM_TEXT, [self, costId] {
    UICommodity* cell = self.Get();
    if (!cell) return;
    // Shown before the order goes out, so that an answer arriving during the call below hides it
    // again instead of being overruled.
    cell->SetWaiting(true);
    Store::Root()->Do(MarketController::BUY, MakeObject({{"identity", DataUtil::GenerateIdentity()},
                                                         {"slotId", cell->SlotID()},
                                                         {"costId", costId},
                                                         {"amount", cell->BuyCount()},
                                                         {"type", cell->StoreType}}));
  });
  UIMessageBox::ShowMessageBox(MessageBox::Create(text, false, {confirm, ButtonData::Create(CANCEL_TEXT, nullptr)}));
}

// The answer is not matched with a slot: each enabled cell hides its waiting display on any
// purchase answer, whether it succeeded or failed.
void UICommodity::OnBuyResult(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBuyResult, sender, e.Context);
  SetWaiting(false);
}

void UICommodity::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& state = e.Context.Json();
  // No state written yet says nothing about the connection, so the display stays as it is.
  if (state.IsNull()) return;
  // Once the connection is lost the answer may never come, and the cell would otherwise wait on.
  if (JsonUtil::ReadAs<int32_t>(state) != static_cast<int32_t>(NetworkState::Connected)) SetWaiting(false);
}

void UICommodity::SetWaiting(bool shown) {
  PATCHABLE_VOID(SetWaiting, shown);
  if (engine::GameObject* waiting = Waiting.Get()) waiting->SetActive(shown);
}

}  // namespace qemo
