// One commodity cell of a store shelf, and a reward cell of the rewards window: the goods'
// icon (with an "rp" goods' caption), name, amount, content texts and first price, and its
// buy button. A cost of type "pay" opens the payment window; one of type "currency" with
// exactly one way asks "是否用{0}兑换{1}？" and buys one at "确定", showing Waiting until any
// purchase answer arrives or the connection leaves the connected state. A cell whose slot
// has no cost (a reward) buys nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "store/observer.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class Store;

class UICommodity : public ScrollListChild {
 public:
  static constexpr const char* EXCHANGE_CONFIRM_FORMAT = "是否用{0}兑换{1}？";
  static constexpr const char* CONFIRM_TEXT = "确定";
  static constexpr const char* CANCEL_TEXT = "取消";
  static constexpr const char* RP_STYLE = "rp";
  static constexpr const char* PAY_COST = "pay";
  static constexpr const char* CURRENCY_COST = "currency";

  ~UICommodity() override;
  static void Bind(engine::ClassBinder<UICommodity>& c);

  // Fills the cell from the slot; a shelf (null for a grid shelf or a reward) gives the
  // market type of its purchases.
  void SetData(ScrollListParent* shelf, JsonObjectPtr slot) override;
  void OnClickBuy();
  void OnBuyResult(Store* sender, ObserverCallbackEventArgs& e);
  void OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e);

  int32_t SlotID() const { return _slotId; }
  int32_t BuyCount() const { return _buyCount; }
  const std::vector<JsonObjectPtr>& Costs() const { return _costs; }

  // Set in the cell template.
  engine::Handle<engine::Sprite> Icon;
  engine::Handle<engine::Label> Amount;
  std::vector<engine::ReferenceEntry<engine::Label>> ContentLabel;
  engine::Handle<engine::Label> Text;
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::Sprite> ButtonView;
  engine::Handle<engine::Label> Cost;
  engine::Handle<engine::GameObject> Waiting;
  bool MakePixelPerfect = false;
  // The market type sent with a purchase.
  std::string StoreType;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Opens "PaymentWindow" with the slot; its market type is set before its data arrive.
  void BuyWithMoney();
  // The confirmation of a purchase with an in-game currency.
  void BuyWithCurrency(const JsonObjectPtr& cost);
  void SetWaiting(bool shown);

  int32_t _slotId = 0;
  int32_t _buyCount = 1;
  std::vector<JsonObjectPtr> _costs;
};

}  // namespace qemo
