// One tab of the activities window: the activity's title; its toggle, one of the tab
// column's radio group, shows the activity when it is switched on.
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/toggle.h"

namespace qemo {

class UIActivityButton : public engine::Component {
 public:
  static constexpr const char* SET_ACTIVITY = "SetActivity";

  ~UIActivityButton() override;
  static void Bind(engine::ClassBinder<UIActivityButton>& c);

  // Keeps both; the label shows the entry's "title".
  void SetData(engine::GameObject* window, JsonObjectPtr entry);
  // The toggle's change: while on, the window shows this tab's activity ("SetActivity").
  void OnClickToggle();

  JsonObjectPtr Entry() const;

  // Set in the template.
  engine::Handle<engine::Label> Text;
  engine::Handle<engine::Toggle> Toggle;

 private:
  engine::Handle<engine::GameObject> _window;
  JsonObjectPtr _entry;
};

}  // namespace qemo
