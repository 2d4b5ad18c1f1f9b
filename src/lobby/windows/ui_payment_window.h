// "PaymentWindow": how to pay money for one commodity (the window data: its slot). It shows
// the goods' name and "支付金额：" with the price of the slot's first "pay" cost, and one
// UIPayButton per way of that cost; it hides itself at the first purchase answer. Its
// market type must be set before the data arrive (the opener's window-created callback).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "lobby/windows/ui_pay_button.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIPaymentWindow : public engine::Component {
 public:
  static constexpr const char* WINDOW_NAME = "PaymentWindow";
  static constexpr const char* PRICE_PREFIX = "支付金额：";

  ~UIPaymentWindow() override;
  static void Bind(engine::ClassBinder<UIPaymentWindow>& c);

  void SetWindowData(const engine::Argument& data);
  UIPayButton* CreateButton(const JsonObjectPtr& way);
  void OnBuyResult(Store* sender, ObserverCallbackEventArgs& e);

  const JsonObjectPtr& Cost() const { return _cost; }
  const std::vector<JsonObjectPtr>& Ways() const { return _ways; }
  int32_t SlotID() const { return _slotId; }
  int32_t Amount() const { return _amount; }
  const std::string& StoreType() const { return _storeType; }
  void SetStoreType(const std::string& storeType);
  const std::vector<engine::Handle<UIPayButton>>& Buttons() const { return _buttons; }

  // Set in the template.
  engine::Handle<engine::Grid> ButtonsContainer;
  engine::Handle<UIPayButton> ButtonTemplate;
  engine::Handle<engine::Label> CargoLabel;
  engine::Handle<engine::Label> PriceLabel;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  JsonObjectPtr _data;
  JsonObjectPtr _cost;
  std::vector<JsonObjectPtr> _ways;
  int32_t _slotId = 0;
  int32_t _amount = 0;
  std::string _storeType;
  std::vector<engine::Handle<UIPayButton>> _buttons;
};

}  // namespace qemo
