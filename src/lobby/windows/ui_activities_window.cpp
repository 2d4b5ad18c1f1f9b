/*
 * Shows the running activities as a column of tabs and the chosen one's content beside it.
 * Enabling the window subscribes to the activities answer and asks for the list; the answer is
 * sorted and turned into tabs, and the first tab is switched on. A tab that goes on sends its
 * entry back through SetActivity, which fills in text, button and picture. The entry kept in
 * _shown ties the parts together: a picture loads later, and is put up only if its entry is still
 * the one shown.
 */
#include "lobby/windows/ui_activities_window.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/resources/texture.h"
#include "lobby/services/activities_controller.h"
#include "net/commands/command_controller.h"
#include "services/cache.h"
#include "services/message_box.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

// The PATCHABLE lines that open the methods below give only a method name; the class comes from
// this macro, so it has to stand before the first of them.
#define PATCH_CLASS UIActivitiesWindow

namespace qemo {

UIActivitiesWindow::~UIActivitiesWindow() = default;

void UIActivitiesWindow::Bind(engine::ClassBinder<UIActivitiesWindow>& c) {
  c.Field("ScrollView", &UIActivitiesWindow::ScrollView)
      .Field("ButtonContainer", &UIActivitiesWindow::ButtonContainer)
      .Field("ButtonTemplate", &UIActivitiesWindow::ButtonTemplate)
      .Field("Image", &UIActivitiesWindow::Image)
      .Field("Button", &UIActivitiesWindow::Button)
      .Field("Content", &UIActivitiesWindow::Content)
      .Field("ContentScrollView", &UIActivitiesWindow::ContentScrollView)
      .Method("SetActivity", &UIActivitiesWindow::SetActivity);
}

void UIActivitiesWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Register(
      this, ActivitiesController::GOT_ACTIVITIES, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGot(sender, e); },
      0);
  // Asked only after the handler is registered, so an answer that comes back during this very call
  // is still received.
  root->Do(ActivitiesController::GET_ACTIVITIES, JsonUtil::CreateIdentity());
}

// Ends the subscription, so a late list changes nothing, and frees the pictures loaded under this
// window's group. The tabs themselves stay until the next list replaces them.
void UIActivitiesWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
  Cache::ClearMemory(TEXTURE_GROUP);
}

void UIActivitiesWindow::OnGot(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGot, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  // An answer without an object leaves the present tabs alone. An object without an "activities"
  // array goes on, and ends with no tabs.
  if (!context) return;
  std::vector<JsonObjectPtr> entries;
  if (const JsonArrayPtr activities = JsonUtil::GetArray(context, "activities")) {
    for (size_t i = 0; i < activities->size(); ++i) {
      if ((*activities)[i].IsObject()) {
        entries.push_back((*activities)[i].Object());
      } else {
        engine::Log::Warning("UIActivitiesWindow: activities[" + std::to_string(i) + "] is no object; left out");
      }
    }
  }
  // Highest "order" first, with equal values left in the order received: orders 1, 3, 3 become the
  // first 3, the second 3, then 1. Sorting has to come before the tabs are made, because the first
  // one made is the one switched on.
  std::stable_sort(entries.begin(), entries.end(), [](const JsonObjectPtr& a, const JsonObjectPtr& b) {
    return JsonUtil::Get<int32_t>(a, "order") > JsonUtil::Get<int32_t>(b, "order");
  });
  ClearTabs();
  for (const JsonObjectPtr& entry : entries) CreateItems(entry);
  // Laid out once, after the old tabs are inactive and the new ones all exist.
  if (engine::Grid* grid = ButtonContainer.Get()) grid->Reposition();
}

void UIActivitiesWindow::ClearTabs() {
  PATCHABLE_VOID(ClearTabs);
  for (const auto& tab : _tabs) {
    if (UIActivityButton* button = tab.Get()) {
      // Out of the radio group at once; the object goes at the end of the frame.
      button->gameObject()->SetActive(false);
      engine::Runtime::Current()->Destroy(button->gameObject());
    }
  }
  _tabs.clear();
}

void UIActivitiesWindow::CreateItems(const JsonObjectPtr& entry) {
  PATCHABLE_VOID(CreateItems, entry);
  engine::Grid* grid = ButtonContainer.Get();
  // A missing grid or template ends in no tab. Nothing is then added to _tabs, so the next entry
  // takes over the same number and, if none came before it, the role of first tab.
  UIActivityButton* tab = GameHelper::CreateChild(grid ? grid->gameObject() : nullptr, ButtonTemplate.Get());
  if (!tab) return;
  // Named by place, so that a tap (or a test) can name one.
  tab->gameObject()->SetName("Tab" + std::to_string(_tabs.size()));
  // Must precede switching the toggle on: the notification leads to OnClickToggle, which sends
  // nothing without a window and passes on the entry stored here.
  tab->SetData(gameObject(), entry);
  if (_tabs.empty()) {
    if (engine::Toggle* toggle = tab->Toggle.Get()) toggle->Set(true, true);
  }
  _tabs.emplace_back(tab);
}

void UIActivitiesWindow::SetActivity(const JsonValue& value) {
  PATCHABLE_VOID(SetActivity, value);
  const JsonObjectPtr entry = value.Object();
  // Set before ShowPicture, which takes _shown as the mark of the request it starts.
  _shown = entry;
  ShowPicture(JsonUtil::Get<std::string>(entry, "background"));

  const std::string content = JsonUtil::Get<std::string>(entry, "content");
  // An entry without text hides the whole text area; the label then keeps its old text out of
  // sight. With text, the area is scrolled back to its start, since the last activity may have
  // been scrolled down.
  if (engine::ScrollView* area = ContentScrollView.Get()) area->gameObject()->SetActive(!content.empty());
  if (!content.empty()) {
    if (engine::Label* label = Content.Get()) label->SetText(content);
    if (engine::ScrollView* area = ContentScrollView.Get()) area->ResetPosition();
  }

  const JsonArrayPtr buttons = JsonUtil::GetArray(entry, "buttons");
  UIMessageBoxButton* button = Button.Get();
  if (!button) return;
  button->gameObject()->SetActive(buttons && !buttons->empty());
  if (!buttons) return;
  // One action button: each entry in turn, the last one stays.
  for (const JsonValue& element : *buttons) {
    const JsonObjectPtr data = element.Object();
    const std::string click = JsonUtil::Get<std::string>(data, "click");
    // The command text is captured by value, so the button can run it long after this loop. With
    // entries "A" and "B" the button ends up showing and running "B".
    button->SetData(nullptr, ButtonData::Create(JsonUtil::Get<std::string>(data, "text"), [click] {
      CommandController::Instance()->ProcessCommand(std::string_view(click));
    }));
  }
}

void UIActivitiesWindow::ShowPicture(const std::string& url) {
  PATCHABLE_VOID(ShowPicture, url);
  engine::TextureWidget* image = Image.Get();
  if (!image) return;
  // Cleared before loading, so the last activity's picture is not seen beside the new text, and an
  // entry without a URL shows none.
  image->SetMainTexture(nullptr);
  if (url.empty()) return;
  engine::Handle<UIActivitiesWindow> self(this);
  const JsonObjectPtr entry = _shown;
  Cache::GetWwwTexture(
      url,
      [self, entry](const OperationPtr& operation) {
        UIActivitiesWindow* window = self.Get();
        if (!window || !operation || operation->State() != OperationState::Successful) return;
        const std::string title = JsonUtil::Get<std::string>(entry, "title");
        // Another tab chosen meanwhile: its own picture is on its way.
        if (window->_shown != entry) {
          // If tab A's picture is still loading when B is chosen, _shown is B's entry while the
          // captured one is A's, so A's picture is dropped.
          engine::Log::Info("UIActivitiesWindow: the picture of \"" + title + "\" came after another tab; dropped");
          return;
        }
        // The pointer form of any_cast gives null when the result holds another type, where the
        // reference form would throw; the texture inside may be null too, hence both tests below.
        const auto* texture = std::any_cast<engine::TexturePtr>(&operation->Result);
        if (engine::TextureWidget* picture = window->Image.Get(); picture && texture && *texture) {
          picture->SetMainTexture(*texture);
          engine::Log::Info("UIActivitiesWindow: the picture of \"" + title + "\" shown, " +
                            std::to_string((*texture)->Width()) + "x" + std::to_string((*texture)->Height()));
        }
      },
      TEXTURE_GROUP, false);
}

// Handles whose tab is already gone are skipped, so the result can be shorter than _tabs; the
// order is kept.
std::vector<UIActivityButton*> UIActivitiesWindow::Tabs() const {
  PATCHABLE(Tabs);
  std::vector<UIActivityButton*> tabs;
  for (const auto& tab : _tabs) {
    if (UIActivityButton* t = tab.Get()) tabs.push_back(t);
  }
  return tabs;
}

JsonObjectPtr UIActivitiesWindow::Shown() const {
  PATCHABLE(Shown);
  return _shown;
}

}  // namespace qemo
