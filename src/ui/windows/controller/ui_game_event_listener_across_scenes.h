// The one kept behaviour that turns the root store's window and message-box keys into
// calls of the window controller and the message box window. It lives on a scene object
// that survives scene loads, so requests made while no scene has a window controller
// (during launch, during a scene change) wait for the next one.
#pragma once

#include <memory>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/routine.h"
#include "store/store.h"

namespace qemo {

class MessageBox;

class UIGameEventListenerAcrossScenes : public engine::Component {
 public:
  ~UIGameEventListenerAcrossScenes() override;
  static void Bind(engine::ClassBinder<UIGameEventListenerAcrossScenes>& c);

  // The listener currently registered; null when none.
  static UIGameEventListenerAcrossScenes* Current();

  // Shows a box with a fixed text; a developer's aid, called by nothing.
  void ShowATestMessageBox();

  void OnMessageBoxShowed(Store* sender, ObserverCallbackEventArgs& e);
  void OnMessageBoxClosed(Store* sender, ObserverCallbackEventArgs& e);
  void OnWindowShow(Store* sender, ObserverCallbackEventArgs& e);
  void OnWindowHide(Store* sender, ObserverCallbackEventArgs& e);
  void OnAlmsTagChanged(Store* sender, ObserverCallbackEventArgs& e);

  // A box whose window goes with its scene while still open (the loading screen's, when
  // the next scene is shown) is shown again from the next frame on, as soon as a window
  // controller is enabled. Closing its record meanwhile cancels it.
  void ShowInNextScene(std::shared_ptr<MessageBox> box);

  // Records waiting for a window controller, in request order.
  size_t WaitingCount() const;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // A request that waits for a window controller, listed until it is shown; closing its
  // record takes it off the list, which cancels it.
  struct Waiting {
    std::shared_ptr<MessageBox> box;
  };
  // Shows the box as soon as a window controller is enabled: at once when one is.
  engine::Routine WaitForController(std::shared_ptr<Waiting> waiting);
  // The same from the next frame on: the controllers of a scene being left are still
  // enabled in this one.
  engine::Routine WaitForNextController(std::shared_ptr<Waiting> waiting);
  // Takes the request off the waiting list; false when it was cancelled meanwhile.
  bool TakeWaiting(const std::shared_ptr<Waiting>& waiting);

  std::vector<std::shared_ptr<Waiting>> _waiting;
  static inline engine::Handle<UIGameEventListenerAcrossScenes> _current;
};

}  // namespace qemo
