// The emoji picker for one target seat, its window data the seat index: one item per
// element of the server configuration's "resource.emojiItems", each a copy of its template
// whose data-binding host runs the logic class HotfixClassName with the element as data
// and the seat's user id as "target". The viewer's own seat (0) or no configuration gives
// the short window without items. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/sprite.h"
#include "ui/binding/tree/data_behaviour.h"

namespace qemo {

class UIEmojiWindow : public engine::Component {
 public:
  static constexpr const char* WINDOW_NAME = "EmojiWindow";

  ~UIEmojiWindow() override;
  static void Bind(engine::ClassBinder<UIEmojiWindow>& c);

  // The window message: the items for that seat, after dropping those of the seat before
  // (a kept window is opened again for another seat). Backgrounds at MaxHeight with items,
  // at MinHeight without.
  void SetWindowData(int32_t index);
  // One item under Container: its sprite by "type" ("Icon_Bomb", "Icon_Flower", "Icon_Kiss",
  // "Icon_Hammer"; another type keeps the template's) at its native size, its host given
  // HotfixClassName and a deep copy of item with "target" = the user id at the seat, before
  // the host wakes. Nothing for a null item or without Container or Template.
  void CreateItem(const JsonObjectPtr& item);

  engine::Handle<engine::Grid> Container;
  // Kept inactive: each item's host must get its class and data before it wakes.
  engine::Handle<engine::GameObject> Template;
  std::vector<engine::ReferenceEntry<engine::Sprite>> BGs;
  std::string HotfixClassName = "UIEmojiButtonLogic";
  int32_t MaxHeight = 450;
  int32_t MinHeight = 305;

  int32_t Index() const { return _index; }
  // The item hosts by emoji type.
  const std::map<std::string, engine::Handle<DataBehaviour>>& Items() const { return _emojiList; }

 private:
  void SetBackgroundHeight(int32_t height);
  void ClearItems();

  int32_t _index = 0;
  std::map<std::string, engine::Handle<DataBehaviour>> _emojiList;
};

}  // namespace qemo
