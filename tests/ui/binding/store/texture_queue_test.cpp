#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/resources/image_codec.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/texture.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/texture_widget.h"
#include "services/cache.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"
#include "support/test_http_server.h"
#include "ui/binding/store/ui_store_texture_setter.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"

namespace qemo {
namespace {

using engine::test::TestHttpServer;

class TextureQueueTest : public engine::test::DataFolderTest {
 protected:
  TextureQueueTest() : DataFolderTest("texture_queue") {}
  // The runtime's transfers end before the server goes.
  ~TextureQueueTest() override { runtime.reset(); }

  static std::string Jpeg(int width) {
    engine::Texture texture(width, 4, engine::TextureFormat::RGB24);
    const auto bytes = engine::EncodeJpeg(texture, 90);
    return {bytes.begin(), bytes.end()};
  }
  // A texture setter of "pictures.<i>" on its own object, and its widget; null (failing the
  // test) when it was not built.
  engine::TextureWidget* Setter(int i) {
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
  std::vector<std::string> Asked() const {
    std::vector<std::string> targets;
    for (const auto& r : server.Requests()) targets.push_back(r.target);
    return targets;
  }

  TestHttpServer server;
};

// Of fifteen requests in one frame twelve start at once; the others start one per frame
// as slots free up, in the order asked, and a load that never ends blocks none of them.
TEST_F(TextureQueueTest, TwelveInFlightThenOnePerFrame) {
  std::vector<engine::TextureWidget*> widgets;
  for (int i = 0; i < 15; ++i) {
    const std::string path = "/p" + std::to_string(i) + ".jpg";
    if (i == 0) server.Answer(path, {.fault = TestHttpServer::Fault::Stall});
    else server.Answer(path, {200, Jpeg(i)});
    widgets.push_back(Setter(i));
  }
  for (engine::TextureWidget* widget : widgets) ASSERT_NE(widget, nullptr);
  for (int i = 0; i < 15; ++i) {
    Store::Root()->Set("pictures.p" + std::to_string(i), JsonValue(server.Url("/p" + std::to_string(i) + ".jpg")));
  }
  UIStoreTextureSetterListener* queue = UIStoreTextureSetterListener::Instance();
  EXPECT_EQ(queue->DownloadCount(), 12);
  EXPECT_EQ(queue->QueuedCount(), 3u);
  size_t queued = queue->QueuedCount();
  ASSERT_TRUE(test::StepUntil(*runtime, [&] {
    EXPECT_GE(queued, queue->QueuedCount());
    EXPECT_LE(queued - queue->QueuedCount(), 1u) << "more than one queued start in a frame";
    queued = queue->QueuedCount();
    for (int i = 1; i < 15; ++i) {
      if (!widgets[i]->MainTexture()) return false;
    }
    return true;
  }));
  for (int i = 1; i < 15; ++i) EXPECT_EQ(widgets[i]->MainTexture()->Width(), i);
  EXPECT_EQ(widgets[0]->MainTexture(), nullptr);
  EXPECT_EQ(queue->DownloadCount(), 1);  // the stalled one
  std::vector<std::string> asked = Asked();
  ASSERT_EQ(asked.size(), 15u);
  // The queued three were asked for too; in which order their requests reach the server
  // is the network's business, as transfers run side by side.
  for (const char* queuedPath : {"/p12.jpg", "/p13.jpg", "/p14.jpg"}) {
    EXPECT_NE(std::find(asked.begin(), asked.end(), queuedPath), asked.end()) << queuedPath;
  }
}

TEST_F(TextureQueueTest, FailuresFreeTheirSlots) {
  std::vector<engine::TextureWidget*> widgets;
  for (int i = 0; i < 13; ++i) widgets.push_back(Setter(i));
  for (engine::TextureWidget* widget : widgets) ASSERT_NE(widget, nullptr);
  server.Answer("/ok.jpg", {200, Jpeg(3)});
  for (int i = 0; i < 12; ++i) {
    Store::Root()->Set("pictures.p" + std::to_string(i), JsonValue(server.Url("/missing" + std::to_string(i) + ".jpg")));
  }
  Store::Root()->Set("pictures.p12", JsonValue(server.Url("/ok.jpg")));
  UIStoreTextureSetterListener* queue = UIStoreTextureSetterListener::Instance();
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return widgets[12]->MainTexture() != nullptr; }));
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return queue->DownloadCount() == 0; }));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(widgets[i]->MainTexture(), nullptr);
}

// An image in the memory group is shown during the call and holds no slot; a slower
// earlier load for the same widget does not replace it when it ends.
TEST_F(TextureQueueTest, OnlyTheLatestAddressSetsTheWidget) {
  engine::GameObject* object = engine::SceneData::Instantiate(ParseJson(R"({"name": "Avatar", "components": [
      {"class": "Engine.TextureWidget"},
      {"class": "Qemo.UIStoreTextureSetter", "fields": {"Key": "user.avatar", "Type": "avatars"}}]})"),
                                                              nullptr);
  ASSERT_NE(object, nullptr);
  auto* widget = object->GetComponent<engine::TextureWidget>();
  ASSERT_NE(widget, nullptr);
  server.Answer("/old.jpg", {200, Jpeg(5)});
  auto cached = std::make_shared<engine::Texture>(7, 4, engine::TextureFormat::RGB24);
  Cache::SetMemoryResult("avatars", server.Url("/new.jpg"), engine::TexturePtr(cached));
  Store::Root()->Set("user.avatar", JsonValue(server.Url("/old.jpg")));
  UIStoreTextureSetterListener* queue = UIStoreTextureSetterListener::Instance();
  EXPECT_EQ(queue->DownloadCount(), 1);
  Store::Root()->Set("user.avatar", JsonValue(server.Url("/new.jpg")));
  EXPECT_EQ(widget->MainTexture(), cached);
  EXPECT_EQ(queue->DownloadCount(), 1);
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return queue->DownloadCount() == 0; }));
  EXPECT_EQ(widget->MainTexture(), cached);
  // An empty key asks for nothing; an empty address takes no slot.
  Store::Root()->Set("user.avatar", JsonValue(""));
  EXPECT_EQ(queue->DownloadCount(), 0);
  EXPECT_EQ(queue->QueuedCount(), 0u);
}

}  // namespace
}  // namespace qemo
