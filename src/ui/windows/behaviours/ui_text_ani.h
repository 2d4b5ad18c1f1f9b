// Cycles a label through a list of texts, one every Duration seconds of game time.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"

namespace qemo {

class UITextAni : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UITextAni>& c);

  // Shows the next text, starting over after the last; nothing without texts.
  void SetText();

  engine::Handle<engine::Label> Label;
  std::vector<std::string> Text;
  float Duration = 0.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  int _index = 0;
  float _delta = 0;
};

}  // namespace qemo
