// The behaviour on the root object of every window template: addressable by name, shown
// with a move, scale and fade of its panel, stacked above the windows already shown, and
// hidden with the reverse animation, after which it destroys itself or is deactivated and
// kept. It tells the other behaviours on its object what happens by the messages
// "OnShowingWindow", "OnHidingWindow", "OnShowWindowFinished" and "OnHideWindowFinished",
// and hands them their data by "SetWindowData". "HideWindow" hides it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/vector3.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/tween/tween.h"
#include "engine/widgets/panel.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

// The contract of a window's logic; the data itself always arrives as the message
// "SetWindowData".
class IWindowBehaviour {
 public:
  virtual ~IWindowBehaviour() = default;
  virtual bool SetWindowData(const engine::Argument& data) = 0;
  virtual void CancelWindow() = 0;
};

class ISetWindowData {
 public:
  virtual ~ISetWindowData() = default;
  virtual void SetWindowData(const engine::Argument& data) = 0;
};

class UIWindow : public engine::Component {
 public:
  ~UIWindow() override;
  static void Bind(engine::ClassBinder<UIWindow>& c);

  // Set per template. An empty name takes no state requests.
  std::string WindowName;
  bool Monopolize = false;
  bool AutoDestroy = true;
  engine::Vector3 ShowFromOffset{0, 0, 0};
  engine::Vector3 ShowFromScale{1, 1, 1};
  engine::Vector3 HideToOffset{0, 0, 0};
  engine::Vector3 HideToScale{1, 1, 1};
  // Animated and faded; when empty, the first active panel on the object or below.
  engine::Handle<engine::Panel> WindowPanel;
  // Seconds of the show animation; hiding takes half.
  float Duration = 0.5f;
  bool StickTop = false;

  // The highest panel depth after the last depth assignment (0 once hiding begins) and
  // what that assignment added to every panel.
  int32_t PanelMaxDepth = 0;
  int32_t AddDepth = 0;

  // Called whenever a window is enabled or disabled; empty by default.
  static inline std::function<void()> OnShow;
  static inline std::function<void()> OnHide;

  UIWindowState CurrentWindowState() const;
  // Show activates the object and sends "OnShowingWindow"; Hide also activates it (the
  // animation needs it), resets PanelMaxDepth and sends "OnHidingWindow".
  void SetCurrentWindowState(UIWindowState state);

  void ShowWindow(int32_t maxActivePanelDepth);
  void HideWindow();
  void SetWindowDepth(int32_t maxActivePanelDepth);
  void StopTweeners();
  void PlayTweeners();
  void ShowFinished();
  void HideFinished();
  void UIWindowController_OnSetWindowState(const UIWindowMessagePtr& message);

  // The running tweens, each empty when there is none.
  engine::TweenPtr OffsetTweener() const;
  engine::TweenPtr AlphaTweener() const;
  engine::TweenPtr ScaleTweener() const;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The assigned panel, else the first active one found now.
  engine::Panel* ResolveWindowPanel();
  // The panel's authored local pose, taken before its first animation: every show
  // returns the panel there, so a kept window does not drift by its hide offset.
  void RememberAuthoredPose(engine::GameObject* target);

  UIWindowState currentWindowState_ = UIWindowState::None;
  engine::TweenPtr offsetTweener_;
  engine::TweenPtr alphaTweener_;
  engine::TweenPtr scaleTweener_;
  int stateSubscription_ = 0;
  bool poseRemembered_ = false;
  engine::Vector3 authoredPosition_{0, 0, 0};
  engine::Vector3 authoredScale_{1, 1, 1};
};

}  // namespace qemo
