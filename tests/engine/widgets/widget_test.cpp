/*
 * Builds widgets from scene JSON, copies object trees with Instantiate, and reads back pixels from
 * render textures. Two small component types are registered under class names before the tests, so
 * that JSON and copies can make them: one shows where references point after a copy, the other
 * notes what is already set when it wakes. Objects live in the fixture's runtime, refused input is
 * counted in its log, and notes are read with Take. The screen and drawing tests use no JSON and
 * check sizes and pixels directly.
 */
#include <string>

#include "core/json.h"
#include "engine/render/camera.h"
#include "engine/resources/render_texture.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {
namespace {

using WidgetTest = EngineTest;

// Holds a reference, so that copies show where references point.
class Pointer : public Component {
 public:
  // Scene data sets "label" by the name bound here, and the copy test expects both bound fields to
  // reach the copy.
  static void Bind(ClassBinder<Pointer>& c) { c.Field("target", &Pointer::target).Field("label", &Pointer::label); }
  GameObject* target = nullptr;
  Handle<Label> label;
};

// Notes the label text it sees when it wakes.
class Waker : public Component {
 protected:
  void Awake() override {
    // An object without a Label still leaves a note, "Awake:-", so a missing label differs from an
    // empty text.
    Label* label = gameObject()->GetComponent<Label>();
    Note("Awake:" + (label ? label->Text() : std::string("-")));
  }
};

// Nothing reads this constant; it exists so that its initialiser registers the types. The strings
// are the names that scene JSON gives in "class".
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(Pointer, Component, "Test.Widget.Pointer");
  ENGINE_CLASS(Waker, Component, "Test.Widget.Waker");
});

TEST_F(WidgetTest, SceneDataSetsEveryWidgetField) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"name": "Window", "components": [
      {"class": "Engine.Panel", "fields": {"depth": 7, "alpha": 0.5, "clipOffset": [3, -4],
                                            "clipRegion": [0, 0, 640, 360]}},
      {"class": "Engine.Label", "fields": {"text": "[FF0000FF]hi", "fontSize": 26, "width": 200, "height": 30,
                                            "color": [1, 0, 0, 1], "alpha": 0.25}},
      {"class": "Engine.Sprite", "fields": {"atlasName": "Common", "spriteName": "btn_ok"}},
      {"class": "Engine.TextureWidget", "fields": {"mainTexture": null}},
      {"class": "Engine.Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  const Panel* panel = root->GetComponent<Panel>();
  const Label* label = root->GetComponent<Label>();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(root->GetComponent<Sprite>(), nullptr);
  ASSERT_NE(root->GetComponent<Camera>(), nullptr);
  EXPECT_EQ(panel->Depth(), 7);
  EXPECT_EQ(panel->Alpha(), 0.5f);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{3, -4}));
  EXPECT_EQ(panel->ClipRegion(), (Vector4{0, 0, 640, 360}));
  EXPECT_EQ(label->Text(), "[FF0000FF]hi");
  EXPECT_EQ(label->FontSize(), 26);
  EXPECT_EQ(label->Width(), 200);
  EXPECT_EQ(label->Height(), 30);
  // Alpha is given twice, as 1 in the fourth part of "color" and as 0.25 in "alpha"; the colour
  // read back holds 0.25.
  EXPECT_EQ(label->GetColor(), (Color{1, 0, 0, 0.25f}));
  EXPECT_EQ(root->GetComponent<Sprite>()->AtlasName(), "Common");
  EXPECT_EQ(root->GetComponent<Sprite>()->SpriteName(), "btn_ok");
  EXPECT_EQ(root->GetComponent<Camera>()->BackgroundColor(), (Color{0, 0, 1, 1}));
  // A null texture is a legal value: the component is made and the log below stays without errors.
  EXPECT_NE(root->GetComponent<TextureWidget>(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// One number cannot fill a two-part vector, and a string is no texture. Each misfit costs one
// error line naming its field, while the object, its components and the valid "alpha" after the
// bad field are kept.
TEST_F(WidgetTest, MisfitFieldValuesAreLoggedAndSkipped) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"components": [
      {"class": "Engine.Panel", "fields": {"clipOffset": [1], "alpha": 0.5}},
      {"class": "Engine.TextureWidget", "fields": {"mainTexture": "http://a/b.png"}}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<Panel>(), nullptr);
  EXPECT_EQ(root->GetComponent<Panel>()->ClipOffset(), (Vector2{0, 0}));
  EXPECT_EQ(root->GetComponent<Panel>()->Alpha(), 0.5f);
  EXPECT_EQ(log.Count(LogLevel::Error, "clipOffset"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "mainTexture"), 1u);
}

TEST_F(WidgetTest, CopyKeepsFieldsAssetsAndTreeAndPointsInsideReferencesIntoTheCopy) {
  GameObject* outside = runtime.CreateObject("Outside");
  // The "$ref" names a child and a component class, "Name:Engine.Label". That child stands later
  // in the same JSON, so the reference can be resolved only once the children exist.
  GameObject* original = SceneData::Instantiate(ParseJson(R"({"name": "Item", "active": false, "layer": 5,
      "position": [1, 2, 3], "components": [{"class": "Engine.Sprite", "fields": {"spriteName": "gem", "width": 40}},
                                           {"class": "Test.Widget.Pointer", "fields": {"label": {"$ref": "Name:Engine.Label"}}}],
      "children": [{"name": "Name", "components": [{"class": "Engine.Label", "enabled": false,
                                                    "fields": {"text": "Gem"}}]},
                   {"name": "Hidden", "active": false}]})"),
                                                nullptr);
  ASSERT_NE(original, nullptr);
  ASSERT_NE(original->GetComponent<Sprite>(), nullptr);
  ASSERT_NE(original->GetComponent<Pointer>(), nullptr);
  auto atlas = Atlas::Parse(R"({"name": "Items", "sprites": [{"name": "gem", "width": 40, "height": 40}]})", nullptr);
  // The JSON names no atlas, so the atlas and the name "Items" checked below can reach the copied
  // sprite only from the live original.
  original->GetComponent<Sprite>()->SetAtlas(atlas);
  original->GetComponent<Pointer>()->target = outside;

  GameObject* parent = runtime.CreateObject("Parent");
  GameObject* copy = Instantiate(*original, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), parent);
  EXPECT_EQ(copy->Name(), "Item");
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_EQ(copy->Layer(), 5);
  EXPECT_EQ(copy->LocalPosition(), (Vector3{1, 2, 3}));
  const Sprite* sprite = copy->GetComponent<Sprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->SpriteName(), "gem");
  EXPECT_EQ(sprite->Width(), 40);
  EXPECT_EQ(sprite->GetAtlas(), atlas);
  EXPECT_EQ(sprite->AtlasName(), "Items");
  ASSERT_NE(copy->FindChild("Name"), nullptr);
  Label* copiedLabel = copy->FindChild("Name")->GetComponent<Label>();
  ASSERT_NE(copiedLabel, nullptr);
  EXPECT_EQ(copiedLabel->Text(), "Gem");
  EXPECT_FALSE(copiedLabel->Enabled());
  ASSERT_NE(copy->FindChild("Hidden"), nullptr);
  EXPECT_FALSE(copy->FindChild("Hidden")->ActiveSelf());
  const Pointer* pointer = copy->GetComponent<Pointer>();
  ASSERT_NE(pointer, nullptr);
  // The label lies inside the copied tree, so the handle must lead to the copy's own label. The
  // target lies outside it and has no counterpart, so it stays as it was.
  EXPECT_EQ(pointer->label.Get(), copiedLabel);
  EXPECT_EQ(pointer->target, outside);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(WidgetTest, CopyWakesWithItsFieldsSet) {
  GameObject* original = SceneData::Instantiate(ParseJson(R"({"components": [
      {"class": "Engine.Label", "fields": {"text": "ready"}}, {"class": "Test.Widget.Waker"}]})"),
                                                nullptr);
  ASSERT_NE(original, nullptr);
  // Taking the original's note here leaves the next Take with the copy's note alone. Had the copy
  // woken before its fields were set, that note would lack "ready".
  EXPECT_EQ(Take(), "Awake:ready");
  Instantiate(*original, nullptr);
  EXPECT_EQ(Take(), "Awake:ready");
}

TEST_F(WidgetTest, CopyUnderItsOwnChildStops) {
  GameObject* original = runtime.CreateObject("A");
  GameObject* child = runtime.CreateObject("B", original);
  // The copy of A becomes a child of B while A's tree, which includes B, is being copied.
  // Following B's live child list would reach the copy itself and never end, so the copied B must
  // have no children.
  GameObject* copy = Instantiate(*original, child);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ChildCount(), 1u);
  EXPECT_EQ(copy->Child(0)->ChildCount(), 0u);
}

// The copy is still made, without the component, and one error line tells of the loss.
TEST_F(WidgetTest, UnregisteredComponentsAreLeftOutOfCopies) {
  GameObject* original = runtime.CreateObject("A");
  original->AddComponent<Recorder>();
  GameObject* copy = Instantiate(*original, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Components().empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "left out"), 1u);
}

TEST_F(WidgetTest, ScreenSizeIsASettingResetWithTheRuntime) {
  EXPECT_EQ(Screen::Width(), 1280);
  EXPECT_EQ(Screen::Height(), 720);
  // A width of 0 is refused with one error line, and the old width stays.
  Screen::SetResolution(0, 100);
  EXPECT_EQ(Screen::Width(), 1280);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  Screen::SetResolution(800, 600);
  EXPECT_EQ(Screen::Width(), 800);
  EXPECT_EQ(Screen::Height(), 600);
}

TEST(ScreenResetTest, ANewRuntimeStartsWithTheDefaultSize) {
  {
    // The inner block ends this runtime before the next one starts. A plain TEST is used because
    // the test makes both runtimes itself.
    Runtime runtime;
    Screen::SetResolution(10, 10);
  }
  Runtime runtime;
  EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
}

TEST_F(WidgetTest, CameraFillsItsTargetWithItsBackground) {
  Camera* camera = runtime.CreateObject("Camera")->AddComponent<Camera>();
  camera->SetBackgroundColor({1, 0.5f, 0, 1});
  auto target = std::make_shared<RenderTexture>(4, 3, 24);
  camera->SetTargetTexture(target);
  camera->Render();
  // Half intensity is 0.5 * 255 = 127.5, which rounds up to 128. The two pixels are opposite
  // corners of the 4 by 3 target.
  EXPECT_EQ(target->ColorBuffer().GetPixel(0, 0), (Color32{255, 128, 0, 255}));
  EXPECT_EQ(target->ColorBuffer().GetPixel(3, 2), (Color32{255, 128, 0, 255}));

  RenderTexture::SetActive(target);
  Texture rgb(2, 2, TextureFormat::RGB24);
  // ReadPixels takes its source from the active target. Starting at (2, 1), a 2 by 2 block ends
  // exactly at the target's edge, 4 by 3; starting at x = 3 it would end at 5 and throws.
  ReadPixels(rgb, 2, 1, 2, 2, 0, 0);
  EXPECT_EQ(rgb.GetPixel(1, 1), (Color32{255, 128, 0, 255}));
  EXPECT_THROW(ReadPixels(rgb, 3, 0, 2, 2, 0, 0), std::out_of_range);
  RenderTexture::SetActive(nullptr);
  // With no active target there is nothing to read from, which is an error of its own kind.
  EXPECT_THROW(ReadPixels(rgb, 0, 0, 1, 1, 0, 0), std::logic_error);
}

TEST_F(WidgetTest, DrawStretchesTheTextureOverTheTarget) {
  Texture source(2, 1, TextureFormat::RGB24);
  source.SetPixel(0, 0, {255, 0, 0, 255});
  source.SetPixel(1, 0, {0, 0, 255, 255});
  RenderTexture target(4, 2, 24);
  target.Clear({0, 0, 0, 0});
  // Two source pixels spread over four columns and one row over two, so the far corners show the
  // first and the last source pixel.
  target.Draw(source);
  EXPECT_EQ(target.ColorBuffer().GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(target.ColorBuffer().GetPixel(3, 1), (Color32{0, 0, 255, 255}));
  target.Release();
  // Release drops the pixels, leaving a buffer of width 0, and clearing afterwards throws.
  EXPECT_EQ(target.ColorBuffer().Width(), 0);
  EXPECT_THROW(target.Clear({}), std::logic_error);
}

}  // namespace
}  // namespace qemo::engine::test
