// "GetItemsWindow", what the player gained (the server's "rewards" command builds its data
// {"content", "rewards": [{"gain": {"item"}}], "buttons": [{"buttonTexts", "buttonClicks"}]}):
// the text, one commodity cell per reward, and the template's one action button, which
// runs the last button entry's command URL. A press does not close the window by itself.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "lobby/windows/ui_commodity.h"

namespace qemo {

class UIGetItemsWindow : public engine::Component {
 public:
  static constexpr const char* WINDOW_NAME = "GetItemsWindow";

  ~UIGetItemsWindow() override;
  static void Bind(engine::ClassBinder<UIGetItemsWindow>& c);

  void SetWindowData(const engine::Argument& data);
  UICommodity* CreateItems(const JsonObjectPtr& reward);
  const std::vector<engine::Handle<UICommodity>>& Items() const { return _items; }

  // Set in the template.
  engine::Handle<engine::Grid> Container;
  engine::Handle<UICommodity> Template;
  engine::Handle<engine::Label> Text;

 private:
  std::vector<engine::Handle<UICommodity>> _items;
};

}  // namespace qemo
