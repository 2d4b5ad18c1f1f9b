// A tappable widget's behaviour: while enabled (isEnabled), a tap on its object runs its
// click targets, set in template data:
//   {"class": "Engine.Button", "fields": {"isEnabled": true,
//    "onClick": [{"target": {"$ref": ":Qemo.UIMessageBoxButton"}, "method": "OnClickBtn"}],
//    "tweenTarget": {"$ref": "Background:Engine.Sprite"}, "normalSprite": "btn_blue",
//    "disabledSprite": "btn_grey"}}
// With a tween target and sprite names, the target shows the sprite of the state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/event_delegate.h"
#include "engine/widgets/sprite.h"

namespace qemo::engine {

class Button : public Component {
 public:
  static void Bind(ClassBinder<Button>& c);

  bool IsEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled);
  std::vector<EventDelegate>& OnClickTargets() { return onClick_; }
  const std::vector<EventDelegate>& OnClickTargets() const { return onClick_; }
  void AddOnClick(Object* target, std::string method) { onClick_.push_back({target, std::move(method)}); }

  Sprite* TweenTarget() const { return tweenTarget_.Get(); }
  void SetTweenTarget(Sprite* sprite) { tweenTarget_ = sprite; }
  const std::string& NormalSprite() const { return normalSprite_; }
  const std::string& DisabledSprite() const { return disabledSprite_; }

  // Runs every click target, in order (a target may remove the button; the rest still run).
  void Click();

  bool RefusesTaps() const override { return !IsEnabled(); }
  void OnTapped() override;

 protected:
  void Awake() override { ShowState(); }

 private:
  // The state's sprite on the tween target, when both are set.
  void ShowState();

  bool isEnabled_ = true;
  std::vector<EventDelegate> onClick_;
  Handle<Sprite> tweenTarget_;
  std::string normalSprite_;
  std::string disabledSprite_;
};

}  // namespace qemo::engine
