// One mail ("ReadMailWindow", window data: the mail object the list and the mail service
// hold): title, body, the attachment cells and one button, "领取" (claim) while the mail's
// attachments wait, else "删除" (delete). A claim keeps the window open; a delete hides it
// at once, without waiting for the answer.
//
// After this window's own claim the cells show their claimed marks and the button "删除"
// only when the mail is no longer waiting (the answer named it); otherwise the marks and
// "领取" stay, as the next tap claims again.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/ui_mail_gift.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIReadMailWindow : public engine::Component {
 public:
  static constexpr const char* CLAIM_TEXT = "领取";
  static constexpr const char* DELETE_TEXT = "删除";

  ~UIReadMailWindow() override;
  static void Bind(engine::ClassBinder<UIReadMailWindow>& c);

  void SetWindowData(const engine::Argument& data);
  void OnClickButton();
  void OnGetItems(Store* sender, ObserverCallbackEventArgs& e);
  UIMailGift* CreateItems(const JsonObjectPtr& attachment);

  const JsonObjectPtr& Data() const { return _data; }
  std::vector<UIMailGift*> Cells() const;

  // Set in the template.
  engine::Handle<engine::Label> Title;
  engine::Handle<engine::Label> Content;
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::GameObject> Items;
  engine::Handle<engine::Grid> ItemsContainer;
  engine::Handle<UIMailGift> Template;
  engine::Handle<engine::Label> ButtonText;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetButtonText();

  std::vector<engine::Handle<UIMailGift>> _itemList;
  JsonObjectPtr _data;
  int32_t _identity = 0;
};

}  // namespace qemo
