/*
 * Turns a window name into a window on screen and keeps the class-wide list of windows that have
 * been shown. CreateWindow either passes the request to a listed window through SetWindowState or
 * raises OnCreateWindow, on which the enabled controllers load the template, instantiate a copy
 * and show it at the end of the frame. State requests do not go through the list: they are raised
 * as an event to which the windows subscribe themselves. Depths are worked out from the list at
 * each query. Loads and routines can outlast a window or controller, so they hold handles and test
 * them before use.
 */
#include "ui/windows/controller/ui_window_controller.h"

#include <algorithm>
#include <utility>

#include "content/assets_helper.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/routine_patch.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIWindowController

namespace qemo {

ENGINE_CLASS(UIWindowController, engine::Component, "Qemo.UIWindowController");

namespace {

// The highest panel depth among the shown windows of one band; 0 with none.
int32_t HighestShownDepth(const std::vector<UIWindow*>& windows, bool stickTop) {
  int32_t depth = 0;
  for (const UIWindow* window : windows) {
    // Windows being hidden do not count, so a new one is not stacked on account of one that is
    // fading out. With normal windows at 33 and 12 and a stick-top one at 5012, the normal band
    // gives 33 and the other 5012.
    if (window->CurrentWindowState() == UIWindowState::Show && window->StickTop == stickTop) {
      depth = std::max(depth, window->PanelMaxDepth);
    }
  }
  return depth;
}

}  // namespace

UIWindowController::~UIWindowController() = default;

void UIWindowController::Bind(engine::ClassBinder<UIWindowController>& c) {
  c.Field("LoadFromResource", &UIWindowController::LoadFromResource)
      .Field("LoadingMask", &UIWindowController::LoadingMask);
}

// ---- static operations

void UIWindowController::CreateWindow(const std::string& name, UIWindowState state, const engine::Argument& data,
                                      UIWindowFinishedCallback finishedCallback) {
  PATCHABLE_STATIC_VOID(CreateWindow, name, state, data, finishedCallback);
  // A customDepth of 0 leaves the choice to BeginSetWindowData, which then takes MaxDepth at the
  // time of showing.
  CreateWindow(name, state, data, 0, std::move(finishedCallback));
}

void UIWindowController::CreateWindow(const std::string& name, UIWindowState state, const engine::Argument& data,
                                      int32_t customDepth, UIWindowFinishedCallback finishedCallback) {
  PATCHABLE_STATIC_VOID(CreateWindow/5, name, state, data, customDepth, finishedCallback);
  // Neither the callback nor OnCreateWindowCompleted follows for an empty name.
  if (name.empty()) return;
  auto message = std::make_shared<UIWindowControllerMessage>();
  message->Data = data;
  message->Name = name;
  message->CustomDepth = customDepth;

  // The window's state is not looked at, so a kept window that is hidden, or one still fading out,
  // is reused as well. The first match in the list wins.
  UIWindow* reused = nullptr;
  for (UIWindow* window : LiveWindows()) {
    if (window->WindowName == name && window->Monopolize) {
      reused = window;
      break;
    }
  }
  if (reused) {
    // Receivers of the request may destroy the window, in which case the callback gets null.
    // customDepth has no part in reuse, since SetWindowState passes on MaxDepth.
    engine::Handle<UIWindow> alive(reused);
    SetWindowState(reused->WindowName, state, data);
    if (finishedCallback) finishedCallback(alive.Get());
    OnCreateWindowCompleted.Raise(message);
    return;
  }
  // Each enabled controller makes its own copy and runs the callback for it, so two controllers
  // give two windows. With none enabled, no controller takes the request; Check tells this
  // beforehand.
  OnCreateWindow.Raise(message, finishedCallback);
}

bool UIWindowController::SetWindowState(const std::string& name, UIWindowState state, const engine::Argument& data) {
  PATCHABLE_STATIC(SetWindowState, name, state, data);
  auto message = std::make_shared<UIWindowMessage>();
  message->State = state;
  message->Data = data;
  message->Name = name;
  // Measured before the raise, so a hidden window that is about to be shown does not count towards
  // the depth it is placed above.
  message->ControllerMaxDepth = MaxDepth();
  OnSetWindowState.Raise(message);
  // Raise calls the handlers before it returns, so the answer is already complete here.
  return message->IsDone;
}

bool UIWindowController::Check() {
  PATCHABLE_STATIC(Check);
  return _controllerCount > 0;
}

engine::Argument UIWindowController::DataOf(const JsonObjectPtr& data) {
  PATCHABLE_STATIC(DataOf, data);
  return data ? engine::Argument(JsonValue(data)) : engine::Argument();
}

int32_t UIWindowController::MaxDepth() {
  PATCHABLE_STATIC(MaxDepth);
  return HighestShownDepth(LiveWindows(), false);
}

int32_t UIWindowController::TopDepth() {
  PATCHABLE_STATIC(TopDepth);
  return HighestShownDepth(LiveWindows(), true);
}

int32_t UIWindowController::WindowCount() {
  PATCHABLE_STATIC(WindowCount);
  int32_t count = 0;
  for (UIWindow* window : LiveWindows()) {
    if (window->gameObject() && window->gameObject()->ActiveSelf()) ++count;
  }
  return count;
}

void UIWindowController::AddWindow(UIWindow* window) {
  PATCHABLE_STATIC_VOID(AddWindow, window);
  // Before the first call the stored name is an empty optional, which differs from any string, and
  // the clearing then finds an empty list.
  const std::string& scene = engine::SceneLoader::ActiveSceneName();
  // Windows of a scene that has gone are dropped when the first one of the next is shown.
  if (_currentStackLevelName != scene) _runningWindows.clear();
  _currentStackLevelName = scene;
  // Tested after the scene check, so even a null window brings the list up to the current scene.
  if (!window || window->IsDestroyed()) return;
  for (const Listed& listed : _runningWindows) {
    // A window shown again keeps its single entry and its place in the list.
    if (listed.window == window) return;
  }
  _runningWindows.push_back({window, engine::Handle<UIWindow>(window)});
}

void UIWindowController::RemoveWindow(UIWindow* window) {
  PATCHABLE_STATIC_VOID(RemoveWindow, window);
  std::erase_if(_runningWindows, [window](const Listed& listed) { return listed.window == window; });
}

std::vector<UIWindow*> UIWindowController::LiveWindows() {
  PATCHABLE_STATIC(LiveWindows);
  // Callers loop over this copy, so windows may be added to or removed from the list meanwhile.
  // Entries whose window is gone are skipped here but not erased.
  std::vector<UIWindow*> windows;
  for (const Listed& listed : _runningWindows) {
    if (UIWindow* window = listed.live.Get()) windows.push_back(window);
  }
  return windows;
}

int UIWindowController::AddOnCreateWindow(CreateWindowHandler handler) {
  PATCHABLE_STATIC(AddOnCreateWindow, handler);
  return OnCreateWindow.Add(std::move(handler));
}

void UIWindowController::RemoveOnCreateWindow(int id) {
  PATCHABLE_STATIC_VOID(RemoveOnCreateWindow, id);
  OnCreateWindow.Remove(id);
}

int UIWindowController::AddOnCreateWindowCompleted(CreateWindowCompletedHandler handler) {
  PATCHABLE_STATIC(AddOnCreateWindowCompleted, handler);
  return OnCreateWindowCompleted.Add(std::move(handler));
}

void UIWindowController::RemoveOnCreateWindowCompleted(int id) {
  PATCHABLE_STATIC_VOID(RemoveOnCreateWindowCompleted, id);
  OnCreateWindowCompleted.Remove(id);
}

int UIWindowController::AddOnSetWindowState(SetWindowStateHandler handler) {
  PATCHABLE_STATIC(AddOnSetWindowState, handler);
  return OnSetWindowState.Add(std::move(handler));
}

void UIWindowController::RemoveOnSetWindowState(int id) {
  PATCHABLE_STATIC_VOID(RemoveOnSetWindowState, id);
  OnSetWindowState.Remove(id);
}

// ---- per controller

void UIWindowController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  ++_controllerCount;
  // Unlike a window's subscription, this one ends in OnDisable, so a disabled controller takes no
  // creation requests.
  if (createSubscription_ == 0) {
    engine::Handle<UIWindowController> self(this);
    createSubscription_ = OnCreateWindow.Add(
        [self](const UIWindowControllerMessagePtr& message, const UIWindowFinishedCallback& finishedCallback) {
          if (UIWindowController* controller = self.Get()) {
            controller->UIWindowController_OnCreateWindow(message, finishedCallback);
          }
        });
  }
  // The scene may have been saved with the mask active, so it is put away at the start.
  HideLoadingMask();
}

void UIWindowController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  --_controllerCount;
  if (createSubscription_ != 0) {
    OnCreateWindow.Remove(createSubscription_);
    createSubscription_ = 0;
  }
  // The show routines belong to the controller: copies it has not shown yet stay unshown.
  StopAllRoutines();
}

void UIWindowController::UIWindowController_OnCreateWindow(const UIWindowControllerMessagePtr& message,
                                                           const UIWindowFinishedCallback& finishedCallback) {
  PATCHABLE_VOID(UIWindowController_OnCreateWindow, message, finishedCallback);
  if (!message || message->Name.empty()) return;
  engine::Handle<UIWindowController> self(this);
  // Held apart from the controller, so that OnLoadFinished can still hide the mask when the
  // controller is destroyed during the load.
  engine::Handle<engine::Panel> mask = LoadingMask;
  AssetsHelper::ProcessCallback progress = [self](float p) {
    if (UIWindowController* controller = self.Get()) controller->OnLoadProgress(p);
  };
  // Calls a static function, so the end of the load is handled even without the controller. The
  // captured shared pointer keeps the request alive until then.
  AssetsHelper::AssetCallback<JsonValue> finished = [self, mask, message,
                                                     finishedCallback](std::optional<JsonValue> prefab) {
    OnLoadFinished(self, mask, message, finishedCallback, std::move(prefab));
  };
  if (LoadFromResource) {
    engine::Log::Info("LoadFromResource");
    AssetsHelper::LoadWindowFromResource(message->Name, std::move(progress), std::move(finished));
  } else {
    engine::Log::Info("LoadFromAssetBundle");
    AssetsHelper::LoadWindow(message->Name, std::move(progress), std::move(finished));
  }
}

void UIWindowController::OnLoadProgress(float progress) {
  PATCHABLE_VOID(OnLoadProgress, progress);
  engine::Panel* mask = LoadingMask.Get();
  // A finished load needs no mask, and a mask already active is left alone, so further progress
  // reports do not restart its fade.
  if (progress == 1.0f || !mask || mask->gameObject()->ActiveSelf()) return;
  if (maskTween_) maskTween_->Kill(false);
  // One above the highest normal window, so 34 over a maximum of 33; MaxDepth leaves the stick-top
  // windows out.
  mask->SetDepth(MaxDepth() + 1);
  mask->gameObject()->SetActive(true);
  // The mask stays almost transparent for the delay of 0.5 s and then fades in over another 0.5 s.
  // A load that ends after 0.4 s therefore hardly shows it, and one of more than a second gets it
  // in full.
  mask->SetAlpha(0.01f);
  maskTween_ = GameHelper::DOAlpha(mask, 1, 0.5f);
  maskTween_->SetDelay(0.5f);
}

void UIWindowController::HideLoadingMask() {
  PATCHABLE_VOID(HideLoadingMask);
  // The fade starts over at the next showing, so the running one goes.
  if (maskTween_) {
    maskTween_->Kill(false);
    maskTween_.reset();
  }
  if (engine::Panel* mask = LoadingMask.Get()) mask->gameObject()->SetActive(false);
}

void UIWindowController::OnLoadFinished(engine::Handle<UIWindowController> controller,
                                        engine::Handle<engine::Panel> mask,
                                        const UIWindowControllerMessagePtr& message,
                                        const UIWindowFinishedCallback& finishedCallback,
                                        std::optional<JsonValue> prefab) {
  PATCHABLE_STATIC_VOID(OnLoadFinished, controller, mask, message, finishedCallback, prefab);
  if (UIWindowController* self = controller.Get()) {
    // The mask is shared by all loads of this controller. If another is still running, its next
    // progress report below 1 shows the mask again.
    if (self->LoadingMask && self->LoadingMask->gameObject()->ActiveSelf()) self->HideLoadingMask();
  } else if (engine::Panel* orphanMask = mask.Get(); orphanMask && orphanMask->gameObject()->ActiveSelf()) {
    orphanMask->gameObject()->SetActive(false);
  }
  // A missing template is reported to the caller as a null window.
  if (!prefab) {
    if (finishedCallback) finishedCallback(nullptr);
  } else if (UIWindowController* self = controller.Get()) {
    engine::GameObject* copy = engine::SceneData::Instantiate(*prefab, self->gameObject());
    if (copy) {
      copy->SetName(message->Name);
      copy->SetActive(true);
      // Only starts the show routine: when the callback runs, the window has neither received its
      // data nor been shown. It is null if the copy has no UIWindow on its root object.
      UIWindow* window = self->SetWindowData(message, copy);
      if (finishedCallback) finishedCallback(window);
    } else {
      engine::Log::Error("The template of " + message->Name + " is not a scene object");
      if (finishedCallback) finishedCallback(nullptr);
    }
  }
  // Raised after failures too, and when the controller is gone, so a listener must expect
  // message->Window to be empty.
  OnCreateWindowCompleted.Raise(message);
}

UIWindow* UIWindowController::SetWindowData(const UIWindowControllerMessagePtr& message, engine::GameObject* copy) {
  PATCHABLE(SetWindowData, message, copy);
  UIWindow* window = copy->GetComponent<UIWindow>();
  if (!window) return nullptr;
  message->Window = window;
  StartRoutine(BeginSetWindowData(message, engine::Handle<UIWindow>(window)));
  return window;
}

engine::Routine UIWindowController::BeginSetWindowData(UIWindowControllerMessagePtr message,
                                                       engine::Handle<UIWindow> window) {
  PATCHABLE_ROUTINE(BeginSetWindowData, message, window);
  // Waiting lets the creation callback finish its work on the window before the data arrives.
  co_await engine::EndOfFrame{};
  // The window may have been destroyed during the wait.
  if (!window) co_return;
  engine::GameObject* object = window->gameObject();
  engine::SendMessage(object, "SetWindowData", message->Data, false);
  // Taking the data may destroy the window too, and object must not be used after that.
  if (!window) co_return;
  // Taking its data may have moved the window elsewhere: bring it back with its pose.
  const engine::Vector3 position = object->LocalPosition();
  // Position and scale are read before the change of parent and written back after it, because
  // that change can alter the local values.
  const engine::Vector3 scale = object->LocalScale();
  object->SetParent(gameObject(), true);
  object->SetLocalPosition(position);
  object->SetLocalScale(scale);
  // Read only now, so windows shown since the request are counted. A CustomDepth of 40 puts a
  // normal window whose lowest panel is at 10 on 41; zero or a negative value means MaxDepth.
  const int32_t depth = message->CustomDepth > 0 ? message->CustomDepth : MaxDepth();
  window->ShowWindow(depth);
}

}  // namespace qemo
