// The emoji window from its template: its heights and items by seat and configuration,
// each item's host woken with its class and a copy of its element aimed at the seat's
// player, and a kept window opened again for another seat.
#include "chat/ui_emoji_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_fixture.h"
#include "chat/ui_emoji_button_logic.h"
#include "content/resource_keys.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/atlas.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/messages.h"
#include "store/loom.h"
#include "store/store_path.h"

namespace qemo::test {
namespace {

// One element for each type that has an icon of its own, in the order the items must appear.
constexpr const char* FOUR = R"([{"type": "bomb"}, {"type": "kiss"}, {"type": "flower"}, {"type": "hammer"}])";
// The viewer sits at index 0. Opened for seat 2 the window aims at uid 1234, for seat 3 at uid 77.
constexpr const char* SEATS = R"([{"uid": 9}, {"uid": 5}, {"uid": 1234}, {"uid": 77}])";

// Opens the real window template for a seat, with players and item configuration taken from the
// global store, and reads back its heights, items and their data. Throws made by clicking an item
// arrive at the BOARD_DO observer and collect in sent.
class UIEmojiWindowTest : public ChatTest {
 protected:
  UIEmojiWindowTest() {
    Loom::Instantiate();
    Store::Root()->Set(StorePath::BOARD_PLAYERS, ParseJson(SEATS));
    Store::Root()->Register(this, StorePath::BOARD_DO, [this](Store*, ObserverCallbackEventArgs& e) {
      sent.push_back(WriteJson(e.Context.Json()));
    });
  }
  ~UIEmojiWindowTest() override {
    Store::Root()->Unregister(this);
    Store::Root()->Set(StorePath::BOARD_PLAYERS, JsonValue());
    // Both paths live in the root store, which outlasts the test; a configuration left there would
    // give items to a later window that expects none.
    Store::Root()->Set(ResourceKeys::EMOJI_ITEMS_PATH, JsonValue());
  }
  UIEmojiWindow* Make() {
    const auto tree = engine::BuiltinResources::FindWindow(UIEmojiWindow::WINDOW_NAME);
    EXPECT_TRUE(tree.has_value());
    if (!tree) return nullptr;
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    runtime.Step(0.02);
    return object ? object->GetComponent<UIEmojiWindow>() : nullptr;
  }
  // The window's message, as the window system sends it.
  void Open(UIEmojiWindow* window, int index) {
    // The seat index travels boxed in a JsonValue. The frame after it lets the new items wake and
    // the old ones go before a test looks at them.
    engine::SendMessage(window->gameObject(), "SetWindowData", JsonValue(index));
    runtime.Step(0.02);
  }
  static std::vector<engine::GameObject*> Items(UIEmojiWindow* window) {
    std::vector<engine::GameObject*> items;
    for (engine::GameObject* child : window->Container->gameObject()->Children()) {
      // Destroyed and inactive children are left out, so items of an earlier opening do not count.
      if (!child->IsDestroyed() && child->ActiveSelf()) items.push_back(child);
    }
    return items;
  }
  static std::string Names(UIEmojiWindow* window) {
    std::string text;
    for (engine::GameObject* item : Items(window)) {
      text += (text.empty() ? "" : " ") + item->Name() + ":" + item->GetComponent<engine::Sprite>()->SpriteName();
    }
    return text;
  }
  static std::string Heights(UIEmojiWindow* window) {
    std::string text;
    for (const auto& bg : window->BGs) text += (text.empty() ? "" : " ") + std::to_string(bg.target->Height());
    return text;
  }
  static JsonObjectPtr DataOf(engine::GameObject* item) {
    DataBehaviour* host = item->GetComponent<DataBehaviour>();
    // Null when the item has no host or the host no source, which writes differently from an
    // expected object and fails the comparison.
    return host && host->Source() ? host->Source()->Data : nullptr;
  }

  std::vector<std::string> sent;
};

TEST_F(UIEmojiWindowTest, HeightsAndItemsFollowTheSeatAndTheConfiguration) {
  struct Case {
    const char* items;  // null: no configuration
    int index;
    const char* heights;
    const char* shown;
    const char* firstData;
  };
  // The window is tall (450) when there is something to throw and short (305) when there is not:
  // at the viewer's own seat or without a configuration. In the last case the bare 5 is skipped
  // while its neighbours still show, and "target" is added behind the members the element already
  // had.
  for (const Case& c : std::vector<Case>{
           {FOUR, 2, "450 450", "bomb:Icon_Bomb kiss:Icon_Kiss flower:Icon_Flower hammer:Icon_Hammer",
            R"({"type":"bomb","target":1234})"},
           {FOUR, 0, "305 305", "", nullptr},
           {nullptr, 2, "305 305", "", nullptr},
           // Other members pass through; an unknown type keeps the template's sprite.
           {R"([{"type": "kiss", "extra": {"n": 7}}, {"type": "confetti"}, 5])", 3, "450 450",
            "kiss:Icon_Kiss confetti:Icon_Emoji", R"({"type":"kiss","extra":{"n":7},"target":77})"},
       }) {
    SCOPED_TRACE(std::string(c.items ? c.items : "none") + " seat " + std::to_string(c.index));
    // Set before the window is made and opened, as the items are built from what the store holds
    // at that time.
    Store::Root()->Set(ResourceKeys::EMOJI_ITEMS_PATH, c.items ? ParseJson(c.items) : JsonValue());
    UIEmojiWindow* window = Make();
    ASSERT_NE(window, nullptr);
    Open(window, c.index);
    EXPECT_EQ(window->Index(), c.index);
    EXPECT_EQ(Heights(window), c.heights);
    EXPECT_EQ(Names(window), c.shown);
    if (c.firstData) {
      EXPECT_EQ(WriteJson(JsonValue(DataOf(Items(window)[0]))), c.firstData);
    }
    runtime.Destroy(window->gameObject());
    runtime.Step(0.02);
  }
  // The element that was not an object is named in a warning.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "resource.emojiItems[2] is no object"), 1u);
}

TEST_F(UIEmojiWindowTest, EachItemWakesWithItsClassAndItsOwnCopyInTheGrid) {
  Store::Root()->Set(ResourceKeys::EMOJI_ITEMS_PATH, ParseJson(FOUR));
  UIEmojiWindow* window = Make();
  ASSERT_NE(window, nullptr);
  std::string error;
  // Given to the template before opening, so that the items copied from it carry the atlas. It
  // knows the kiss icon alone, which makes the other items the counterexample for sizing.
  window->Template->GetComponent<engine::Sprite>()->SetAtlas(
      engine::Atlas::Parse(R"({"name": "Emoji", "sprites": [{"name": "Icon_Kiss", "width": 120, "height": 96}]})", &error));
  Open(window, 2);
  const std::vector<engine::GameObject*> items = Items(window);
  ASSERT_EQ(items.size(), 4u);
  for (engine::GameObject* item : items) {
    DataBehaviour* host = item->GetComponent<DataBehaviour>();
    ASSERT_NE(host->Logic(), nullptr) << item->Name();
    EXPECT_EQ(host->Logic()->ClassName(), UIEmojiButtonLogic::CLASS_NAME);
    // The window also keeps its hosts by item name, which here is the emoji type.
    EXPECT_EQ(window->Items().at(item->Name()).Get(), host);
  }
  // Native size where the atlas knows the sprite; the template's size elsewhere.
  EXPECT_EQ(items[1]->GetComponent<engine::Sprite>()->Width(), 120);
  EXPECT_EQ(items[1]->GetComponent<engine::Sprite>()->Height(), 96);
  EXPECT_EQ(items[0]->GetComponent<engine::Sprite>()->Width(), 100);
  // Laid out two to a line.
  EXPECT_EQ(items[3]->LocalPosition(), (engine::Vector3{140, -140, 0}));
  // Copies: the configuration stays as the server sent it, and items share nothing.
  EXPECT_EQ(WriteJson(Store::Root()->GetObj(ResourceKeys::EMOJI_ITEMS_PATH)), WriteJson(ParseJson(FOUR)));
  // Were the data shared, this write would turn up in the neighbours; the flower must stay a
  // flower.
  DataOf(items[0])->Set("type", "kiss");
  EXPECT_EQ(JsonUtil::Get<std::string>(DataOf(items[1]), "type"), "kiss");
  EXPECT_EQ(JsonUtil::Get<std::string>(DataOf(items[2]), "type"), "flower");
}

TEST_F(UIEmojiWindowTest, AKeptWindowOpenedForAnotherSeatThrowsAtThatSeatOnly) {
  Store::Root()->Set(ResourceKeys::EMOJI_ITEMS_PATH, ParseJson(FOUR));
  UIEmojiWindow* window = Make();
  ASSERT_NE(window, nullptr);
  Open(window, 2);
  // Opened again without being closed: the items aimed at uid 1234 must be replaced, not joined,
  // so there are four and not eight.
  Open(window, 3);
  std::vector<engine::GameObject*> items = Items(window);
  ASSERT_EQ(items.size(), 4u);
  for (engine::GameObject* item : items) EXPECT_EQ(JsonUtil::Get<int32_t>(DataOf(item), "target"), 77) << item->Name();
  // The first new item takes the first cell, so the replaced items hold no place in the layout.
  EXPECT_EQ(items[0]->LocalPosition(), (engine::Vector3{0, 0, 0}));
  ASSERT_TRUE(engine::Input::Click(items[1]));
  // Exactly one message: no leftover item for seat 2 throws as well.
  ASSERT_EQ(sent.size(), 1u);
  // The action alone is matched, because the message also carries an identity number that this
  // fixture does not set.
  EXPECT_NE(sent[0].find(R"("action":{"type":"kiss","target":77})"), std::string::npos) << sent[0];

  // Back to the viewer's own seat: nothing to throw.
  Open(window, 0);
  // Opening for the own seat removes the items already there, clears the window's map of hosts and
  // brings back the short height.
  EXPECT_EQ(Items(window).size(), 0u);
  EXPECT_EQ(Heights(window), "305 305");
  EXPECT_TRUE(window->Items().empty());
}

}  // namespace
}  // namespace qemo::test
