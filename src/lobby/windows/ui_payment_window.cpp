/*
 * Takes a slot's JSON, picks the cost that is paid with money and builds one button for each way
 * of paying it. SetWindowData does the whole fill in one pass, and CreateButton hands each new
 * button the store type, slot id and amount, so all three must be in place before it runs.
 * Purchasing itself is left to the buttons; the window listens to the same purchase event only to
 * hide itself.
 */
#include "lobby/windows/ui_payment_window.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/market_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPaymentWindow

namespace qemo {

UIPaymentWindow::~UIPaymentWindow() = default;

void UIPaymentWindow::Bind(engine::ClassBinder<UIPaymentWindow>& c) {
  c.Field("ButtonsContainer", &UIPaymentWindow::ButtonsContainer)
      .Field("ButtonTemplate", &UIPaymentWindow::ButtonTemplate)
      .Field("CargoLabel", &UIPaymentWindow::CargoLabel)
      .Field("PriceLabel", &UIPaymentWindow::PriceLabel)
      .Method("SetWindowData", &UIPaymentWindow::SetWindowData);
}

void UIPaymentWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, MarketController::BOUGHT,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnBuyResult(sender, e); }, 0);
}

void UIPaymentWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // The listener registered in OnEnable captures a raw this, so it must not outlast the enabled
  // state.
  Store::Root()->Unregister(this);
}

void UIPaymentWindow::SetStoreType(const std::string& storeType) {
  PATCHABLE_VOID(SetStoreType, storeType);
  _storeType = storeType;
}

void UIPaymentWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  // Both a missing JSON value and JSON that is not an object end up as null here and leave through
  // the warning below.
  _data = json ? json->Object() : nullptr;
  if (!_data) {
    engine::Log::Warning("UIPaymentWindow: the window data is no slot; no way to pay is shown");
    return;
  }
  _slotId = JsonUtil::Get<int32_t>(_data, "id");
  _amount = JsonUtil::Get<int32_t>(_data, "amount");
  // Cleared first, since a slot without a "pay" cost would otherwise keep the cost of an earlier
  // call.
  _cost = nullptr;
  if (const JsonArrayPtr costs = JsonUtil::GetArray(_data, "costs")) {
    for (const JsonValue& entry : *costs) {
      const JsonObjectPtr cost = entry.Object();
      if (JsonUtil::Get<std::string>(cost, "type") == "pay") {
        _cost = cost;
        // The first match wins: with costs of types "gold", "pay", "pay", the second entry is kept
        // and the third is not looked at.
        break;
      }
    }
  }
  _ways.clear();
  if (const JsonArrayPtr ways = JsonUtil::GetArray(_cost, "ways")) {
    for (const JsonValue& way : *ways) {
      // Entries that are not objects are dropped, so CreateButton gets no null way from this list.
      if (JsonObjectPtr object = way.Object()) _ways.push_back(std::move(object));
    }
  }
  const JsonObjectPtr item = JsonUtil::GetObject(_cost, "item");
  if (engine::Label* price = PriceLabel.Get()) price->SetText(PRICE_PREFIX + JsonUtil::Get<std::string>(item, "unit"));
  if (engine::Label* cargo = CargoLabel.Get()) cargo->SetText(JsonUtil::Get<std::string>(item, "name"));
  for (const JsonObjectPtr& way : _ways) CreateButton(way);
  // The grid is laid out once, after the last button has been added.
  if (engine::Grid* grid = ButtonsContainer.Get()) grid->Reposition();
}

UIPayButton* UIPaymentWindow::CreateButton(const JsonObjectPtr& way) {
  PATCHABLE(CreateButton, way);
  engine::Grid* grid = ButtonsContainer.Get();
  UIPayButton* button = GameHelper::CreateChild<UIPayButton>(grid ? grid->gameObject() : nullptr, ButtonTemplate.Get());
  // A failed creation gives null and leaves no entry in _buttons.
  if (!button) return nullptr;
  button->SetData(_storeType, _slotId, _amount, way);
  _buttons.emplace_back(button);
  return button;
}

void UIPaymentWindow::OnBuyResult(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBuyResult, sender, e.Context);
  // The way buttons free themselves on the same event.
  if (UIWindow* window = gameObject()->GetComponent<UIWindow>()) window->HideWindow();
}

}  // namespace qemo
