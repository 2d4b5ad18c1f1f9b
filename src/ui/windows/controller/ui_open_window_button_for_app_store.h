// A button that opens a named window, but turns into an advert button while the server
// configuration says the store review is in progress. The only behaviour of the client
// whose operations cannot be patched, so the review switch itself cannot be patched away.
#pragma once

#include <string>

#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIOpenWindowButtonForAppStore : public engine::Component {
 public:
  ~UIOpenWindowButtonForAppStore() override;
  static void Bind(engine::ClassBinder<UIOpenWindowButtonForAppStore>& c);

  bool Value() const { return _value; }
  // Also switches the picture: SpName while reviewing, NormalName otherwise.
  void SetValue(bool value);
  // The window data; called by nothing in the client.
  void SetButtonData(engine::Argument data);
  // The toolkit's click on this button's object.
  void OnClick();

  engine::GameObject* Window() const { return _window.Get(); }

  engine::Handle<engine::Sprite> View;
  std::string NormalName;
  std::string SpName;
  std::string WindowName;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OpenWindow();

  bool _value = false;
  engine::Argument _data;
  engine::Handle<engine::GameObject> _window;
};

}  // namespace qemo
