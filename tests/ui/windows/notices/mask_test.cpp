/*
 * Store messages show and hide full masks by key, and these tests check which mask objects end up
 * active. A controller gathers the masks below it when it is enabled, hides them, and then answers
 * ShowMask, HideMask, two board messages and changes of network.state. The scenes are built from
 * JSON text, and the tests speak to the controller through the root store rather than calling it.
 * Those messages take effect at once, while a tap on the button needs a frame.
 */
#include "ui/windows/notices/ui_mask_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/label.h"
#include "store/store.h"
#include "support/engine_test_util.h"
#include "ui/windows/notices/ui_mask.h"
#include "ui/windows/notices/ui_show_mask_button.h"

namespace qemo {
namespace {

using engine::GameObject;

// References go by path from the template root, where the masks sit under "Layer".
std::string MaskNode(const std::string& key, bool active = true) {
  // The key is also the node's name, which lets Visible report keys from object names. It is
  // pasted into the JSON as it is, so it must not contain quotes or backslashes.
  return R"({"name": ")" + key + R"(", "active": )" + (active ? "true" : "false") + R"(,
      "components": [{"class": "Qemo.UIMask",
                      "fields": {"Key": ")" + key + R"(", "Content": {"$ref": "Layer/)" + key + R"(/Text:Engine.Label"},
                                 "Mask": {"$ref": "Layer/)" + key + R"(/Cover"}}}],
      "children": [{"name": "Cover"},
                   {"name": "Text", "components": [{"class": "Engine.Label", "fields": {"text": "authored"}}]}]})";
}

class MaskTest : public engine::test::EngineTest {
 protected:
  // A controller over the masks "room" (authored inactive) and "egg", under one more level.
  MaskTest() { screen = Controller("Screen", {"room", "egg"}); }
  // A fatal assertion cannot stop a test from the constructor; here it keeps the body from running
  // on a null screen.
  void SetUp() override { ASSERT_NE(screen, nullptr); }

  GameObject* Controller(const std::string& name, const std::vector<std::string>& keys) {
    std::string children;
    // The first mask starts inactive and later ones active, so a controller that searched only
    // active children would miss the first.
    for (size_t i = 0; i < keys.size(); ++i) children += (i ? "," : "") + MaskNode(keys[i], i != 0);
    return engine::SceneData::Instantiate(
        ParseJson(R"({"name": ")" + name + R"(", "components": [{"class": "Qemo.UIMaskController"}],
                   "children": [{"name": "Layer", "children": [)" + children + "]}]}"),
        nullptr);
  }
  static GameObject* MaskObject(GameObject* controller, const std::string& key) {
    return controller->FindChild("Layer/" + key);
  }
  // The mask's text; a mask without its label fails the test and reads as "".
  static std::string Text(GameObject* controller, const std::string& key) {
    GameObject* mask = MaskObject(controller, key);
    GameObject* text = mask ? mask->FindChild("Text") : nullptr;
    const engine::Label* label = text ? text->GetComponent<engine::Label>() : nullptr;
    if (!label) {
      ADD_FAILURE() << "no label on the mask " << key;
      return "";
    }
    return label->Text();
  }
  // The keys of the visible masks, in child order.
  static std::string Visible(GameObject* controller) {
    std::string keys;
    GameObject* layer = controller->FindChild("Layer");
    if (!layer) {
      ADD_FAILURE() << "no mask layer under " << controller->Name();
      return keys;
    }
    for (GameObject* mask : layer->Children()) {
      // Reads the mask's own flag, whatever the state of its parents.
      if (mask->ActiveSelf()) keys += (keys.empty() ? "" : " ") + mask->Name();
    }
    return keys;
  }
  static void ShowBoth() {
    Store::Root()->Do("ShowMask", MakeObject({{"key", "room"}, {"text", "进入房间"}}));
    Store::Root()->Do("ShowMask", MakeObject({{"key", "egg"}, {"text", "砸蛋"}}));
  }

  GameObject* screen = nullptr;
};

// "egg" is authored active, so an empty result proves that the controller hid it, and a count of 2
// proves that it also found the inactive "room".
TEST_F(MaskTest, EnablingCollectsEveryMaskBelowAndHidesThem) {
  auto* controller = screen->GetComponent<UIMaskController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->Masks.size(), 2u);
  EXPECT_EQ(Visible(screen), "");
}

TEST_F(MaskTest, ShowMaskShowsThatMaskWithItsTextOrAnEmptyLine) {
  Store::Root()->Do("ShowMask", MakeObject({{"key", "room"}, {"text", "进入房间"}}));
  EXPECT_EQ(Visible(screen), "room");
  EXPECT_EQ(Text(screen, "room"), "进入房间");

  Store::Root()->Do("ShowMask", MakeObject({{"key", "room"}, {"text", "再等等"}}));  // visible: only the text
  EXPECT_EQ(Text(screen, "room"), "再等等");

  Store::Root()->Do("ShowMask", MakeObject({{"key", "egg"}}));
  EXPECT_EQ(Visible(screen), "room egg");
  // A missing text empties the label; otherwise the authored text would still stand there.
  EXPECT_EQ(Text(screen, "egg"), "");

  Store::Root()->Do("ShowMask", MakeObject({{"key", "shop"}, {"text", "x"}}));  // unknown key
  Store::Root()->Do("ShowMask");                                                 // no context
  EXPECT_EQ(Visible(screen), "room egg");
}

// HideMask accepts a bare key, but ShowMask needs an object, so this text shows nothing and is
// logged.
TEST_F(MaskTest, ShowMaskWithAContextThatIsNoObjectIsLogged) {
  Store::Root()->Do("ShowMask", "room");
  EXPECT_EQ(Visible(screen), "");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ShowMask"), 1u);
}

// Both masks are shown again before each case. An unknown key hides nothing, while an empty text
// works like no context and hides both.
TEST_F(MaskTest, HideMaskHidesOneByKeyOrAllForNothingOrTheEmptyText) {
  struct Case {
    Context context;
    const char* visible;
  };
  const Case cases[] = {
      {Context("room"), "egg"},
      {Context("shop"), "room egg"},
      {Context(""), ""},
      {Context(), ""},
  };
  for (const Case& c : cases) {
    ShowBoth();
    Store::Root()->Do("HideMask", c.context);
    EXPECT_EQ(Visible(screen), c.visible) << WriteJson(c.context.Json());
  }
  ShowBoth();
  // A number is neither a key nor nothing, so both masks stay. The single warning also shows that
  // none of the cases above logged one.
  Store::Root()->Do("HideMask", JsonValue(1));
  EXPECT_EQ(Visible(screen), "room egg");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "HideMask"), 1u);
}

TEST_F(MaskTest, LeavingConnectedHidesEveryMaskAndComingBackShowsNone) {
  // State 2 is the connected one. It is set first because hiding hangs on leaving it.
  Store::Root()->Set("network.state", 2);
  for (int state : {1, 0, 3}) {
    ShowBoth();
    // Repeating 2, or returning to it from the previous round's state, leaves visible masks alone;
    // the change away from 2 is what hides them.
    Store::Root()->Set("network.state", 2);
    EXPECT_EQ(Visible(screen), "room egg") << state;
    Store::Root()->Set("network.state", state);
    EXPECT_EQ(Visible(screen), "") << state;
  }
  Store::Root()->Set("network.state", 2);
  EXPECT_EQ(Visible(screen), "");
}

TEST_F(MaskTest, BoardAnswersHideEveryMask) {
  for (const char* key : {"board.info.showed", "board.created.room"}) {
    // The previous round hid both masks, so each message needs them shown again to prove anything.
    ShowBoth();
    Store::Root()->Do(key, MakeObject({{"code", 500}}));
    EXPECT_EQ(Visible(screen), "") << key;
  }
}

TEST_F(MaskTest, ControllerWithoutMasksTakesNoKeys) {
  // The fixture's controller would answer the messages below, so it is destroyed and a frame is
  // run to let it go.
  runtime.Destroy(screen);
  runtime.Step(0.1);
  GameObject* empty = engine::SceneData::Instantiate(
      ParseJson(R"({"name": "Empty", "components": [{"class": "Qemo.UIMaskController"}]})"), nullptr);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(empty->GetComponent<UIMaskController>(), nullptr);
  EXPECT_TRUE(empty->GetComponent<UIMaskController>()->Masks.empty());
  for (const char* key : {"ShowMask", "HideMask", "board.info.showed", "board.created.room"}) {
    // Do reports whether a handler took the message, so false means that a controller without
    // masks registered none.
    EXPECT_FALSE(Store::Root()->Do(key)) << key;
  }
}

TEST_F(MaskTest, ReenablingCollectsTheMasksAfreshAndHidesThem) {
  auto* controller = screen->GetComponent<UIMaskController>();
  ASSERT_NE(controller, nullptr);
  ShowBoth();
  // Disabling empties the list and withdraws the handlers but does not touch the masks, which stay
  // visible until the next enabling hides them.
  controller->SetEnabled(false);
  EXPECT_TRUE(controller->Masks.empty());
  EXPECT_FALSE(Store::Root()->Do("HideMask"));
  EXPECT_EQ(Visible(screen), "room egg");

  controller->SetEnabled(true);
  EXPECT_EQ(controller->Masks.size(), 2u);
  EXPECT_EQ(Visible(screen), "");
  ShowBoth();
  EXPECT_EQ(Visible(screen), "room egg");
}

// Both controllers listen on the same store, so one message reaches both and neither keeps it from
// the other.
TEST_F(MaskTest, ControllersSharingAKeyShowAndHideTogether) {
  GameObject* other = Controller("Other", {"room"});
  ASSERT_NE(other, nullptr);
  Store::Root()->Do("ShowMask", MakeObject({{"key", "room"}, {"text", "t"}}));
  EXPECT_EQ(Visible(screen), "room");
  EXPECT_EQ(Visible(other), "room");
  Store::Root()->Do("HideMask", "room");
  EXPECT_EQ(Visible(screen), "");
  EXPECT_EQ(Visible(other), "");
}

// The second "room" is authored active. If it were merely ignored it would stay on screen for
// good, since no key could reach it; it is therefore hidden as well as left out.
TEST_F(MaskTest, ASecondMaskWithTheSameKeyIsHiddenAndLeftOut) {
  GameObject* twice = Controller("Twice", {"room", "room"});
  ASSERT_NE(twice, nullptr);
  ASSERT_NE(twice->GetComponent<UIMaskController>(), nullptr);
  ASSERT_NE(twice->FindChild("Layer"), nullptr);
  EXPECT_EQ(twice->GetComponent<UIMaskController>()->Masks.size(), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"room\""), 1u);
  Store::Root()->Do("ShowMask", MakeObject({{"key", "room"}}));
  int visible = 0;
  // Both children have the same name, so they are counted, each flag adding 0 or 1.
  for (GameObject* mask : twice->FindChild("Layer")->Children()) visible += mask->ActiveSelf();
  EXPECT_EQ(visible, 1);
}

TEST_F(MaskTest, AnInstalledPatchBodyReplacesTheHandler) {
  // The installed body does nothing, so masks that stay visible prove that the original handler
  // did not run.
  PatchSlots::Install("UIMaskController.OnHideMask", [](const ScriptValue&, std::vector<ScriptValue>&) {
    return ScriptValue();
  });
  ShowBoth();
  Store::Root()->Do("HideMask");
  EXPECT_EQ(Visible(screen), "room egg");
  // Brings the original handler back, as the second HideMask shows, and keeps the patch out of
  // later tests.
  PatchSlots::RemoveAll();
  Store::Root()->Do("HideMask");
  EXPECT_EQ(Visible(screen), "");
}

TEST_F(MaskTest, ShowMaskButtonShowsItsMaskWithItsTextWhenTapped) {
  // The button lies outside the screen's tree, so its key is the only link to the mask.
  GameObject* button = engine::SceneData::Instantiate(ParseJson(R"({"name": "Join",
      "components": [{"class": "Qemo.UIShowMaskButton", "fields": {"Key": "room", "Content": "正在进入"}}]})"),
                                                      nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetComponent<UIShowMaskButton>(), nullptr);
  engine::Input::Tap(button);
  EXPECT_EQ(Visible(screen), "");  // delivered in the next frame's input step
  runtime.Step(0.1);
  EXPECT_EQ(Visible(screen), "room");
  EXPECT_EQ(Text(screen, "room"), "正在进入");
}

}  // namespace
}  // namespace qemo
