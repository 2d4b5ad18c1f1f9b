// One button of a message box (lobby windows reuse it for buttons of their own): shows
// its ButtonData's label and style, runs the action on a tap and closes its box.
#pragma once

#include <memory>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "services/message_box.h"

namespace qemo {

class UIMessageBoxButton : public engine::Component {
 public:
  static constexpr const char* kSpriteCancel = "Common_Button_W";
  static constexpr const char* kSpriteConfirm = "Common_Button_G";
  static constexpr const char* kSpriteDefault = "Common_Button_O";

  ~UIMessageBoxButton() override;
  static void Bind(engine::ClassBinder<UIMessageBoxButton>& c);

  // Binds the button to its box's object (none: a tap only runs the action) and its data;
  // false without data.
  bool SetData(engine::GameObject* messageBox, std::shared_ptr<ButtonData> data);
  // The tap handler (the toolkit's click message).
  void OnClick();

  // The sprite name of a style.
  static const char* SpriteNameOf(int32_t level);

  engine::Label* Content() const { return content_.Get(); }
  engine::Sprite* Sprite() const { return sprite_.Get(); }
  const std::shared_ptr<ButtonData>& CurrentData() const { return _currentData; }

 private:
  engine::Handle<engine::Label> content_;
  engine::Handle<engine::Sprite> sprite_;
  std::shared_ptr<ButtonData> _currentData;
  engine::Handle<engine::GameObject> _messageBox;
  bool _isQuit = false;
};

}  // namespace qemo
