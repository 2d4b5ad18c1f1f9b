/*
 * Runs a window through its shown and hidden states. A state change sends the messages, tweens on
 * the panel do the animation, and the end of the alpha tween calls ShowFinished or HideFinished.
 * Requests come in directly through ShowWindow and HideWindow, or by name through the subscription
 * made in OnEnable. Both directions share the three tween pointers, so the old tweens are stopped
 * before new ones start. Showing ends with a depth assignment and an entry in the list of
 * UIWindowController, whose depth queries read the state and PanelMaxDepth kept here.
 */
#include "ui/windows/controller/ui_window.h"

#include <algorithm>
#include <vector>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIWindow

namespace qemo {

ENGINE_CLASS(UIWindow, engine::Component, "Qemo.UIWindow");

namespace {

// The neutral offset and scale: a template that keeps these values gets no move or scale tween,
// only the fade.
constexpr engine::Vector3 kZero{0, 0, 0};
constexpr engine::Vector3 kOne{1, 1, 1};

}  // namespace

UIWindow::~UIWindow() = default;

void UIWindow::Bind(engine::ClassBinder<UIWindow>& c) {
  // PanelMaxDepth and AddDepth are not bound, as SetWindowDepth works them out at each showing.
  c.Field("WindowName", &UIWindow::WindowName)
      .Field("Monopolize", &UIWindow::Monopolize)
      .Field("AutoDestroy", &UIWindow::AutoDestroy)
      .Field("ShowFromOffset", &UIWindow::ShowFromOffset)
      .Field("ShowFromScale", &UIWindow::ShowFromScale)
      .Field("HideToOffset", &UIWindow::HideToOffset)
      .Field("HideToScale", &UIWindow::HideToScale)
      .Field("WindowPanel", &UIWindow::WindowPanel)
      .Field("Duration", &UIWindow::Duration)
      .Field("StickTop", &UIWindow::StickTop)
      .Method("HideWindow", &UIWindow::HideWindow);
}

UIWindowState UIWindow::CurrentWindowState() const {
  PATCHABLE(CurrentWindowState);
  return currentWindowState_;
}

void UIWindow::SetCurrentWindowState(UIWindowState state) {
  PATCHABLE_VOID(SetCurrentWindowState, state);
  // Setting the same state again sends no messages, so a second ShowWindow restarts the animation
  // without another "OnShowingWindow".
  if (currentWindowState_ == state) return;
  currentWindowState_ = state;
  if (currentWindowState_ == UIWindowState::Show) {
    gameObject()->SetActive(true);
    engine::SendMessage(gameObject(), "OnShowingWindow", {}, false);
  }
  // Read again: a receiver of "OnShowingWindow" may have hidden the window.
  if (currentWindowState_ == UIWindowState::Hide) {
    // SetWindowDepth only ever raises this value; without the reset a later, lower placement would
    // still report the old maximum.
    PanelMaxDepth = 0;
    gameObject()->SetActive(true);
    engine::SendMessage(gameObject(), "OnHidingWindow", {}, false);
  }
}

engine::TweenPtr UIWindow::OffsetTweener() const {
  PATCHABLE(OffsetTweener);
  return offsetTweener_;
}

engine::TweenPtr UIWindow::AlphaTweener() const {
  PATCHABLE(AlphaTweener);
  return alphaTweener_;
}

engine::TweenPtr UIWindow::ScaleTweener() const {
  PATCHABLE(ScaleTweener);
  return scaleTweener_;
}

engine::Panel* UIWindow::ResolveWindowPanel() {
  PATCHABLE(ResolveWindowPanel);
  if (!WindowPanel) {
    // The panel found is stored in WindowPanel, so later calls keep to it while its handle is
    // live.
    const std::vector<engine::Panel*> panels = gameObject()->GetComponentsInChildren<engine::Panel>(false);
    if (!panels.empty()) WindowPanel = panels.front();
  }
  return WindowPanel.Get();
}

void UIWindow::RememberAuthoredPose(engine::GameObject* target) {
  PATCHABLE_VOID(RememberAuthoredPose, target);
  if (poseRemembered_) return;
  poseRemembered_ = true;
  authoredPosition_ = target->LocalPosition();
  authoredScale_ = target->LocalScale();
}

void UIWindow::ShowWindow(int32_t maxActivePanelDepth) {
  PATCHABLE_VOID(ShowWindow, maxActivePanelDepth);
  // Comes first because it activates the object, and ResolveWindowPanel searches active panels
  // only.
  SetCurrentWindowState(UIWindowState::Show);
  // A copy made during a frame's updates is shown before its Start, so look here too.
  if (engine::Panel* panel = ResolveWindowPanel()) {
    // A hide still running must go first: its completion would call HideFinished and destroy or
    // deactivate the window being shown.
    StopTweeners();
    panel->SetEnabled(true);
    panel->SetAlpha(0);
    engine::GameObject* target = panel->gameObject();
    RememberAuthoredPose(target);
    target->SetLocalPosition(authoredPosition_);
    target->SetLocalScale(authoredScale_);
    if (ShowFromOffset != kZero) {
      // The offset is subtracted: with an authored position of (0, 0, 0) and a ShowFromOffset of
      // (0, -100, 0) the panel starts at (0, 100, 0) and moves back to zero.
      target->SetLocalPosition(authoredPosition_ - ShowFromOffset);
      offsetTweener_ = engine::Tweens::LocalMove(target, authoredPosition_, Duration);
    }
    if (ShowFromScale != kOne) {
      target->SetLocalScale(ShowFromScale);
      scaleTweener_ = engine::Tweens::Scale(target, authoredScale_, Duration * 0.5f);
      scaleTweener_->SetEase(engine::Ease::OutBack);
    }
    engine::Handle<UIWindow> self(this);
    // The fade runs whatever the offset and scale are, so it carries the completion. The callback
    // holds a handle because the window may be destroyed before the tween ends.
    alphaTweener_ = GameHelper::DOAlpha(panel, 1, Duration);
    alphaTweener_->OnComplete([self] {
      if (UIWindow* window = self.Get()) window->ShowFinished();
    });
  }
  // Depths are set before the window is listed, so at its first showing TopDepth does not count
  // the window itself.
  SetWindowDepth(maxActivePanelDepth);
  UIWindowController::AddWindow(this);
}

void UIWindow::HideWindow() {
  PATCHABLE_VOID(HideWindow);
  SetCurrentWindowState(UIWindowState::Hide);
  engine::Panel* panel = ResolveWindowPanel();
  if (!panel) return;
  StopTweeners();
  engine::GameObject* target = panel->gameObject();
  // Also needed here for a window hidden before it was ever shown. No starting pose or alpha is
  // set, so hiding halfway through a show goes on from the current look.
  RememberAuthoredPose(target);
  const float duration = Duration * 0.5f;
  if (HideToOffset != kZero) {
    offsetTweener_ = engine::Tweens::LocalMove(target, authoredPosition_ - HideToOffset, duration);
  }
  if (HideToScale != kOne) scaleTweener_ = engine::Tweens::Scale(target, HideToScale, duration);
  engine::Handle<UIWindow> self(this);
  alphaTweener_ = GameHelper::DOAlpha(panel, 0, duration);
  alphaTweener_->OnComplete([self] {
    if (UIWindow* window = self.Get()) window->HideFinished();
  });
}

void UIWindow::SetWindowDepth(int32_t maxActivePanelDepth) {
  PATCHABLE_VOID(SetWindowDepth, maxActivePanelDepth);
  const std::vector<engine::Panel*> panels = gameObject()->GetComponentsInChildren<engine::Panel>(true);
  if (panels.empty()) return;
  // The lowest panel decides the shift and all panels move by the same amount, which keeps their
  // order. With depths 10 and 12 above a maximum of 30, add is 21 and they become 31 and 33.
  int32_t min = panels.front()->Depth();
  for (const engine::Panel* panel : panels) min = std::min(min, panel->Depth());
  int32_t add = 0;
  if (StickTop) {
    const int32_t top = UIWindowController::TopDepth();
    // The stick-top band ignores maxActivePanelDepth. Its first window is lifted by 5000, so 10
    // and 12 become 5010 and 5012; a next one with lowest depth 3 gets 5010 added and starts at
    // 5013.
    add = top == 0 ? 5000 : top + 1 - min;
  } else if (min <= maxActivePanelDepth) {
    add = maxActivePanelDepth + 1 - min;
  }
  AddDepth = add;
  for (engine::Panel* panel : panels) {
    panel->SetDepth(panel->Depth() + add);
    PanelMaxDepth = std::max(PanelMaxDepth, panel->Depth());
  }
}

void UIWindow::StopTweeners() {
  PATCHABLE_VOID(StopTweeners);
  for (engine::TweenPtr* tween : {&offsetTweener_, &alphaTweener_, &scaleTweener_}) {
    if (!*tween) continue;
    (*tween)->Kill(false);
    tween->reset();
  }
}

void UIWindow::PlayTweeners() {
  PATCHABLE_VOID(PlayTweeners);
  // Tweens here run from the moment they are made and are never paused (StopTweeners
  // forgets what it stops), so an existing tween is already playing.
}

void UIWindow::ShowFinished() {
  PATCHABLE_VOID(ShowFinished);
  if (IsDestroyed()) return;
  engine::SendMessage(gameObject(), "OnShowWindowFinished", {}, false);
}

void UIWindow::HideFinished() {
  PATCHABLE_VOID(HideFinished);
  if (IsDestroyed()) return;
  engine::SendMessage(gameObject(), "OnHideWindowFinished", {}, false);
  // A receiver of the message may have destroyed the window.
  if (IsDestroyed()) return;
  if (AutoDestroy) {
    gameObject()->runtime().Destroy(gameObject());
    return;
  }
  // A kept window gets its former depths back, 31 and 33 less 21 giving 10 and 12; otherwise they
  // would climb with each showing.
  for (engine::Panel* panel : gameObject()->GetComponentsInChildren<engine::Panel>(true)) {
    panel->SetDepth(panel->Depth() - AddDepth);
  }
  gameObject()->SetActive(false);
}

void UIWindow::UIWindowController_OnSetWindowState(const UIWindowMessagePtr& message) {
  PATCHABLE_VOID(UIWindowController_OnSetWindowState, message);
  if (!message || IsDestroyed()) return;
  if (message->Name != WindowName) return;
  if (message->State == UIWindowState::Show) {
    // The data goes out before ShowWindow, and so ahead of "OnShowingWindow". A hide request does
    // not deliver its data.
    engine::SendMessage(gameObject(), "SetWindowData", message->Data, false);
    ShowWindow(message->ControllerMaxDepth);
  } else if (message->State == UIWindowState::Hide) {
    HideWindow();
  }
  message->IsDone = true;
}

void UIWindow::Start() {
  PATCHABLE_VOID(Start);
  // A tween already present means that ShowWindow or HideWindow ran before Start, and the alpha is
  // then left to it.
  engine::Panel* panel = ResolveWindowPanel();
  // A window placed directly in a scene stays invisible until shown.
  if (panel && !offsetTweener_ && !alphaTweener_ && !scaleTweener_) panel->SetAlpha(0);
}

void UIWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The subscription outlives deactivation, so a hidden window can be shown by name.
  if (!WindowName.empty() && stateSubscription_ == 0) {
    // Event ids start at 1, so 0 stands for not subscribed; the test keeps a re-enabled window
    // from answering each request twice.
    engine::Handle<UIWindow> self(this);
    stateSubscription_ = UIWindowController::AddOnSetWindowState([self](const UIWindowMessagePtr& message) {
      if (UIWindow* window = self.Get()) window->UIWindowController_OnSetWindowState(message);
    });
  }
  if (OnShow) OnShow();
}

void UIWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  if (OnHide) OnHide();
}

void UIWindow::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  if (stateSubscription_ != 0) {
    UIWindowController::RemoveOnSetWindowState(stateSubscription_);
    stateSubscription_ = 0;
  }
  UIWindowController::RemoveWindow(this);
}

}  // namespace qemo
