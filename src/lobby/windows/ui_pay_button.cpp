/*
 * Turns a press on the button into one buy request to the root store and keeps the button locked
 * until an answer comes back. SetData has to run first, because OnClick sends the slot, cost,
 * amount and type kept there. The answer comes through a subscription that lives from OnEnable to
 * OnDisable, and OnBuyResult then undoes the lock and the mask that OnClick set.
 */
#include "lobby/windows/ui_pay_button.h"

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/services/market_controller.h"
#include "store/store.h"

#define PATCH_CLASS UIPayButton

namespace qemo {

UIPayButton::~UIPayButton() = default;

void UIPayButton::Bind(engine::ClassBinder<UIPayButton>& c) {
  c.Field("ButtonView", &UIPayButton::ButtonView)
      .Field("Waiting", &UIPayButton::Waiting)
      .Method("OnClick", &UIPayButton::OnClick);
}

void UIPayButton::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, MarketController::BOUGHT,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnBuyResult(sender, e); }, 0);
}

void UIPayButton::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIPayButton::SetData(const std::string& marketType, int32_t slotID, int32_t amount, const JsonObjectPtr& way) {
  PATCHABLE_VOID(SetData, marketType, slotID, amount, way);
  if (const JsonArrayPtr items = JsonUtil::GetArray(way, "items")) {
    const JsonObjectPtr first = items->empty() ? nullptr : (*items)[0].Object();
    if (engine::Sprite* view = ButtonView.Get()) {
      // Without "items" this is never reached and the sprite stays as it was; with them, an icon
      // other than "wechat" sets an empty sprite name.
      view->SetSpriteName(JsonUtil::Get<std::string>(first, "icon") == WECHAT_WAY ? WECHAT_SPRITE : "");
    }
  }
  _slotId = slotID;
  _amount = amount;
  _id = JsonUtil::Get<int32_t>(way, "id");
  _marketType = marketType;
}

void UIPayButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  if (_doing) return;
  // Set before the request goes out, so a second press cannot send another purchase with a fresh
  // identity.
  _doing = true;
  Store::Root()->Do(MarketController::BUY, MakeObject({{"identity", DataUtil::GenerateIdentity()},
                                                       {"slotId", _slotId},
                                                       {"costId", _id},
                                                       {"amount", _amount},
                                                       {"type", _marketType}}));
  SetMask(true);
}

void UIPayButton::SetMask(bool value) {
  PATCHABLE_VOID(SetMask, value);
  if (engine::GameObject* waiting = Waiting.Get()) waiting->SetActive(value);
}

void UIPayButton::OnBuyResult(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBuyResult, sender, e.Context);
  // Neither argument is read: whatever the answer says, the button becomes pressable again.
  SetMask(false);
  _doing = false;
}

}  // namespace qemo
