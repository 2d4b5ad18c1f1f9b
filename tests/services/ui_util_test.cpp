/*
 * Checks taking pictures from a camera, scaling textures and clearing child objects. The fixture's
 * camera clears to opaque green and its source textures are half red, half blue, so reading single
 * corner pixels tells whether a rendering or a drawing arrived. The clearing test advances frames
 * by hand with runtime.Step, because Clear takes effect at a frame's end.
 */
#include "services/ui_util.h"

#include <string>

#include "engine/runtime/screen.h"
#include "support/engine_test_util.h"

namespace qemo {
namespace {

using engine::Color32;
using engine::Texture;
using engine::TextureFormat;

class UiUtilTest : public engine::test::EngineTest {
 protected:
  UiUtilTest() : camera(runtime.CreateObject("Camera")->AddComponent<engine::Camera>()) {
    camera->SetBackgroundColor({0, 1, 0, 1});
  }

  // Left half red, right half blue.
  static Texture Halves(int width, int height, TextureFormat format) {
    Texture texture(width, height, format, "halves");
    for (int y = 0; y < height; ++y) {
      // Integer halving gives the odd column to blue: a width of 101 has 50 red and 51 blue
      // columns. The alpha of 200 shows whether a format or a draw keeps alpha.
      for (int x = 0; x < width; ++x) texture.SetPixel(x, y, x < width / 2 ? Color32{255, 0, 0, 200} : Color32{0, 0, 255, 200});
    }
    return texture;
  }

  engine::Camera* camera;
};

TEST_F(UiUtilTest, ScreenShotOfZeroSizeIsTheScreenInRgb) {
  engine::Screen::SetResolution(320, 180);
  // A size of 0 takes that side from the screen, each side on its own: 16 by 0 further down gives
  // 16 by 180.
  engine::TexturePtr shot = UiUtil::ScreenShot(camera, 0, 0);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Width(), 320);
  EXPECT_EQ(shot->Height(), 180);
  EXPECT_EQ(shot->Format(), TextureFormat::RGB24);
  EXPECT_EQ(shot->GetPixel(319, 179), (Color32{0, 255, 0, 255}));
  // The camera renders to the screen again and no target stays active.
  EXPECT_EQ(camera->TargetTexture(), nullptr);
  EXPECT_EQ(engine::RenderTexture::Active(), nullptr);

  engine::TexturePtr sized = UiUtil::ScreenShot(camera, 16, 0);
  EXPECT_EQ(sized->Width(), 16);
  EXPECT_EQ(sized->Height(), 180);
  // Without a camera the result is null and an error is logged.
  EXPECT_EQ(UiUtil::ScreenShot(nullptr, 0, 0), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(UiUtilTest, RenderTextureOfACameraHoldsOneRendering) {
  engine::RenderTexturePtr target = UiUtil::CreateRenderTexture(camera, 8, 4);
  EXPECT_EQ(target->Width(), 8);
  EXPECT_EQ(target->DepthBits(), 24);
  // Pixel (7, 3) is the last one of the 8 by 4 target, and its green shows that the camera had
  // rendered into it before the call returned.
  EXPECT_EQ(target->ColorBuffer().GetPixel(7, 3), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(camera->TargetTexture(), nullptr);
}

TEST_F(UiUtilTest, RenderTextureOfATextureIsItDrawnUpright) {
  const Texture source = Halves(4, 2, TextureFormat::RGBA32);
  engine::RenderTexturePtr target = UiUtil::CreateRenderTexture(source, 8, 2);
  EXPECT_EQ(target->ColorBuffer().GetPixel(0, 0), (Color32{255, 0, 0, 200}));
  EXPECT_EQ(target->ColorBuffer().GetPixel(7, 1), (Color32{0, 0, 255, 200}));
  EXPECT_EQ(engine::RenderTexture::Active(), nullptr);
}

TEST_F(UiUtilTest, ScaleFloorsTheSidesAndKeepsTheTextureObject) {
  struct Row {
    int width, height;
    float scale;
    int newWidth, newHeight;
  };
  // Sides round down: 101 * 0.5 is 50.5 and becomes 50, and 3 * 0.3 is 0.9 and becomes 0, which
  // leaves a texture without pixels.
  const Row rows[] = {{101, 51, 0.5f, 50, 25}, {10, 10, 2, 20, 20}, {3, 3, 0.3f, 0, 0}, {1440, 1440, 0.5f, 720, 720}};
  for (const Row& row : rows) {
    Texture texture = Halves(row.width, row.height, TextureFormat::RGB24);
    const Texture* before = &texture;
    UiUtil::Scale(texture, row.scale);
    EXPECT_EQ(&texture, before);
    EXPECT_EQ(texture.Width(), row.newWidth) << row.width << "x" << row.height << " * " << row.scale;
    EXPECT_EQ(texture.Height(), row.newHeight) << row.width << "x" << row.height << " * " << row.scale;
    EXPECT_EQ(texture.Format(), TextureFormat::RGB24);
    EXPECT_EQ(texture.Name(), "halves");
    // RGB24 takes 3 bytes a pixel, so 50 by 25 needs 3750, and the buffer must shrink or grow with
    // the sides.
    EXPECT_EQ(texture.Pixels().size(), static_cast<size_t>(row.newWidth) * row.newHeight * 3);
  }
  Texture texture = Halves(4, 4, TextureFormat::RGB24);
  UiUtil::Scale(texture, 8, 2);
  // Halves wrote alpha 200, but RGB24 stores no alpha and reads back as 255.
  EXPECT_EQ(texture.GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(texture.GetPixel(7, 1), (Color32{0, 0, 255, 255}));
  EXPECT_THROW(UiUtil::Scale(texture, -1.0f), std::invalid_argument);
}

TEST_F(UiUtilTest, ToScaleMakesANewTextureAndLeavesTheSource) {
  const Texture source = Halves(101, 51, TextureFormat::RGBA32);
  engine::TexturePtr scaled = UiUtil::ToScale(source, 0.5f);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->Width(), 50);
  EXPECT_EQ(scaled->Height(), 25);
  EXPECT_EQ(scaled->Format(), TextureFormat::RGBA32);
  EXPECT_EQ(scaled->GetPixel(0, 0), (Color32{255, 0, 0, 200}));
  EXPECT_EQ(source.Width(), 101);
  const engine::TexturePtr sized = UiUtil::ToScale(source, 6, 3);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->Width(), 6);
}

TEST_F(UiUtilTest, ClearRemovesChildrenAtTheEndOfTheFrame) {
  engine::GameObject* list = runtime.CreateObject("List");
  for (const char* name : {"a", "keep", "b"}) runtime.CreateObject(name, list);
  // The predicate returns true for a child that is to go.
  UiUtil::Clear(list, [](engine::GameObject* child) { return child->Name() != "keep"; });
  EXPECT_EQ(list->ChildCount(), 3u);  // still there for the rest of the frame
  runtime.Step(0.1);
  ASSERT_EQ(list->ChildCount(), 1u);
  EXPECT_EQ(list->Child(0)->Name(), "keep");

  // From inside a frame, with no predicate: every child goes once the frame's updates ran.
  class Clearer : public engine::Component {
   protected:
    // The component sits on a child of the list, so it clears its own object too. The count it
    // notes is still 2, for keep and c.
    void Update() override {
      UiUtil::Clear(gameObject()->Parent(), nullptr);
      engine::test::Note("children " + std::to_string(gameObject()->Parent()->ChildCount()));
    }
  };
  runtime.CreateObject("c", list)->AddComponent<Clearer>();
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "children 2");
  EXPECT_EQ(list->ChildCount(), 0u);
  // A null list must be accepted, with or without a predicate to ask.
  UiUtil::Clear(nullptr, nullptr);
}

}  // namespace
}  // namespace qemo
