// Opens windows by name over whatever scene is showing. Every part opens, shows and hides
// windows through the static operations; the controllers the scenes hold do the loading
// and instantiating, and the class-wide state (the running-window list and three events)
// ties them and the windows together. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/runtime/routine.h"
#include "engine/tween/tween.h"
#include "engine/widgets/panel.h"

#define PATCH_CLASS UIWindowEvent

namespace qemo {

class UIWindow;

enum class UIWindowState : int32_t { None = 0, Show = 1, Hide = 2 };

// A creation request. Shared by every controller that takes it.
struct UIWindowControllerMessage {
  // The new copy's window, set just before it is shown; empty on reuse or without one.
  engine::Handle<UIWindow> Window;
  engine::Argument Data;
  std::string Name;
  // Above 0: the depth base for the new copy instead of MaxDepth.
  int32_t CustomDepth = 0;
};
using UIWindowControllerMessagePtr = std::shared_ptr<UIWindowControllerMessage>;

// A state request, answered by every live window of that name.
struct UIWindowMessage {
  UIWindowState State = UIWindowState::None;
  bool IsDone = false;
  engine::Argument Data;
  std::string Name;
  int32_t ControllerMaxDepth = 0;
};
using UIWindowMessagePtr = std::shared_ptr<UIWindowMessage>;

// Called with the window component of the copy (or the reused window), or null.
using UIWindowFinishedCallback = std::function<void(UIWindow* window)>;

// A multicast event whose handlers may be added or removed while it is raised: a handler
// removed during a raise is not called any more, one added takes part from the next raise.
template <class... A>
class UIWindowEvent {
 public:
  using Handler = std::function<void(A...)>;

  // The id to remove it by (never 0).
  int Add(Handler handler) {
    PATCH_TEMPLATE(A...);
    PATCHABLE(Add, handler);
    auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(handler), false});
    entries_.push_back(entry);
    return entry->id;
  }
  void Remove(int id) {
    PATCH_TEMPLATE(A...);
    PATCHABLE_VOID(Remove, id);
    for (auto& entry : entries_) {
      if (entry->id == id) entry->removed = true;
    }
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
  }
  void Raise(A... args) {
    PATCH_TEMPLATE(A...);
    PATCHABLE_VOID(Raise, args...);
    const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& entry : snapshot) {
      if (!entry->removed && entry->handler) entry->handler(args...);
    }
  }
  size_t Count() const {
    PATCH_TEMPLATE(A...);
    PATCHABLE(Count);
    return entries_.size();
  }

 private:
  struct Entry {
    int id;
    Handler handler;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

class UIWindowController : public engine::Component {
 public:
  using CreateWindowHandler = std::function<void(const UIWindowControllerMessagePtr&, const UIWindowFinishedCallback&)>;
  using CreateWindowCompletedHandler = std::function<void(const UIWindowControllerMessagePtr&)>;
  using SetWindowStateHandler = std::function<void(const UIWindowMessagePtr&)>;

  ~UIWindowController() override;
  static void Bind(engine::ClassBinder<UIWindowController>& c);

  // Scene data: look among the built-in templates before the asset bundles; the cover
  // shown while a template downloads.
  bool LoadFromResource = false;
  engine::Handle<engine::Panel> LoadingMask;

  static void CreateWindow(const std::string& name, UIWindowState state, const engine::Argument& data,
                           UIWindowFinishedCallback finishedCallback = {});
  // Reuses a running Monopolize window of that name (given the state and data), else asks
  // every enabled controller for a new copy, which is always shown. An empty name is
  // ignored.
  static void CreateWindow(const std::string& name, UIWindowState state, const engine::Argument& data,
                           int32_t customDepth, UIWindowFinishedCallback finishedCallback);
  // True when at least one live window of that name took the request.
  static bool SetWindowState(const std::string& name, UIWindowState state, const engine::Argument& data = {});
  // At least one controller is enabled.
  static bool Check();
  // Window data from a JSON object, or none for a null one (a null JSON value would still
  // be an argument to the receivers of "SetWindowData").
  static engine::Argument DataOf(const JsonObjectPtr& data);
  // The highest panel depth among shown windows outside (MaxDepth) and inside (TopDepth)
  // the stick-top band; 0 with none.
  static int32_t MaxDepth();
  static int32_t TopDepth();
  // Listed windows whose object is active, whatever their state.
  static int32_t WindowCount();
  // A window at the end of each showing; the list is emptied first when the active scene
  // is another than at the last call.
  static void AddWindow(UIWindow* window);
  static void RemoveWindow(UIWindow* window);

  static int AddOnCreateWindow(CreateWindowHandler handler);
  static void RemoveOnCreateWindow(int id);
  static int AddOnCreateWindowCompleted(CreateWindowCompletedHandler handler);
  static void RemoveOnCreateWindowCompleted(int id);
  static int AddOnSetWindowState(SetWindowStateHandler handler);
  static void RemoveOnSetWindowState(int id);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Listed {
    UIWindow* window;  // to remove it by, also while it is being destroyed
    engine::Handle<UIWindow> live;
  };

  void UIWindowController_OnCreateWindow(const UIWindowControllerMessagePtr& message,
                                         const UIWindowFinishedCallback& finishedCallback);
  void OnLoadProgress(float progress);
  static void OnLoadFinished(engine::Handle<UIWindowController> controller, engine::Handle<engine::Panel> mask,
                             const UIWindowControllerMessagePtr& message,
                             const UIWindowFinishedCallback& finishedCallback, std::optional<JsonValue> prefab);
  void HideLoadingMask();
  // Hands a new copy to the show routine; the copy's window, or null.
  UIWindow* SetWindowData(const UIWindowControllerMessagePtr& message, engine::GameObject* copy);
  engine::Routine BeginSetWindowData(UIWindowControllerMessagePtr message, engine::Handle<UIWindow> window);

  static std::vector<UIWindow*> LiveWindows();

  static inline int32_t _controllerCount = 0;
  static inline UIWindowEvent<const UIWindowControllerMessagePtr&, const UIWindowFinishedCallback&> OnCreateWindow;
  static inline UIWindowEvent<const UIWindowControllerMessagePtr&> OnCreateWindowCompleted;
  static inline UIWindowEvent<const UIWindowMessagePtr&> OnSetWindowState;
  static inline std::vector<Listed> _runningWindows;
  static inline std::optional<std::string> _currentStackLevelName;

  int createSubscription_ = 0;
  engine::TweenPtr maskTween_;
};

}  // namespace qemo

#undef PATCH_CLASS
