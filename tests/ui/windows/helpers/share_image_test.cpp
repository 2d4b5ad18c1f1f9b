// The bridge's picture share: screenshots and textures, scaled and saved before the host
// gets the path.
#include <any>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "engine/render/camera.h"
#include "engine/resources/image_codec.h"
#include "engine/runtime/screen.h"
#include "services/bridge.h"
#include "support/data_folder_test.h"
#include "support/scripted_host.h"

namespace qemo {
namespace {

// Gives the bridge a scripted host that writes down its calls, and a camera with a plain red
// background, so that a shared screenshot can be recognised by its colour.
class ShareImageTest : public engine::test::DataFolderTest {
 protected:
  ShareImageTest() : DataFolderTest("share_image") {
    // The factory is installed before the bridge is asked for its instance. The bridge owns the
    // host it gets, and the fixture keeps only a raw pointer to read the calls.
    Bridge::UseHostFactory([this]() -> std::unique_ptr<INativeHost> {
      auto made = std::make_unique<test::ScriptedHost>();
      host = made.get();
      return made;
    });
    bridge = Bridge::Instance();
    camera = runtime->CreateObject("Camera")->AddComponent<engine::Camera>();
    camera->SetBackgroundColor({1, 0, 0, 1});
  }
  ~ShareImageTest() override {
    runtime.reset();
    // The factory captures this fixture and is stored statically, so it must be cleared before the
    // fixture goes.
    Bridge::UseHostFactory({});
  }
  void SetUp() override { ASSERT_NE(host, nullptr) << "the bridge made no host"; }

  // The picture at the path of the one shareImage call since the last look.
  engine::TexturePtr SharedPicture() {
    const std::string calls = host->Take();
    const std::string prefix = "shareImage(";
    EXPECT_EQ(calls.rfind(prefix, 0), 0u) << calls;
    if (calls.rfind(prefix, 0) != 0) return nullptr;
    // Cuts off the prefix and the closing bracket, so shareImage("/x.png") leaves "/x.png" with
    // its quotes, which parses as a JSON string.
    const JsonValue path = ParseJson(calls.substr(prefix.size(), calls.size() - prefix.size() - 1));
    EXPECT_TRUE(path.IsString()) << calls;
    if (!path.IsString()) return nullptr;
    std::ifstream file(*path.String(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    return engine::DecodeImage(bytes).texture;
  }

  // Writes name and state number. In these tests 2 follows the host's answer with code 0, 3 a
  // missing picture, and 4 a share replaced by a newer one.
  Bridge::Callback Record(std::string name) {
    return [this, name](const OperationPtr& operation) {
      completions.push_back(name + ":" + std::to_string(static_cast<int>(operation->State())));
    };
  }

  test::ScriptedHost* host = nullptr;
  Bridge* bridge = nullptr;
  engine::Camera* camera = nullptr;
  std::vector<std::string> completions;
};

// Only heights above 720 are scaled, keeping the proportions: 100x1440 is halved to 50x720. A
// height of exactly 720 stays, and smaller pictures are not enlarged.
TEST_F(ShareImageTest, ATallScreenshotReachesTheHostAt720PixelsAndAShortOneUnchanged) {
  struct Row {
    int width, height;
    int sharedWidth, sharedHeight;
  };
  const Row rows[] = {{100, 1440, 50, 720}, {100, 720, 100, 720}, {64, 300, 64, 300}};
  for (const Row& row : rows) {
    engine::Screen::SetResolution(row.width, row.height);
    bridge->ShareImage(camera, Record("shot"));
    engine::TexturePtr shared = SharedPicture();
    ASSERT_NE(shared, nullptr) << row.height;
    EXPECT_EQ(shared->Width(), row.sharedWidth) << row.height;
    EXPECT_EQ(shared->Height(), row.sharedHeight) << row.height;
    const engine::Color32 middle = shared->GetPixel(row.sharedWidth / 2, row.sharedHeight / 2);
    EXPECT_GT(middle.r, 240) << row.height;  // what the camera showed
    EXPECT_LT(middle.g, 16) << row.height;
  }
}

TEST_F(ShareImageTest, ATextureIsScaledInPlaceAndThePendingShareIsCanceled) {
  bridge->ShareImageUrl("http://img.example/a.png", Record("first"));
  // Drops the call made for the URL share, because SharedPicture expects the shareImage call to
  // come first.
  host->Take();
  auto picture = std::make_shared<engine::Texture>(30, 1000, engine::TextureFormat::RGB24);
  const engine::Texture* object = picture.get();
  bridge->ShareImage(picture, Record("second"));
  // The pending share is completed as soon as the second one starts, before the host answers
  // anything.
  EXPECT_EQ(completions, (std::vector<std::string>{"first:4"}));
  EXPECT_EQ(picture.get(), object);
  EXPECT_EQ(picture->Width(), 21);  // floor(30 * 0.72)
  EXPECT_EQ(picture->Height(), 720);
  EXPECT_NE(SharedPicture(), nullptr);
  test::ScriptedHost::Send("OnShared", R"({"code":0})");
  EXPECT_EQ(completions, (std::vector<std::string>{"first:4", "second:2"}));
}

TEST_F(ShareImageTest, NoPictureIsAnErrorForTheCaller) {
  bridge->ShareImage(engine::TexturePtr(), Record("none"));
  EXPECT_EQ(completions, (std::vector<std::string>{"none:3"}));
  // Without a picture the caller is told at once and the host is never called.
  EXPECT_EQ(host->Take(), "");
  bridge->ShareImage(static_cast<engine::Camera*>(nullptr), Record("no camera"));
  EXPECT_EQ(completions, (std::vector<std::string>{"none:3", "no camera:3"}));
  // The two calls together log three errors, so the count is not one per call.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
}

}  // namespace
}  // namespace qemo
