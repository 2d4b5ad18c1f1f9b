// One payment way's button of the payment window: a press buys the window's slot that way
// ("market.buy") and shows Waiting; the button stays busy, ignoring presses, until any
// purchase answer arrives.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIPayButton : public engine::Component {
 public:
  static constexpr const char* WECHAT_WAY = "wechat";
  static constexpr const char* WECHAT_SPRITE = "CardStore_WechatPay";

  ~UIPayButton() override;
  static void Bind(engine::ClassBinder<UIPayButton>& c);

  // A way with "items" names its picture by the first item's "icon"; one without keeps the
  // template's.
  void SetData(const std::string& marketType, int32_t slotID, int32_t amount, const JsonObjectPtr& way);
  void OnClick();
  void SetMask(bool value);
  void OnBuyResult(Store* sender, ObserverCallbackEventArgs& e);

  int32_t ID() const { return _id; }
  int32_t SlotID() const { return _slotId; }
  int32_t Amount() const { return _amount; }
  const std::string& MarketType() const { return _marketType; }
  bool Doing() const { return _doing; }

  // Set in the button template.
  engine::Handle<engine::Sprite> ButtonView;
  engine::Handle<engine::GameObject> Waiting;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t _id = 0;
  int32_t _slotId = 0;
  int32_t _amount = 0;
  std::string _marketType;
  bool _doing = false;
};

}  // namespace qemo
