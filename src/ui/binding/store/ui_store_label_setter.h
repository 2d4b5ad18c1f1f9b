// Shows the value at Key on the label of its own object.
#pragma once

#include <string>

#include "engine/widgets/label.h"
#include "ui/binding/store/ui_store_setter.h"

namespace qemo {

class UIStoreLabelSetter : public UIStoreSetter {
 public:
  ~UIStoreLabelSetter() override;
  static void Bind(engine::ClassBinder<UIStoreLabelSetter>& c);

  // The value's text form (DataUtil::ToText).
  JsonValue DefaultConvert(const JsonValue& source) override;
  // A present value sets the text; an absent one (missing or null) leaves it.
  void OnTitleUpdated(const JsonValue& value);
  // Taken from the own object at first use and kept.
  engine::Label* Label();

  std::string Key;

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::Label> label;
  bool labelLooked = false;
};

}  // namespace qemo
