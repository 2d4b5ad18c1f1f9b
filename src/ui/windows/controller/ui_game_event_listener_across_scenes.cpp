/*
 * Turns root-store notifications into window and message-box calls. OnEnable claims the static
 * _current slot and subscribes, and OnDisable gives both up, so only the instance in the slot
 * subscribes. A message-box request becomes an entry in _waiting, and a routine waits on
 * UIWindowController::Check before it takes the entry and shows the box. Being listed is the
 * permission to show: if a close request removes the entry first, the routine ends without showing
 * anything. Window and alms requests skip this list and go straight to the window controller.
 */
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"

#include <algorithm>
#include <functional>
#include <string>

#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIGameEventListenerAcrossScenes

namespace qemo {

namespace {

constexpr const char* ALMS_WINDOW = "AlmsWindow";

// A context that is not a message box counts as none.
std::shared_ptr<MessageBox> BoxOf(const Context& context) {
  const auto* box = context.Get<std::shared_ptr<MessageBox>>();
  return box ? *box : nullptr;
}

}  // namespace

UIGameEventListenerAcrossScenes::~UIGameEventListenerAcrossScenes() = default;

void UIGameEventListenerAcrossScenes::Bind(engine::ClassBinder<UIGameEventListenerAcrossScenes>& c) {
  c.Method("ShowATestMessageBox", &UIGameEventListenerAcrossScenes::ShowATestMessageBox);
}

UIGameEventListenerAcrossScenes* UIGameEventListenerAcrossScenes::Current() {
  PATCHABLE_STATIC(Current);
  return _current.Get();
}

void UIGameEventListenerAcrossScenes::Start() {
  PATCHABLE_VOID(Start);
  gameObject()->runtime().DontDestroyOnLoad(gameObject());
}

void UIGameEventListenerAcrossScenes::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // A second listener destroys its own object and subscribes to nothing. Because it returns before
  // touching _current, its later OnDisable fails the Refers test and leaves the first listener
  // registered.
  if (UIGameEventListenerAcrossScenes* current = _current.Get(); current && current != this) {
    gameObject()->runtime().Destroy(gameObject());
    return;
  }
  _current = this;
  Store* root = Store::Root();
  // The callbacks capture a raw this, so each subscription names this as its owner: the single
  // Unregister(this) in OnDisable then covers them all.
  root->Register(this, MessageBoxController::SHOWED,
                 [this](Store* s, ObserverCallbackEventArgs& e) { OnMessageBoxShowed(s, e); });
  root->Register(this, MessageBoxController::CLOSED,
                 [this](Store* s, ObserverCallbackEventArgs& e) { OnMessageBoxClosed(s, e); });
  root->Register(this, StorePath::WINDOW_SHOW, [this](Store* s, ObserverCallbackEventArgs& e) { OnWindowShow(s, e); });
  root->Register(this, StorePath::WINDOW_HIDE, [this](Store* s, ObserverCallbackEventArgs& e) { OnWindowHide(s, e); });
  root->Updated(this, ResourceKeys::ALMS_TAG_PATH,
                [this](Store* s, ObserverCallbackEventArgs& e) { OnAlmsTagChanged(s, e); });
}

void UIGameEventListenerAcrossScenes::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Refers, not Get: a listener being destroyed reads as gone, yet must still unregister.
  if (!_current.Refers(this)) return;
  // Frees the slot for the next listener. If a merely disabled listener stayed in it, a new one
  // would destroy itself in OnEnable.
  _current = nullptr;
  Store::Root()->Unregister(this);
}

void UIGameEventListenerAcrossScenes::OnMessageBoxShowed(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnMessageBoxShowed, sender, e.Context);
  // The box is null when the context holds none; such an entry still waits, and ShowMessageBox
  // then ignores it. Each request gets an entry of its own, so one box requested twice is listed
  // twice.
  auto waiting = std::make_shared<Waiting>(Waiting{BoxOf(e.Context)});
  // Must come before StartRoutine: with a controller ready the routine reaches TakeWaiting at
  // once, and an unlisted request would count as cancelled.
  _waiting.push_back(waiting);
  // Shown within the request when a controller is enabled; otherwise it waits listed.
  StartRoutine(WaitForController(waiting));
}

// The entry is taken by value so that the suspended routine shares its ownership and can still
// compare it after the list has dropped it.
engine::Routine UIGameEventListenerAcrossScenes::WaitForController(std::shared_ptr<Waiting> waiting) {
  PATCHABLE_ROUTINE(WaitForController, waiting);
  std::function<bool()> ready = &UIWindowController::Check;
  co_await engine::WaitUntil(ready);
  // Checked after the wait, because the record may have been closed while the routine was
  // suspended.
  if (TakeWaiting(waiting)) UIMessageBox::ShowMessageBox(waiting->box);
}

// Called by UIMessageBox::OnDestroy for a box that was still open. The request is listed at once,
// although its routine skips a frame first, so a close during that frame already cancels it.
void UIGameEventListenerAcrossScenes::ShowInNextScene(std::shared_ptr<MessageBox> box) {
  PATCHABLE_VOID(ShowInNextScene, box);
  if (!box) return;
  auto waiting = std::make_shared<Waiting>(Waiting{std::move(box)});
  _waiting.push_back(waiting);
  StartRoutine(WaitForNextController(waiting));
}

engine::Routine UIGameEventListenerAcrossScenes::WaitForNextController(std::shared_ptr<Waiting> waiting) {
  PATCHABLE_ROUTINE(WaitForNextController, waiting);
  co_await engine::NextFrame{};
  co_await WaitForController(waiting);
}

// Compares entries by pointer, not by the box they hold. With two entries for one box, taking the
// first leaves the second listed, and taking the first again returns false.
bool UIGameEventListenerAcrossScenes::TakeWaiting(const std::shared_ptr<Waiting>& waiting) {
  PATCHABLE(TakeWaiting, waiting);
  auto it = std::find(_waiting.begin(), _waiting.end(), waiting);
  if (it == _waiting.end()) return false;
  _waiting.erase(it);
  return true;
}

size_t UIGameEventListenerAcrossScenes::WaitingCount() const {
  PATCHABLE(WaitingCount);
  return _waiting.size();
}

void UIGameEventListenerAcrossScenes::OnMessageBoxClosed(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnMessageBoxClosed, sender, e.Context);
  std::shared_ptr<MessageBox> box = BoxOf(e.Context);
  // A record closed while it still waits for a controller must not appear later: its
  // routine finds it no longer listed.
  if (box) std::erase_if(_waiting, [&](const std::shared_ptr<Waiting>& w) { return w->box == box; });
  // Covers the other stage, a box already on screen. A null box does nothing here and also skips
  // the erase above, where it would otherwise match waiting entries without a box.
  UIMessageBox::HideMessage(box);
}

void UIGameEventListenerAcrossScenes::OnWindowShow(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnWindowShow, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) {
    engine::Log::Warning(std::string(StorePath::WINDOW_SHOW) + " needs an object with a window name");
    return;
  }
  // The nested object becomes the window's data: {"name": "Shop", "context": {"id": 3}} asks for
  // the window Shop with {"id": 3}.
  JsonObjectPtr data = JsonUtil::GetObject(context, "context");
  UIWindowController::CreateWindow(JsonUtil::Get<std::string>(context, "name"), UIWindowState::Show,
                                   UIWindowController::DataOf(data), nullptr);
}

void UIGameEventListenerAcrossScenes::OnWindowHide(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnWindowHide, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) {
    engine::Log::Warning(std::string(StorePath::WINDOW_HIDE) + " needs an object with a window name");
    return;
  }
  UIWindowController::SetWindowState(JsonUtil::Get<std::string>(context, "name"), UIWindowState::Hide,
                                     engine::Argument());
}

void UIGameEventListenerAcrossScenes::OnAlmsTagChanged(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnAlmsTagChanged, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // An absent value is no decision: the window is neither opened nor hidden, and no warning is
  // logged.
  if (value.IsNull()) return;
  if (!value.IsBool()) {
    engine::Log::Warning(std::string(ResourceKeys::ALMS_TAG_PATH) +
                         " is not a boolean; the alms window is left as it is");
    return;
  }
  if (*value.If<bool>()) {
    // Read on each change to true, so the window gets the configuration as it stands then.
    JsonObjectPtr config = ResourceController::Instance()->GetEnvironmentVariable<JsonObjectPtr>("alms.config");
    UIWindowController::CreateWindow(ALMS_WINDOW, UIWindowState::Show, UIWindowController::DataOf(config), nullptr);
  } else {
    UIWindowController::SetWindowState(ALMS_WINDOW, UIWindowState::Hide, engine::Argument());
  }
}

void UIGameEventListenerAcrossScenes::ShowATestMessageBox() {
  PATCHABLE_VOID(ShowATestMessageBox);
  // Goes directly to the message box window, so unlike a store request it is not listed and does
  // not wait for a controller.
  UIMessageBox::ShowMessageBox(MessageBox::Create("测试弹窗", nullptr));
}

}  // namespace qemo
