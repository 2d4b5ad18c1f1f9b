// The logic on the root of every message-box template: lays a MessageBox record out
// (title, coloured content, signature, width, cancel button, one button per ButtonData),
// closes on its buttons' request, and keeps the class-wide list of open boxes by which a
// record's box is found again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/live_instances.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "services/message_box.h"
#include "ui/windows/controller/ui_message_box_button.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo {

class UIMessageBox : public engine::Component, public IWindowBehaviour {
 public:
  static constexpr const char* kMessageBox = "MessageBox";
  static constexpr const char* kSyMessageBox = "SyMessageBox";
  static constexpr const char* kAnnMessageBox = "MessageBox_ann";
  static constexpr const char* kUpdateMessageBox = "MessageBox_Update";

  ~UIMessageBox() override;
  static void Bind(engine::ClassBinder<UIMessageBox>& c);

  // Opens a window for the record through the window controllers; a record of an
  // unknown type opens nothing.
  static void ShowMessageBox(std::shared_ptr<MessageBox> data);
  static void ShowMessageBox(std::string title, std::string message);
  // Closes the open box showing that very record; nothing when none does.
  static void HideMessage(const std::shared_ptr<MessageBox>& obj);
  // The template for a record's type in the current scene; empty for an unknown type.
  static std::string TemplateNameOf(const std::string& type);
  // The open boxes, in the order they were opened; a box leaves when it starts hiding.
  static std::vector<UIMessageBox*> MessageBoxes();

  // The data is an Argument::Of(std::shared_ptr<MessageBox>); false for anything else or
  // a template without content label, button grid or button template.
  bool SetWindowData(const engine::Argument& data) override;
  void CancelWindow() override;
  // Answers "CloseMessageBox" from its buttons: "HideWindow" to its own object, once.
  void CloseMessageBox();
  // Answers the window's "OnHidingWindow".
  void OnHidingWindow();
  void UpdateDialogHeight();

  // For a box over a screen that only stands between two scenes (the loading screen): when
  // that screen goes while the box is still open, the box is shown again in the next scene.
  void ShowAgainInNextScene();

  // Closing was asked for or hiding started; its buttons no longer act.
  bool IsClosing() const { return closing_; }
  const std::shared_ptr<MessageBox>& CurrentData() const { return _currentData; }
  engine::Label* Content() const { return content_.Get(); }
  engine::Label* Signature() const { return signature_.Get(); }
  engine::Label* Title() const { return title_.Get(); }
  engine::Grid* ButtonGrid() const { return buttonGrid_.Get(); }
  UIMessageBoxButton* ButtonTemplate() const { return buttonTemplate_.Get(); }
  engine::GameObject* CancelButton() const { return cancelButton_.Get(); }
  engine::Color DefaultContentColor() const { return defaultContentColor_; }
  int32_t MinWidth() const { return minWidth_; }
  int32_t DefaultWidth() const { return defaultWidth_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The record's automatic clicks go with the box.
  void CancelAutoClicks();
  void RemoveFromMessageBoxes();

  engine::Handle<engine::Label> content_;
  engine::Handle<engine::Label> signature_;
  engine::Handle<engine::Label> title_;
  engine::Handle<engine::Grid> buttonGrid_;
  engine::Handle<UIMessageBoxButton> buttonTemplate_;
  engine::Color defaultContentColor_ = engine::Color::White();
  engine::Handle<engine::GameObject> cancelButton_;
  int32_t minWidth_ = 430;
  int32_t defaultWidth_ = 612;
  std::shared_ptr<MessageBox> _currentData;
  bool closing_ = false;
  bool showAgainInNextScene_ = false;

  static inline engine::LiveInstances<UIMessageBox> _msgBoxes;
};

}  // namespace qemo
