// The emoji item's logic: found by its host under its compiled patch name, it logs every
// call and sends the throw through the board only for the key "SendEmoji", keeping the
// host's data.
#include "chat/ui_emoji_button_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "chat/chat_fixture.h"
#include "core/data_util.h"
#include "core/json.h"
#include "store/loom.h"
#include "store/store_path.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"

namespace qemo::test {
namespace {

class UIEmojiButtonLogicTest : public ChatTest {
 protected:
  UIEmojiButtonLogicTest() {
    Loom::Instantiate();
    DataUtil::SetIdentityForTest(40);
    Store::Root()->Register(this, StorePath::BOARD_DO, [this](Store*, ObserverCallbackEventArgs& e) {
      sent.push_back(WriteJson(e.Context.Json()));
    });
  }
  ~UIEmojiButtonLogicTest() override {
    Store::Root()->Unregister(this);
    DataUtil::SetIdentityForTest(0);
  }

  std::vector<std::string> sent;
};

TEST_F(UIEmojiButtonLogicTest, OnlySendEmojiThrowsAndEveryCallLogs) {
  // A host as the window makes it: class and data before it wakes.
  engine::GameObject* item = runtime.CreateObject("kiss");
  item->SetActive(false);
  auto* source = item->AddComponent<DataSource>();
  auto* host = item->AddComponent<DataBehaviour>();
  host->HotfixClassName = UIEmojiButtonLogic::NAME;
  source->UpdateData(ParseJson(R"({"type": "kiss", "target": 1234, "extra": 1})").Object());
  item->SetActive(true);
  ASSERT_NE(host->Logic(), nullptr);
  ASSERT_EQ(host->Logic()->ClassName(), UIEmojiButtonLogic::CLASS_NAME);
  const JsonObjectPtr data = source->Data;

  struct Case {
    const char* key;
    size_t sent;
  };
  for (const Case& c : std::vector<Case>{{"Other", 0}, {"", 0}, {"SendEmoji", 1}, {"sendemoji", 1}, {"SendEmoji", 2}}) {
    SCOPED_TRACE(c.key);
    host->SubmitData("kiss", c.key);
    EXPECT_EQ(sent.size(), c.sent);
    EXPECT_EQ(source->Data, data);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "UIEmojiButtonLogic.SendEmoji: target = 1234, type = kiss"), 5u);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"({"identity":40,"type":"emoji","action":{"type":"kiss","target":1234}})");
  EXPECT_EQ(sent[1], R"({"identity":41,"type":"emoji","action":{"type":"kiss","target":1234}})");
  // The answer changes nothing.
  Store::Root()->Do(BoardKeys::DONE, ParseJson(R"({"identity": 40, "response": {"code": 200}})"));
  EXPECT_EQ(WriteJson(JsonValue(source->Data)), R"({"type":"kiss","target":1234,"extra":1})");
}

TEST_F(UIEmojiButtonLogicTest, ItKeepsACopyOfWhatItWasGiven) {
  UIEmojiButtonLogic logic;
  JsonObjectPtr data = ParseJson(R"({"type": "hammer", "target": 7})").Object();
  EXPECT_TRUE(logic.HandleData("hammer", data, "SendEmoji").IsNull());
  data->Set("target", 8);
  EXPECT_EQ(WriteJson(JsonValue(logic.Data())), R"({"type":"hammer","target":7})");
  // Without data: an empty throw is logged and sent as it is.
  EXPECT_TRUE(logic.HandleData("x", nullptr, "SendEmoji").IsNull());
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "UIEmojiButtonLogic.SendEmoji: target = 0, type = "), 1u);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], R"({"identity":41,"type":"emoji","action":{"type":"","target":0}})");
}

}  // namespace
}  // namespace qemo::test
