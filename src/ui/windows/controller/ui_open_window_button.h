// A button that opens a named window from scene data alone, with window data made from a
// key and value list; while the window it opened lives, a click shows it again instead of
// loading a new copy.
#pragma once

#include <string>
#include <vector>

#include "core/base_arg.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class UIOpenWindowButton : public engine::Component {
 public:
  ~UIOpenWindowButton() override;
  static void Bind(engine::ClassBinder<UIOpenWindowButton>& c);

  // The toolkit's click on this button's object.
  void OnClick();

  bool HasData = false;
  std::string WindowName;
  std::vector<BaseArg> Items;

  // The last window data built, and the window this button opened.
  const JsonObjectPtr& Data() const { return _data; }
  engine::GameObject* Window() const { return _window.Get(); }

 private:
  JsonObjectPtr _data;
  engine::Handle<engine::GameObject> _window;
};

}  // namespace qemo
