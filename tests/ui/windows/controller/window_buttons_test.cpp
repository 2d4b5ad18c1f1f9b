/*
 * Taps buttons that open windows and checks which window copies appear and what data each one
 * received. The fixture adds window templates to the builtin resources and sets up a controller to
 * load them. A probe in each template writes down every delivery, and Received gathers those
 * records copy by copy. A test builds a button from scene JSON, taps it, compares the records and
 * often hides the window to see what the next tap does. The app store and store action buttons are
 * also driven through the root Store, where observers registered by the tests stand at the other
 * end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/resources/atlas.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/sprite.h"
#include "store/store.h"
#include "support/window_test_util.h"
#include "ui/windows/behaviours/ui_do_store_action_button.h"
#include "ui/windows/controller/ui_open_window_button.h"
#include "ui/windows/controller/ui_open_window_button_for_app_store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

// Keeps the data every "SetWindowData" brought, written as JSON ("none" for no data).
class ButtonWindowProbe : public engine::Component {
 public:
  ~ButtonWindowProbe() override;
  static void Bind(engine::ClassBinder<ButtonWindowProbe>& c) {
    c.Method("SetWindowData", &ButtonWindowProbe::SetWindowData);
  }
  void SetWindowData(const engine::Argument& data) {
    const JsonValue* json = data.Json();
    // A JSON null and data without JSON both become "none", while an empty object stays "{}", so
    // the tests can tell empty data from no data.
    received.push_back(json && !json->IsNull() ? WriteJson(*json) : "none");
  }
  std::vector<std::string> received;
};
// Templates refer to the probe by this text, so it must equal the class name AddWindow passes to
// ProbedWindow.
ENGINE_CLASS(ButtonWindowProbe, engine::Component, "Test.ButtonWindowProbe");
ButtonWindowProbe::~ButtonWindowProbe() = default;

namespace {

using engine::GameObject;

// Offers two templates that differ in autoDestroy: a ShopWindow copy is gone after hiding, a
// KeptWindow copy stays inactive and can be shown again.
class WindowButtonsTest : public test::WindowTest {
 protected:
  WindowButtonsTest() {
    AddWindow("ShopWindow");
    AddWindow("KeptWindow", false);
    controller = runtime.CreateObject("WindowController", runtime.CreateObject("UI Root"));
    controller->AddComponent<UIWindowController>()->LoadFromResource = true;
  }
  // The resources are static and outlive the fixture, so templates added here would otherwise
  // still be found by later tests.
  ~WindowButtonsTest() override { engine::BuiltinResources::Reset(); }

  static void AddWindow(const std::string& name, bool autoDestroy = true) {
    engine::BuiltinResources::Add(engine::ResourceKind::Window, name,
                                  ProbedWindow(name, "Test.ButtonWindowProbe", autoDestroy));
  }

  // The tap only queues input as far as a test may assume; the step gives the runtime a frame to
  // act on it before anything is checked.
  void Tap(GameObject* button) {
    engine::Input::Tap(button);
    runtime.Step(0.1);
  }
  std::vector<GameObject*> Copies(const std::string& name) const { return CopiesOf(controller, name); }
  // What every live copy of the window received, copy by copy.
  std::vector<std::vector<std::string>> Received(const std::string& name) const {
    std::vector<std::vector<std::string>> all;
    for (GameObject* copy : Copies(name)) {
      const auto* probe = copy->GetComponent<ButtonWindowProbe>();
      // ASSERT macros need a void function, so a missing probe is reported without stopping, and
      // an empty list keeps the result at one entry per copy.
      if (!probe) ADD_FAILURE() << "a copy of " << name << " without its probe";
      all.push_back(probe ? probe->received : std::vector<std::string>{});
    }
    return all;
  }
  // Five steps let the hiding finish, including the removal of an autoDestroy copy, which callers
  // count on when they next expect a single new copy.
  void Hide(const std::string& name) {
    UIWindowController::SetWindowState(name, UIWindowState::Hide);
    Steps(5);
  }

  GameObject* controller = nullptr;
};

using PerCopy = std::vector<std::vector<std::string>>;

// Items become one object in list order. For a repeated key the later value wins, so a=1 then a=3
// gives {"a":"3"}, and an empty list with HasData still sends {} rather than nothing.
TEST_F(WindowButtonsTest, OpenWindowButtonMakesStringDataFromItsItemsInOrder) {
  struct Case {
    const char* items;
    const char* data;
  };
  const Case cases[] = {
      {R"([{"Key": "a", "Value": "1"}, {"Key": "b", "Value": "2"}])", R"({"a":"1","b":"2"})"},
      {R"([{"Key": "a", "Value": "1"}, {"Key": "a", "Value": "3"}])", R"({"a":"3"})"},
      {"[]", "{}"},
  };
  for (const Case& c : cases) {
    GameObject* button = Build(R"({"name": "Open", "components": [{"class": "Qemo.UIOpenWindowButton",
        "fields": {"HasData": true, "WindowName": "ShopWindow", "Items": )" + std::string(c.items) + "}}]}");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetComponent<UIOpenWindowButton>(), nullptr);
    Tap(button);
    // One inner list means one live copy and one string in it means one delivery; a copy left from
    // the previous case would show up as a second list.
    EXPECT_EQ(Received("ShopWindow"), (PerCopy{{c.data}})) << c.items;
    EXPECT_EQ(button->GetComponent<UIOpenWindowButton>()->Window(), Copies("ShopWindow").at(0));
    Hide("ShopWindow");
    runtime.Destroy(button);
  }
}

// The button remembers the window it opened. While that copy lives, a click shows it again with
// the data made at loading; once it is gone, a click loads afresh from the current fields.
TEST_F(WindowButtonsTest, OpenWindowButtonReshowsItsKeptWindowWithTheLastDataAndReloadsADestroyedOne) {
  GameObject* button = Build(R"({"name": "Open", "components": [{"class": "Qemo.UIOpenWindowButton",
      "fields": {"HasData": true, "WindowName": "KeptWindow", "Items": [{"Key": "n", "Value": "1"}]}}]})");
  ASSERT_NE(button, nullptr);
  auto* open = button->GetComponent<UIOpenWindowButton>();
  ASSERT_NE(open, nullptr);
  Tap(button);
  Tap(button);  // open and active: nothing
  EXPECT_EQ(Received("KeptWindow"), (PerCopy{{R"({"n":"1"})"}}));

  Hide("KeptWindow");
  ASSERT_EQ(Copies("KeptWindow").size(), 1u);
  EXPECT_FALSE(Copies("KeptWindow")[0]->ActiveSelf());
  open->Items = {{"n", "2"}};  // not read again for a kept window
  Tap(button);
  // Both deliveries sit in the same probe, which shows that the copy was reused, and the second
  // still says 1 although Items now says 2.
  EXPECT_EQ(Received("KeptWindow"), (PerCopy{{R"({"n":"1"})", R"({"n":"1"})"}}));
  EXPECT_TRUE(Copies("KeptWindow")[0]->ActiveSelf());

  // A window that destroys itself after hiding is forgotten: the next click loads anew.
  open->WindowName = "ShopWindow";
  // With the remembered copy gone the next click has to load, so it reads the new WindowName and
  // the changed Items, and ShopWindow gets n=2.
  runtime.Destroy(Copies("KeptWindow")[0]);
  runtime.Step(0.1);
  Tap(button);
  Hide("ShopWindow");
  EXPECT_EQ(open->Window(), nullptr);
  Tap(button);
  // The first ShopWindow copy took its record with it, so a single entry here comes from a newly
  // loaded copy. A reshown one would hold two.
  EXPECT_EQ(Received("ShopWindow"), (PerCopy{{R"({"n":"2"})"}}));
}

TEST_F(WindowButtonsTest, OpenWindowButtonWithoutNameDataOrTemplate) {
  auto* open = runtime.CreateObject("Open")->AddComponent<UIOpenWindowButton>();
  Tap(open->gameObject());
  // With an empty WindowName the click must not create anything under the controller.
  EXPECT_TRUE(controller->Children().empty());

  open->WindowName = "LaterWindow";  // no template yet: nothing is kept, the next click loads again
  Tap(open->gameObject());
  EXPECT_EQ(open->Window(), nullptr);
  AddWindow("LaterWindow");
  Tap(open->gameObject());
  EXPECT_EQ(Received("LaterWindow"), (PerCopy{{"none"}}));  // without HasData, no data
  EXPECT_NE(open->Window(), nullptr);
}

// Adds a button whose View is the sprite of its child Icon, and records the payload of every
// "ads.show" sent to the root store.
class AppStoreButtonTest : public WindowButtonsTest {
 protected:
  AppStoreButtonTest() {
    // The sprite starts as btn_scene, which is neither NormalName nor SpName, so a test can see
    // whether the button has touched the picture at all.
    button = Build(R"({"name": "Review", "components": [{"class": "Qemo.UIOpenWindowButtonForAppStore",
        "fields": {"View": {"$ref": "Icon:Engine.Sprite"}, "NormalName": "btn_shop", "SpName": "btn_ad",
                   "WindowName": "ShopWindow"}}],
      "children": [{"name": "Icon", "components": [{"class": "Engine.Sprite", "fields": {"spriteName": "btn_scene"}}]}]})");
    GameObject* iconObject = button ? button->FindChild("Icon") : nullptr;
    review = button ? button->GetComponent<UIOpenWindowButtonForAppStore>() : nullptr;
    icon = iconObject ? iconObject->GetComponent<engine::Sprite>() : nullptr;
    if (!review || !icon) return;  // SetUp fails the test
    std::string error;
    // The two pictures differ in width, 120 against 200, so the sprite's width shows whether its
    // size followed the change of name.
    icon->SetAtlas(engine::Atlas::Parse(R"({"name": "Common", "sprites": [
        {"name": "btn_shop", "width": 120, "height": 48}, {"name": "btn_ad", "width": 200, "height": 60}]})",
                                        &error));
    Store::Root()->Register(this, "ads.show", [this](Store*, ObserverCallbackEventArgs& e) {
      adverts.push_back(WriteJson(e.Context.Json()));
    });
  }
  // Patch slots are static, so those a test installs would carry over into the next one.
  ~AppStoreButtonTest() override { PatchSlots::RemoveAll(); }
  // Fatal assertions cannot be used in a constructor, so its lookups are checked here; a failure
  // keeps the test body from running with null pointers.
  void SetUp() override {
    ASSERT_NE(review, nullptr);
    ASSERT_NE(icon, nullptr);
  }

  GameObject* button = nullptr;
  UIOpenWindowButtonForAppStore* review = nullptr;
  engine::Sprite* icon = nullptr;
  std::vector<std::string> adverts;
};

// The configuration value is never set here, so the button acts as a plain window button and
// passes on what SetButtonData gave it.
TEST_F(AppStoreButtonTest, WithoutAReviewValueItKeepsItsPictureAndOpensTheWindowWithItsData) {
  review->SetButtonData(engine::Argument(JsonValue(MakeObject({{"tab", 2}}))));
  Tap(button);
  EXPECT_EQ(icon->SpriteName(), "btn_scene");
  EXPECT_EQ(Received("ShopWindow"), (PerCopy{{R"({"tab":2})"}}));
  EXPECT_TRUE(adverts.empty());
}

TEST_F(AppStoreButtonTest, WhileReviewingItShowsAnAdvertInsteadAndSwitchesBackWhenTheReviewEnds) {
  Store::Root()->Set("resource.appStoreReviewing", true);
  // No step lies between Set and these checks: the value, picture and size must change during the
  // Set call itself.
  EXPECT_TRUE(review->Value());
  EXPECT_EQ(icon->SpriteName(), "btn_ad");
  EXPECT_EQ(icon->Width(), 200);
  Tap(button);
  ASSERT_EQ(adverts.size(), 1u);
  const JsonObjectPtr advert = ParseJsonObject(adverts[0]);
  EXPECT_EQ(advert->size(), 1u);
  // The advert carries one field, and a missing identity would read as 0 and fail here.
  EXPECT_NE(JsonUtil::Get<int32_t>(advert, "identity"), 0);
  EXPECT_TRUE(Copies("ShopWindow").empty());

  Store::Root()->Set("resource.appStoreReviewing", JsonValue());  // absent: nothing changes
  EXPECT_TRUE(review->Value());
  EXPECT_EQ(icon->SpriteName(), "btn_ad");

  // An explicit false does switch back, unlike the absent value above, which leaves the last state
  // alone.
  Store::Root()->Set("resource.appStoreReviewing", false);
  EXPECT_EQ(icon->SpriteName(), "btn_shop");
  EXPECT_EQ(icon->Width(), 120);
  Tap(button);
  // No SetButtonData was called in this test, so the window opens without data.
  EXPECT_EQ(Received("ShopWindow"), (PerCopy{{"none"}}));
  EXPECT_EQ(adverts.size(), 1u);

  // Disabled, it no longer follows the configuration.
  review->SetEnabled(false);
  Store::Root()->Set("resource.appStoreReviewing", true);
  EXPECT_FALSE(review->Value());
}

// If either key were a live slot, the patch would replace the operation with one that does
// nothing, and the picture or the advert would be missing.
TEST_F(AppStoreButtonTest, ItsOperationsHaveNoPatchSlots) {
  for (const char* key : {"UIOpenWindowButtonForAppStore.OnClick", "UIOpenWindowButtonForAppStore.SetValue"}) {
    PatchSlots::Install(key, [](const ScriptValue&, std::vector<ScriptValue>&) { return ScriptValue(); });
  }
  Store::Root()->Set("resource.appStoreReviewing", true);
  Tap(button);
  EXPECT_EQ(icon->SpriteName(), "btn_ad");
  EXPECT_EQ(adverts.size(), 1u);
  for (const std::string& key : PatchSlots::KnownKeys()) {
    // rfind with position 0 matches only at the start, so this fails for a key that begins with
    // the class name.
    EXPECT_NE(key.rfind("UIOpenWindowButtonForAppStore.", 0), 0u) << key;
  }
}

// Without an observer for "get" no "got" ever follows, so the click must end there, with no window
// and no error in the log.
TEST_F(WindowButtonsTest, StoreActionButtonClickWithNobodyAnsweringGetDoesNothing) {
  GameObject* button = Build(R"({"name": "Act", "components": [{"class": "Qemo.UIDoStoreActionButton",
      "fields": {"DoActionKey": "shop.get.list", "CallBackKey": "shop.got.list", "WindowName": "ShopWindow"}}]})");
  ASSERT_NE(button, nullptr);
  Tap(button);
  Steps(2);
  EXPECT_TRUE(Copies("ShopWindow").empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// One tap on Shop sends "get" with its own action key. The "got" that answers reaches every
// enabled button, so Kept runs its action too, and each opens its window on its own answer key.
TEST_F(WindowButtonsTest, StoreActionButtonsEachRunTheirActionOnGotAndOpenTheirWindowOnTheAnswer) {
  auto makeButton = [](const std::string& name, const std::string& action, const std::string& window) {
    return Build(R"({"name": ")" + name + R"(", "components": [{"class": "Qemo.UIDoStoreActionButton",
        "fields": {"DoActionKey": ")" + action + R"(", "CallBackKey": ")" + action + R"(.answer", "WindowName": ")" +
                 window + R"("}}]})");
  };
  GameObject* shop = makeButton("Shop", "shop.list", "ShopWindow");
  GameObject* kept = makeButton("Kept", "kept.list", "KeptWindow");
  GameObject* off = makeButton("Off", "off.list", "ShopWindow");
  for (GameObject* made : {shop, kept, off}) ASSERT_NE(made, nullptr);
  ASSERT_NE(off->GetComponent<UIDoStoreActionButton>(), nullptr);
  off->GetComponent<UIDoStoreActionButton>()->SetEnabled(false);

  std::vector<std::string> asked;
  std::vector<std::string> actions;
  Store* root = Store::Root();
  // Answers from inside the "get" callback, so the whole chain from get to the windows can run
  // within one tap.
  root->Register(this, "get", [&](Store*, ObserverCallbackEventArgs& e) {
    const std::string* key = e.Context.Json().String();
    ASSERT_TRUE(key) << "a get without its key";
    asked.push_back(*key);
    Store::Root()->Do("got", JsonValue(7));
  });
  for (const char* action : {"shop.list", "kept.list", "off.list"}) {
    // The loop variable is captured by value because the callbacks run after the loop has ended.
    root->Register(this, action, [&, action](Store*, ObserverCallbackEventArgs& e) {
      actions.push_back(std::string(action) + ":" + WriteJson(e.Context.Json()));
      // The answer names its action, so the data in a window proves which answer opened it.
      Store::Root()->Do(std::string(action) + ".answer", MakeObject({{"from", action}}));
    });
  }
  Tap(shop);
  EXPECT_EQ(asked, std::vector<std::string>{"shop.list"});
  // The 7 sent with "got" is passed on as the action's data, and off.list is absent because that
  // button is disabled.
  EXPECT_EQ(actions, (std::vector<std::string>{"shop.list:7", "kept.list:7"}));
  EXPECT_EQ(Received("ShopWindow"), (PerCopy{{R"({"from":"shop.list"})"}}));
  EXPECT_EQ(Received("KeptWindow"), (PerCopy{{R"({"from":"kept.list"})"}}));
  (void)kept;
  // The callbacks hold references to the local vectors, so they must leave the root store before
  // the test returns.
  root->Unregister(this);
}

}  // namespace
}  // namespace qemo
