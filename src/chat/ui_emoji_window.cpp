/*
 * Turns the configured emoji list into items under a grid for one seat and sizes the backgrounds
 * to match. SetWindowData drives it: it stores the seat first, because CreateItem looks up the
 * user id by it, then drops the former items, builds the new ones and has the grid lay them out
 * once at the end. _emojiList holds the item hosts by type and is emptied together with the grid.
 */
#include "chat/ui_emoji_window.h"

#include <utility>

#include "board/board_read.h"
#include "board/board_tree.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"

#define PATCH_CLASS UIEmojiWindow

namespace qemo {

namespace {

// The item's sprite by emoji type; null keeps the template's.
const char* IconOf(const std::string& type) {
  if (type == "bomb") return "Icon_Bomb";
  if (type == "flower") return "Icon_Flower";
  if (type == "kiss") return "Icon_Kiss";
  if (type == "hammer") return "Icon_Hammer";
  return nullptr;
}

}  // namespace

UIEmojiWindow::~UIEmojiWindow() = default;

void UIEmojiWindow::Bind(engine::ClassBinder<UIEmojiWindow>& c) {
  c.Field("Container", &UIEmojiWindow::Container)
      .Field("Template", &UIEmojiWindow::Template)
      .Field("BGs", &UIEmojiWindow::BGs)
      .Field("HotfixClassName", &UIEmojiWindow::HotfixClassName)
      .Field("MaxHeight", &UIEmojiWindow::MaxHeight)
      .Field("MinHeight", &UIEmojiWindow::MinHeight)
      .Method("SetWindowData", &UIEmojiWindow::SetWindowData);
}

void UIEmojiWindow::SetWindowData(int32_t index) {
  PATCHABLE_VOID(SetWindowData, index);
  _index = index;
  // Items are made for one seat: a window kept and opened again for another seat must not
  // throw at the one before.
  ClearItems();
  const JsonArrayPtr items = Store::Root()->GetArray(ResourceKeys::EMOJI_ITEMS_PATH);
  // Seat 0 and a missing list end here, after ClearItems, so nothing of the former seat stays in
  // the short window.
  if (!items || index == 0) {
    SetBackgroundHeight(MinHeight);
    return;
  }
  SetBackgroundHeight(MaxHeight);
  for (size_t i = 0; i < items->size(); ++i) {
    const JsonObjectPtr item = (*items)[i].Object();
    if (!item) {
      engine::Log::Warning(std::string(ResourceKeys::EMOJI_ITEMS_PATH) + "[" + std::to_string(i) +
                           "] is no object: no emoji item for it");
      continue;
    }
    CreateItem(item);
  }
  if (engine::Grid* grid = Container.Get()) grid->Reposition();
}

void UIEmojiWindow::CreateItem(const JsonObjectPtr& item) {
  PATCHABLE_VOID(CreateItem, item);
  engine::Grid* grid = Container.Get();
  engine::GameObject* original = Template.Get();
  if (!item || !grid || !original) return;
  // "target" is written into this copy, so the configuration element held by the store stays as it
  // was.
  JsonObjectPtr copy = JsonUtil::Copy(item);
  // A copy comes to life as its original is: an inactive one waits for its class and data.
  const bool wasActive = original->ActiveSelf();
  original->SetActive(false);
  engine::GameObject* child = engine::Instantiate(*original, grid->gameObject());
  // Restored before the null check, so that a failed copy does not leave the template switched
  // off.
  original->SetActive(wasActive);
  if (!child) return;
  // The copy drops the template's own placement and starts neutral under the grid, whose
  // Reposition then places it.
  child->SetLocalPosition({});
  child->SetLocalRotation({});
  child->SetLocalScale({1, 1, 1});
  child->SetLayer(grid->gameObject()->Layer());

  const std::string type = JsonUtil::Get<std::string>(copy, "type");
  // Named by its emoji, so that each item can be told (and tapped) by name.
  if (!type.empty()) child->SetName(type);
  if (engine::Sprite* sprite = child->GetComponent<engine::Sprite>()) {
    if (const char* icon = IconOf(type)) sprite->SetSpriteName(icon);
    sprite->MakePixelPerfect();
  }
  // Read once per item: a seat that changes its user later needs SetWindowData again to get the
  // new id.
  copy->Set("target", BoardRead::IntOf(Store::Root()->GetObj(BoardTree::SeatPath(_index) + ".uid")));
  DataBehaviour* host = child->GetComponent<DataBehaviour>();
  if (host) {
    // The class name goes in before the data, and both before SetActive(true) below wakes the
    // item.
    host->HotfixClassName = HotfixClassName;
    host->SetWindowData(copy);
  } else {
    engine::Log::Warning(Describe() + ": the emoji item's template has no data-binding host");
  }
  child->SetActive(true);
  // One host per type: a second item of the same type takes the first one's place here, though
  // both stay in the grid. Without a host the entry is null.
  _emojiList[type] = host;
}

void UIEmojiWindow::SetBackgroundHeight(int32_t height) {
  PATCHABLE_VOID(SetBackgroundHeight, height);
  for (const engine::ReferenceEntry<engine::Sprite>& bg : BGs) {
    if (engine::Sprite* sprite = bg.target.Get()) sprite->SetHeight(height);
  }
}

void UIEmojiWindow::ClearItems() {
  PATCHABLE_VOID(ClearItems);
  _emojiList.clear();
  engine::Grid* grid = Container.Get();
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!grid || !runtime) return;
  for (engine::GameObject* child : grid->gameObject()->Children()) {
    // The template may itself sit under the grid and must outlive the items, as the next
    // CreateItem copies it again.
    if (child != Template.Get()) runtime->Destroy(child);
  }
}

}  // namespace qemo
