// A checkbox or one option of a group. A tap flips it; turning one on turns off the
// others of its group (group 0: no group). In a group that may not be empty
// (optionCanBeNone false) a tap on the option that is on keeps it on. Its active sprite,
// if set, is shown (alpha 1) while it is on and hidden (alpha 0) while off; onChange
// targets run after each change, with Current() naming the toggle that changed.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/event_delegate.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

class Toggle : public Component {
 public:
  static void Bind(ClassBinder<Toggle>& c);

  bool Value() const { return value_; }
  // Turning it on turns off the enabled toggles of its group on active objects.
  void SetValue(bool value) { Set(value, true); }
  // As SetValue; without notify the onChange targets of this toggle are not run (those
  // of the group's others it turns off still are).
  void Set(bool value, bool notify);
  // The value authored in scene data (or last set through the "value" field), readable
  // before Start.
  bool StartsActive() const { return startsActive_; }
  int Group() const { return group_; }
  void SetGroup(int group) { group_ = group; }
  bool OptionCanBeNone() const { return optionCanBeNone_; }
  void SetOptionCanBeNone(bool can) { optionCanBeNone_ = can; }
  Widget* ActiveSprite() const { return activeSprite_.Get(); }
  void SetActiveSprite(Widget* widget);
  std::vector<EventDelegate>& OnChange() { return onChange_; }
  // Adds a change listener unless that target already has that method listed.
  void AddOnChange(Object* target, std::string method);
  // By identity, so that a target being destroyed still takes itself out.
  void RemoveOnChange(const Object* target, const std::string& method);

  // The toggle whose onChange targets are running; null outside a notification.
  static Toggle* Current();

  // The tap handler.
  void OnClick();

  // The option of that group that is on (enabled, on an active object), or null.
  static Toggle* GetActiveToggle(int group);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // While on, turns off the others of its group.
  void TurnOffOthers();
  void Show();

  bool value_ = false;
  bool startsActive_ = false;
  int group_ = 0;
  bool optionCanBeNone_ = false;
  Handle<Widget> activeSprite_;
  std::vector<EventDelegate> onChange_;
};

}  // namespace qemo::engine
