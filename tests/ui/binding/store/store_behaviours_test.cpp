/*
 * Drives store-bound switches, buttons, item lists and badges as a running scene would. A test
 * builds objects from JSON text, then sets a store value or taps an object, and checks what
 * becomes visible or which store key gets invoked. Store changes are mostly checked at once, while
 * taps are checked after a step of the runtime. Values go either to the root store or to the store
 * that a UIStore component holds for its part of the tree. Handlers capture locals of their test
 * by reference, so they must not outlive it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/binding/binding_test_util.h"
#include "ui/binding/store/ui_badge_icon.h"
#include "ui/binding/store/ui_set_active_by_bool.h"
#include "ui/binding/store/ui_set_active_by_value.h"
#include "ui/binding/store/ui_store.h"
#include "ui/binding/store/ui_store_button.h"
#include "ui/binding/store/ui_store_do_button.h"
#include "ui/binding/store/ui_store_item_list.h"
#include "ui/binding/store/ui_store_label_setter.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

using StoreBehavioursTest = test::BindingTest;

// A switch of the given class and fields on "Switch", whose target is its child "Target".
GameObject* BuildSwitch(const std::string& cls, const std::string& fields) {
  // The text of fields is pasted right after a comma, so it must hold at least one field and no
  // trailing comma. Target is a reference by name, which resolves to the child declared further on
  // in the same JSON.
  GameObject* object = engine::SceneData::Instantiate(ParseJson(R"({"name": "Switch", "components": [{"class": ")" + cls +
                                               R"(", "fields": {"Target": {"$ref": "Target"}, )" + fields +
                                               R"(}}], "children": [{"name": "Target"}]})"), nullptr);
  return object;
}

// Whether the switch shows its target; a switch built without it fails the test.
bool TargetShown(const GameObject* object) {
  // A null object is accepted here and ends in the failure below. ADD_FAILURE does not stop the
  // test, so a value still has to be returned; a case that expects a hidden target fails all the
  // same.
  const GameObject* target = object ? object->FindChild("Target") : nullptr;
  if (!target) {
    ADD_FAILURE() << "the switch has no target";
    return false;
  }
  return target->ActiveSelf();
}

TEST_F(StoreBehavioursTest, BoolSwitchFollowsItsFlags) {
  // A boolean shows the target when it differs from Contrary: true with Contrary set hides it,
  // false shows it. Without a value the target is shown unless DefaultHide is set.
  const struct {
    const char* fields;
    JsonValue value;
    bool shown;
  } cases[] = {
      {R"("Key": "flag")", JsonValue(true), true},
      {R"("Key": "flag")", JsonValue(false), false},
      {R"("Key": "flag")", JsonValue(), true},
      {R"("Key": "flag", "Contrary": true)", JsonValue(true), false},
      {R"("Key": "flag", "Contrary": true)", JsonValue(false), true},
      // With no value only DefaultHide counts, Contrary not.
      {R"("Key": "flag", "Contrary": true)", JsonValue(), true},
      {R"("Key": "flag", "DefaultHide": true)", JsonValue(), false},
      {R"("Key": "flag", "DefaultHide": true, "Contrary": true)", JsonValue(), false},
      {R"("Key": "flag", "DefaultHide": true)", JsonValue(true), true},
  };
  for (const auto& c : cases) {
    // Set before the switch is built, so the cases check what a switch makes of a value it finds,
    // not of a later change.
    Store::Root()->Set("flag", c.value);
    GameObject* object = BuildSwitch("Qemo.UISetActiveByBool", c.fields);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetComponent<UISetActiveByBool>(), nullptr);
    EXPECT_EQ(TargetShown(object), c.shown) << c.fields << " " << WriteJson(c.value);
    // The old switch is destroyed and a step run before the next case changes the same key, so
    // that only one switch at a time is under test.
    object->runtime().Destroy(object);
    Steps(1);
  }
  // A value of another kind is reported and leaves the target.
  GameObject* object = BuildSwitch("Qemo.UISetActiveByBool", R"("Key": "flag")");
  ASSERT_NE(object, nullptr);
  // The last case left the flag true, so the target starts out shown. Hiding it first gives the
  // next check its meaning: if the integer 1 were taken as true, the target would come back.
  Store::Root()->Set("flag", JsonValue(false));
  Store::Root()->Set("flag", JsonValue(int64_t{1}));
  EXPECT_FALSE(TargetShown(object));
  EXPECT_EQ(log.Count(LogLevel::Exception, "a boolean was expected"), 1u);
}

TEST_F(StoreBehavioursTest, BoolSwitchPrefersTheScenesConfiguration) {
  // Fixes the current scene's id as "qemo". For the key showShop the switch then has two
  // candidates: resource.qemo.showShop for this scene and resource.showShop as the general value.
  PatchSlots::Install("Navigation.CurrentSceneContextSceneId",
                      [](const ScriptValue&, std::vector<ScriptValue>&) { return ToScript(std::string("qemo")); });
  const std::string fields = R"("Key": "showShop", "GetEnvironmentVariable": true)";
  // Only the general value: it is followed.
  Store::Root()->Set("resource.showShop", JsonValue(false));
  GameObject* general = BuildSwitch("Qemo.UISetActiveByBool", fields);
  ASSERT_NE(general, nullptr);
  EXPECT_FALSE(TargetShown(general));
  // The scene's key, even holding null, wins from the next enable on.
  Store::Root()->Set("resource.qemo", ParseJson(R"({"showShop": null})"));
  // The scene's key exists by now, but the switch chose the general one when it was enabled and
  // keeps to it, so the target stays hidden.
  EXPECT_FALSE(TargetShown(general));
  // Going off and on makes the switch choose its key again. The general value is still false, so a
  // target that shows afterwards proves that the null under the scene's key was used.
  general->SetActive(false);
  general->SetActive(true);
  EXPECT_TRUE(TargetShown(general));  // null: not DefaultHide
  Store::Root()->Set("resource.qemo.showShop", JsonValue(false));
  EXPECT_FALSE(TargetShown(general));
  // True under the general key would show the target if that key were still watched; the scene's
  // false must stand.
  Store::Root()->Set("resource.showShop", JsonValue(true));
  EXPECT_FALSE(TargetShown(general));
  // The slot is not tied to the fixture or to an object of this test, so it is taken out by hand;
  // otherwise later tests would see the scene id too.
  PatchSlots::Remove("Navigation.CurrentSceneContextSceneId");
}

TEST_F(StoreBehavioursTest, RangeSwitchShowsWithinInclusiveBounds) {
  GameObject* object = BuildSwitch("Qemo.UISetActiveByValue", R"("Key": "count", "Min": 1, "Max": 3)");
  ASSERT_NE(object, nullptr);
  auto* range = object->GetComponent<UISetActiveByValue>();
  GameObject* target = object->FindChild("Target");
  ASSERT_NE(range, nullptr);
  ASSERT_NE(target, nullptr);
  // The order of the cases matters, since a double keeps the previous outcome: 2.5 leaves the
  // target shown after 2 and hidden after 4. Floats do count, so 3.5f lies above Max and 1.0f sits
  // exactly on Min. Text hides the target even when it reads "2".
  const struct {
    JsonValue value;
    bool shown;
  } cases[] = {
      {JsonValue(int64_t{0}), false}, {JsonValue(int64_t{1}), true},  {JsonValue(int64_t{2}), true},
      {JsonValue(2.5), true},  // a double changes nothing
      {JsonValue(int64_t{4}), false}, {JsonValue(2.5), false},        {JsonValue("2"), false},
      {JsonValue(int32_t{3}), true},  {JsonValue(3.5f), false},       {JsonValue(1.0f), true},
      {JsonValue(), true},
  };
  for (const auto& c : cases) {
    Store::Root()->Set("count", c.value);
    EXPECT_EQ(target->ActiveSelf(), c.shown) << WriteJson(c.value);
  }
  // Hide hides at once and at every update, also one without a value; clearing it brings
  // back the last outcome.
  range->SetHide(true);
  EXPECT_FALSE(target->ActiveSelf());
  Store::Root()->Set("count", JsonValue(int64_t{2}));
  EXPECT_FALSE(target->ActiveSelf());
  Store::Root()->Set("count", JsonValue());
  EXPECT_FALSE(target->ActiveSelf());
  // No store change follows before the check, so clearing Hide has to restore the target by
  // itself. The 2 that arrived while hidden lies within 1 to 3, and the null after it does not
  // turn that into hiding.
  range->SetHide(false);
  EXPECT_TRUE(target->ActiveSelf());
}

TEST_F(StoreBehavioursTest, StoreButtonInvokesOnItsStoreWithCoolDown) {
  // Both buttons have the same method and cool-down and differ only in the collider. That shows
  // that the cool-down works by switching the collider off, not by refusing the click.
  GameObject* scope = Build(R"({"name": "Window", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}}],
      "children": [
        {"name": "Cooled", "components": [{"class": "Engine.BoxCollider"},
          {"class": "Qemo.UIStoreButton", "fields": {"MethodName": "room.ready", "CD": 0.5}}]},
        {"name": "Free", "components": [{"class": "Qemo.UIStoreButton", "fields": {"MethodName": "room.ready", "CD": 0.5}}]}]})");
  ASSERT_NE(scope, nullptr);
  for (const char* button : {"Cooled", "Free"}) ASSERT_NE(scope->FindChild(button), nullptr) << button;
  ASSERT_NE(scope->FindChild("Free")->GetComponent<UIStoreButton>(), nullptr);
  ASSERT_NE(scope->GetComponent<UIStore>(), nullptr);
  Store* store = scope->GetComponent<UIStore>()->Datas();
  ASSERT_NE(store, nullptr);
  std::vector<const Store*> contexts;
  store->Register(this, "room.ready", [&](Store*, ObserverCallbackEventArgs& e) {
    // Get returns null when the context holds another type. That is recorded as a null entry,
    // which the comparison with the scope's store further down then rejects.
    const Store* const* sent = e.Context.Get<Store*>();
    contexts.push_back(sent ? *sent : nullptr);
  });
  GameObject* cooled = scope->FindChild("Cooled");
  auto* collider = cooled->GetComponent<engine::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  // A tap takes effect in the next step, not here. The times used are sums of 0.25 and 0.125,
  // which floating point holds exactly, so the end of the cool-down can be tested on the very
  // moment.
  engine::Input::Tap(cooled);
  Steps(1, 0.25);  // clicked at 0.25 s
  engine::Input::Tap(cooled);  // within the cool-down: the collider is off
  Steps(1, 0.25);
  EXPECT_EQ(contexts.size(), 1u);
  // Time is now 0.625 s, which is 0.375 s after the click, so the collider must still be off.
  Steps(1, 0.125);
  EXPECT_FALSE(collider->Enabled());
  Steps(1, 0.125);  // exactly 0.5 s after the click: on again
  EXPECT_TRUE(collider->Enabled());
  // This click lands at 0.875 s, so its cool-down lasts until 1.375 s.
  engine::Input::Tap(cooled);
  Steps(1, 0.125);
  EXPECT_EQ(contexts.size(), 2u);
  // Without a collider nothing blocks the second click.
  engine::Input::Tap(scope->FindChild("Free"));
  Steps(1, 0.125);
  engine::Input::Tap(scope->FindChild("Free"));
  Steps(1, 0.125);
  ASSERT_EQ(contexts.size(), 4u);
  // Two clicks from each button: all must carry the store of the enclosing scope as context, not
  // the root store.
  for (const Store* context : contexts) EXPECT_EQ(context, store);
  // Deactivated during a cool-down, the button comes back clickable.
  engine::Input::Tap(cooled);
  Steps(1, 0.125);
  // The clock stands at 1.25 s, within the cool-down that began at 0.875 s.
  EXPECT_FALSE(collider->Enabled());
  cooled->SetActive(false);
  cooled->SetActive(true);
  // No step has run since the button was deactivated, so the collider must be restored by the
  // switching off and on, not by the cool-down running out.
  EXPECT_TRUE(collider->Enabled());
  // The handler writes to the local contexts, so it has to go before the test returns.
  store->Unregister(this);
}

TEST_F(StoreBehavioursTest, DoButtonInvokesOnTheRoot) {
  GameObject* scope = Build(R"({"name": "Window", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}}],
      "children": [{"name": "Quit", "components": [{"class": "Qemo.UIStoreDoButton", "fields": {"Key": "app.quit"}}]}]})");
  ASSERT_NE(scope, nullptr);
  ASSERT_NE(scope->FindChild("Quit"), nullptr);
  ASSERT_NE(scope->FindChild("Quit")->GetComponent<UIStoreDoButton>(), nullptr);
  ASSERT_NE(scope->GetComponent<UIStore>(), nullptr);
  ASSERT_NE(scope->GetComponent<UIStore>()->Datas(), nullptr);
  int calls = 0;
  bool nullContext = false;
  // Adding 100 makes a call on the wrong store visible in the same counter: the expected total is
  // 1, and an invocation that also reached the scope would give 101.
  scope->GetComponent<UIStore>()->Datas()->Register(this, "app.quit", [&](Store*, ObserverCallbackEventArgs&) { calls += 100; });
  Store::Root()->Register(this, "app.quit", [&](Store*, ObserverCallbackEventArgs& e) {
    ++calls;
    // The flag starts as false, so the check below passes only if the handler ran and found a null
    // context.
    nullContext = e.Context.IsNull();
  });
  engine::Input::Tap(scope->FindChild("Quit"));
  Steps(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(nullContext);
  Store::Root()->Unregister(this);
}

// A list under a scope, rows made from "Row" (a scope with a label bound to item.name).
GameObject* BuildList(int threshold) {
  // The grid starts empty, and Row lies beside it as the template, not as one of its children. A
  // row's label finds item.name in the store of that row's own scope, which is how each copy can
  // show a different element. A reference with a class after the colon means that component, one
  // without it the object.
  return engine::SceneData::Instantiate(ParseJson(R"({"name": "List", "components": [
        {"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}},
        {"class": "Engine.ScrollView"},
        {"class": "Qemo.UIStoreItemList", "fields": {"Key": "rows", "Container": {"$ref": "Grid:Engine.Grid"},
          "Template": {"$ref": "Row:Qemo.UIStore"}, "Loading": {"$ref": "Loading"}, "ScrollViewEnable": true,
          "ScrollviewThreshold": )" + std::to_string(threshold) + R"(}}],
      "children": [{"name": "Grid", "components": [{"class": "Engine.Grid", "fields": {"cellHeight": 10, "maxPerLine": 1}}]},
        {"name": "Loading"},
        {"name": "Row", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}},
          {"class": "Engine.Label"}, {"class": "Qemo.UIStoreLabelSetter", "fields": {"Key": "item.name"}}]}]})"),
      nullptr);
}

// Rows(2) gives two objects named "row 0" and "row 1", so the label texts show both the number and
// the order of the rows.
JsonValue Rows(int count) {
  JsonArrayPtr rows = MakeArray();
  for (int i = 0; i < count; ++i) rows->push_back(ParseJson(R"({"name": "row )" + std::to_string(i) + R"("})"));
  return JsonValue(rows);
}

// The live rows of the list's grid; a grid or a row label that is missing fails the test.
std::vector<GameObject*> LiveRows(const GameObject* list) {
  std::vector<GameObject*> rows;
  const GameObject* grid = list->FindChild("Grid");
  if (!grid) {
    ADD_FAILURE() << "the list has no grid";
    return rows;
  }
  for (GameObject* row : grid->Children()) {
    // Destroyed rows may still be listed as children. They are left out because tests also read
    // the list right after a change, without a step in between.
    if (!row->IsDestroyed()) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> RowTexts(const GameObject* list) {
  std::vector<std::string> texts;
  for (GameObject* row : LiveRows(list)) {
    const auto* label = row->GetComponent<engine::Label>();
    if (!label) ADD_FAILURE() << "a row without its label";
    // A missing label still adds an entry, so the number of texts stays the number of rows.
    texts.push_back(label ? label->Text() : "");
  }
  return texts;
}

// The list's own store; a list built without its scope fails the test.
Store* ListStore(const GameObject* list) {
  auto* scope = list->GetComponent<UIStore>();
  if (!scope || !scope->Datas()) ADD_FAILURE() << "the list has no store";
  return scope ? scope->Datas() : nullptr;
}

TEST_F(StoreBehavioursTest, ItemListWaitsForItsStoreToLoad) {
  GameObject* list = BuildList(6);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetComponent<UIStoreItemList>(), nullptr);
  for (const char* part : {"Loading", "Row"}) ASSERT_NE(list->FindChild(part), nullptr) << part;
  Store* store = ListStore(list);
  ASSERT_NE(store, nullptr);
  // The rows are there before the loaded flag is. Several steps then show that the list really
  // waits for the flag and does not merely start late.
  store->SetLocal("rows", Rows(2));
  Steps(5);
  EXPECT_TRUE(list->FindChild("Loading")->ActiveSelf());
  EXPECT_TRUE(RowTexts(list).empty());
  // The template must stay hidden, or it would appear as an extra row.
  EXPECT_FALSE(list->FindChild("Row")->ActiveSelf());
  store->SetLocal(UIStoreItemList::IS_LOADED_KEY, JsonValue(true));
  Steps(1);
  EXPECT_FALSE(list->FindChild("Loading")->ActiveSelf());
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"row 0", "row 1"}));
}

TEST_F(StoreBehavioursTest, ItemListRebuildsItsRows) {
  GameObject* list = BuildList(6);
  ASSERT_NE(list, nullptr);
  Store* store = ListStore(list);
  ASSERT_NE(store, nullptr);
  store->SetLocal(UIStoreItemList::IS_LOADED_KEY, JsonValue(true));
  store->SetLocal("rows", Rows(3));
  Steps(1);
  EXPECT_EQ(RowTexts(list).size(), 3u);
  store->SetLocal("rows", Rows(2));
  // Checked without a step: the change itself replaces the three old rows by two new ones and does
  // not append to them.
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"row 0", "row 1"}));
  // An enable that finds the data loaded shows the list once, not again on top.
  list->SetActive(false);
  list->SetActive(true);
  Steps(1);
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"row 0", "row 1"}));
  Steps(1);
  // The rows are laid out one under the other.
  std::vector<float> ys;
  for (GameObject* row : LiveRows(list)) ys.push_back(row->LocalPosition().y);
  // With one cell per line and a cell height of 10, row 0 sits at 0 and row 1 at -10, as y grows
  // upwards.
  EXPECT_EQ(ys, (std::vector<float>{0, -10}));
  // A bad element is reported; the rows before it stay.
  store->SetLocal("rows", ParseJson(R"([{"name": "a"}, 5, {"name": "c"}])"));
  // Elements are counted from 0, so the 5 is element 1. Building stops there: "a" stays, "c" is
  // never reached, and the two former rows are gone.
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"a"}));
  EXPECT_EQ(log.Count(LogLevel::Exception, "element 1"), 1u);
}

TEST_F(StoreBehavioursTest, ItemListScrollsAboveItsThreshold) {
  // Six rows equal the threshold and leave the scroll view off; the seventh turns it on. The
  // comparison is therefore strict.
  for (int count : {6, 7}) {
    GameObject* list = BuildList(6);
    ASSERT_NE(list, nullptr);
    Store* store = ListStore(list);
    ASSERT_NE(store, nullptr);
    store->SetLocal(UIStoreItemList::IS_LOADED_KEY, JsonValue(true));
    store->SetLocal("rows", Rows(count));
    Steps(1);
    ASSERT_NE(list->GetComponent<engine::ScrollView>(), nullptr);
    EXPECT_EQ(list->GetComponent<engine::ScrollView>()->Enabled(), count == 7) << count;
    list->runtime().Destroy(list);
  }
}

TEST_F(StoreBehavioursTest, BadgeIconShowsCountsAndAsksToClear) {
  GameObject* badge = Build(R"({"name": "Mail", "components": [
        {"class": "Qemo.UIBadgeIcon", "fields": {"Key": "mail", "Icon": {"$ref": "Dot:Engine.Sprite"}}}],
      "children": [{"name": "Dot", "components": [{"class": "Engine.Sprite"}]}]})");
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(badge->GetComponent<UIBadgeIcon>(), nullptr);
  GameObject* dot = badge->FindChild("Dot");
  ASSERT_NE(dot, nullptr);
  // No count has been set yet, so the icon must have been hidden by the badge itself.
  EXPECT_FALSE(dot->ActiveSelf());
  // Shown and hidden alternate, so every case has to change the icon and none can pass on what the
  // one before it left. Only counts above zero show it.
  const struct {
    JsonValue value;
    bool shown;
  } cases[] = {{JsonValue(int32_t{1}), true}, {JsonValue(int32_t{0}), false}, {JsonValue(int32_t{5}), true},
               {JsonValue(int32_t{-1}), false}, {JsonValue(int32_t{2}), true}, {JsonValue(), false}};
  for (const auto& c : cases) {
    // The component's Key is only the middle part: "mail" is watched as badges.mail.value.
    Store::Root()->Set("badges.mail.value", c.value);
    EXPECT_EQ(dot->ActiveSelf(), c.shown) << WriteJson(c.value);
  }
  std::vector<JsonObjectPtr> triggers;
  Store::Root()->Register(this, StorePath::BADGE_TRIGGER,
                          [&](Store*, ObserverCallbackEventArgs& e) { triggers.push_back(e.Context.Object()); });
  engine::Input::Tap(badge);
  Steps(1);
  engine::Input::Tap(badge);
  Steps(1);
  ASSERT_EQ(triggers.size(), 2u);
  std::set<int32_t> identities;
  for (const JsonObjectPtr& trigger : triggers) {
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(WriteJson(trigger->Get("key")), R"("mail")");
    // The kind is checked first because the typed read below is dereferenced, and a value of
    // another kind has no int32 to point to.
    ASSERT_EQ(trigger->Get("identity").kind(), JsonKind::Int32) << WriteJson(trigger);
    identities.insert(*trigger->Find("identity")->If<int32_t>());
  }
  // A set drops duplicates, so a size of 2 means that the two taps sent different identities;
  // neither may be 0.
  EXPECT_EQ(identities.size(), 2u);
  EXPECT_EQ(identities.count(0), 0u);
  Store::Root()->Unregister(this);
}

}  // namespace
}  // namespace qemo
