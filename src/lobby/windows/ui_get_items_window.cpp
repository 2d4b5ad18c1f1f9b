/*
 * Turns the window's JSON data into what the player sees: the text first, then one cell per reward
 * under the grid, then the action button. SetWindowData drives it all and calls CreateItems for
 * the cells, whose handles are kept in _items. The button stores its command URL as text and hands
 * it to the CommandController when pressed.
 */
#include "lobby/windows/ui_get_items_window.h"

#include <memory>
#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "services/message_box.h"
#include "ui/windows/controller/ui_message_box_button.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIGetItemsWindow

namespace qemo {

UIGetItemsWindow::~UIGetItemsWindow() = default;

void UIGetItemsWindow::Bind(engine::ClassBinder<UIGetItemsWindow>& c) {
  c.Field("Container", &UIGetItemsWindow::Container)
      .Field("Template", &UIGetItemsWindow::Template)
      .Field("Text", &UIGetItemsWindow::Text)
      .Method("SetWindowData", &UIGetItemsWindow::SetWindowData);
}

void UIGetItemsWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  // Null both when the argument carries no JSON and when the JSON is no object, so the one check
  // below covers both cases.
  const JsonObjectPtr window = json ? json->Object() : nullptr;
  if (!window) {
    engine::Log::Warning("UIGetItemsWindow: the window data is no object; nothing is shown");
    return;
  }
  if (engine::Label* text = Text.Get()) text->SetText(JsonUtil::Get<std::string>(window, "content"));
  if (const JsonArrayPtr rewards = JsonUtil::GetArray(window, "rewards")) {
    for (const JsonValue& reward : *rewards) CreateItems(reward.Object());
    // The layout runs once, after the last cell is added, instead of once per cell.
    if (engine::Grid* grid = Container.Get()) grid->Reposition();
  }
  const std::vector<UIMessageBoxButton*> buttons = gameObject()->GetComponentsInChildren<UIMessageBoxButton>();
  const JsonArrayPtr entries = JsonUtil::GetArray(window, "buttons");
  // Without entries, or without a button in the template, the button keeps whatever the template
  // gave it.
  if (!entries || entries->empty() || buttons.empty()) return;
  // One action button: each entry replaces the one before, so the last one stays.
  for (const JsonValue& entry : *entries) {
    const JsonObjectPtr button = entry.Object();
    const std::string click = JsonUtil::Get<std::string>(button, "buttonClicks");
    // The click text is captured by value because the handler outlives this loop pass; the
    // string_view made on a press then points into the handler's own copy.
    buttons.front()->SetData(nullptr, ButtonData::Create(JsonUtil::Get<std::string>(button, "buttonTexts"), [click] {
      CommandController::Instance()->ProcessCommand(std::string_view(click));
    }));
  }
}

UICommodity* UIGetItemsWindow::CreateItems(const JsonObjectPtr& reward) {
  PATCHABLE(CreateItems, reward);
  engine::Grid* grid = Container.Get();
  // Without a grid the parent passed is null; without a resulting cell the method returns null and
  // _items stays as it was.
  UICommodity* cell = GameHelper::CreateChild<UICommodity>(grid ? grid->gameObject() : nullptr, Template.Get());
  if (!cell) return nullptr;
  cell->SetData(nullptr, reward);
  _items.emplace_back(cell);
  return cell;
}

}  // namespace qemo
