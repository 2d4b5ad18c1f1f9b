// The activities window: a column of tabs, one per running activity (highest "order"
// first), and for the chosen one its picture from a URL, its text and one action button
// that runs a server command. It asks the activities service for the list each time it is
// enabled; a list that arrives while tabs are shown takes their place, its first tab on.
// Its pictures are kept in the texture memory group "UIActivitiesWindow" while it is
// enabled; a picture that arrives after another tab was chosen is dropped.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/texture_widget.h"
#include "lobby/windows/ui_activity_button.h"
#include "store/observer.h"
#include "ui/windows/controller/ui_message_box_button.h"

namespace qemo {

class Store;

class UIActivitiesWindow : public engine::Component {
 public:
  static constexpr const char* TEXTURE_GROUP = "UIActivitiesWindow";

  ~UIActivitiesWindow() override;
  static void Bind(engine::ClassBinder<UIActivitiesWindow>& c);

  // Any identity: the tabs of the list, sorted (a stable sort, highest order first).
  void OnGot(Store* sender, ObserverCallbackEventArgs& e);
  // One tab; the first one made is switched on, with notification.
  void CreateItems(const JsonObjectPtr& entry);
  // The message of a tab switched on: picture, text and action button of the entry.
  void SetActivity(const JsonValue& entry);

  std::vector<UIActivityButton*> Tabs() const;
  // The entry shown last; null before any.
  JsonObjectPtr Shown() const;

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::Grid> ButtonContainer;
  engine::Handle<UIActivityButton> ButtonTemplate;
  engine::Handle<engine::TextureWidget> Image;
  engine::Handle<UIMessageBoxButton> Button;
  engine::Handle<engine::Label> Content;
  engine::Handle<engine::ScrollView> ContentScrollView;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ClearTabs();
  void ShowPicture(const std::string& url);

  std::vector<engine::Handle<UIActivityButton>> _tabs;
  JsonObjectPtr _shown;
};

}  // namespace qemo
