// The texture loading queue against testserver/'s content host: fifteen pictures asked in
// one frame, one of them held by a stall knob.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "engine/resources/image_codec.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/texture.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/texture_widget.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"
#include "ui/binding/store/ui_store_texture_setter.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 15;

struct StallCase {
  const char* name;
  int stalled;     // the picture whose answer the knob holds
  int afterBytes;  // of its body sent before the stall; -1: not even the headers
};

// The test lists name each case by this, and so does CTest.
void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

// One in the first twelve, holding its slot from the start; one that waits in the queue and
// stalls mid-body, so the picture asked after it has to pass it.
constexpr StallCase kCases[] = {
    {"InFlightNoHeaders", 0, -1},
    {"QueuedMidBody", 13, 200},
};

class TextureQueueIntegrationTest : public engine::test::DataFolderTest,
                                    public ::testing::WithParamInterface<StallCase> {
 protected:
  TextureQueueIntegrationTest() : DataFolderTest("texture_queue_integration") {}
  // The client's transfers end before the server goes.
  ~TextureQueueIntegrationTest() override { runtime.reset(); }

  // Each picture has its own width, so a widget shows whose it is.
  static int Width(int i) { return 8 + i; }
  static std::string Path(int i) { return "pictures/p" + std::to_string(i) + ".jpg"; }
  static std::string WritePictures(const fs::path& folder) {
    for (int i = 0; i < kPictures; ++i) {
      const engine::Texture texture(Width(i), 4, engine::TextureFormat::RGB24);
      const std::vector<uint8_t> jpeg = engine::EncodeJpeg(texture, 90);
      EXPECT_GT(jpeg.size(), 200u);  // the longest stall cut
      FileUtil::WriteBytes((folder / Path(i)).string(), Bytes(jpeg.begin(), jpeg.end()));
    }
    return folder.string();
  }
  std::string Url(int i) const { return server.Url("content") + "/" + Path(i); }

  // A texture setter of "pictures.p<i>" on its own object, and its widget; null (failing the
  // test) when it was not built.
  static engine::TextureWidget* Setter(int i) {
    engine::GameObject* object = engine::SceneData::Instantiate(
        ParseJson(R"({"name": "Picture)" + std::to_string(i) + R"(", "components": [{"class": "Engine.TextureWidget"},
            {"class": "Qemo.UIStoreTextureSetter", "fields": {"Key": "pictures.p)" + std::to_string(i) + R"("}}]})"),
        nullptr);
    if (!object || !object->GetComponent<UIStoreTextureSetter>() || !object->GetComponent<engine::TextureWidget>()) {
      ADD_FAILURE() << "picture " << i << " was not built with its setter and widget";
      return nullptr;
    }
    return object->GetComponent<engine::TextureWidget>();
  }

  test::TempFolder content{"texture_queue_content"};
  test::TestServer server{{"--content", WritePictures(content.path())}};
};

TEST_P(TextureQueueIntegrationTest, TwelveInFlightTheRestOneEachFrameWithAFreeSlot) {
  const StallCase& c = GetParam();
  const std::string stall = c.afterBytes < 0 ? R"("start")" : R"({"afterBytes":)" + std::to_string(c.afterBytes) + "}";
  ASSERT_TRUE(server.SetContentKnob(R"({"path":")" + Path(c.stalled) + R"(","stall":)" + stall + "}"));
  std::vector<engine::TextureWidget*> widgets;
  for (int i = 0; i < kPictures; ++i) widgets.push_back(Setter(i));
  for (engine::TextureWidget* widget : widgets) ASSERT_NE(widget, nullptr);
  for (int i = 0; i < kPictures; ++i) Store::Root()->Set("pictures.p" + std::to_string(i), JsonValue(Url(i)));

  UIStoreTextureSetterListener* queue = UIStoreTextureSetterListener::Instance();
  constexpr int32_t kSlots = UIStoreTextureSetterListener::kMaxCount;
  EXPECT_EQ(queue->DownloadCount(), kSlots);
  EXPECT_EQ(queue->QueuedCount(), 3u);

  // Each call after the first follows one frame: compare with the state before it.
  int32_t inFlight = queue->DownloadCount();
  size_t queued = queue->QueuedCount();
  int frames = 0;
  const bool allShown = test::StepUntil(
      *runtime,
      [&] {
        EXPECT_LE(queue->DownloadCount(), kSlots) << "frame " << frames;
        EXPECT_LE(queue->QueuedCount(), queued) << "frame " << frames;
        const size_t started = queued - queue->QueuedCount();
        if (queued > 0 && inFlight < kSlots) {
          EXPECT_EQ(started, 1u) << "frame " << frames << " began with a free slot";
        } else {
          EXPECT_LE(started, 1u) << "frame " << frames;
        }
        inFlight = queue->DownloadCount();
        queued = queue->QueuedCount();
        ++frames;
        if (queued > 0) return false;
        for (int i = 0; i < kPictures; ++i) {
          if (i != c.stalled && !widgets[i]->MainTexture()) return false;
        }
        return true;
      },
      30, 0.125);
  ASSERT_TRUE(allShown) << queue->QueuedCount() << " queued, " << queue->DownloadCount() << " in flight";

  for (int i = 0; i < kPictures; ++i) {
    if (i == c.stalled) continue;
    EXPECT_EQ(widgets[i]->MainTexture()->Width(), Width(i)) << Path(i);
  }
  EXPECT_EQ(widgets[c.stalled]->MainTexture(), nullptr);
  EXPECT_EQ(queue->DownloadCount(), 1);  // the stalled one keeps its slot
  // The stalled request may reach the host after later ones have ended.
  EXPECT_TRUE(test::StepUntil(*runtime, [&] { return server.ContentFetches(Path(c.stalled)) == 1; }, 30, 0.125));
  for (int i = 0; i < kPictures; ++i) EXPECT_EQ(server.ContentFetches(Path(i)), 1) << Path(i);
}

INSTANTIATE_TEST_SUITE_P(Stalls, TextureQueueIntegrationTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace qemo
