// The seat's chat bubble: how long a phrase, an emoticon and a voice indicator show, a new
// pop replacing the running one, the seat's speaking flag, and a bubble without a label.
#include "chat/ui_chat_bubble.h"

#include <gtest/gtest.h>

#include <string>

#include "chat/chat_fixture.h"
#include "chat/setting_controller.h"
#include "core/json.h"
#include "engine/runtime/messages.h"

namespace qemo::test {
namespace {

using engine::AudioMixer;
using engine::GameObject;

class UIChatBubbleTest : public ChatTest {
 protected:
  static constexpr double FRAME = 0.02;

  UIChatBubbleTest() {
    Store::Root()->Set("board.players", ParseJson(R"([{"uid": 9}, {"uid": 5}])"));
    object = runtime.CreateObject("Bubble");
    object->SetActive(false);
    bubble = object->AddComponent<UIChatBubble>();
    bubble->Key = "board.players[1]";
    bubble->Emoticon = runtime.CreateObject("Emoticon", object)->AddComponent<engine::Sprite>();
    bubble->Content = runtime.CreateObject("Content", object)->AddComponent<engine::Label>();
    bubble->SpeakIcon = runtime.CreateObject("SpeakIcon", object);
    bubble->SpeakIcon.Get()->SetActive(false);
    object->SetActive(true);
    runtime.Step(FRAME);
  }
  ~UIChatBubbleTest() override { Store::Root()->Set("board.players", JsonValue()); }

  // Runs frames up to that many seconds after now.
  void Run(double seconds) {
    const double end = runtime.Time() + seconds - 1e-9;
    while (runtime.Time() < end) runtime.Step(FRAME);
  }
  float ContentScale() const { return bubble->Content.Get()->gameObject()->LocalScale().x; }
  float EmoticonScale() const { return bubble->Emoticon.Get()->gameObject()->LocalScale().x; }
  std::string Text() const { return bubble->Content.Get()->Text(); }
  bool Speaking() const { return bubble->SpeakIcon.Get()->ActiveSelf(); }

  GameObject* object = nullptr;
  UIChatBubble* bubble = nullptr;
};

TEST_F(UIChatBubbleTest, APhraseGrowsStaysAndShrinksWhileItsSoundPlays) {
  SettingController::SetVoiceType(VoiceType::Official);
  engine::SendMessage(object, "PopBubble", engine::Argument(std::string("m5")));  // as the table sends it
  EXPECT_EQ(AudioMixer::PlayedNames(), "m_chat_5");
  EXPECT_EQ(Text(), "4G不行就还wifi喽，有个好网络才能赢得多！");
  EXPECT_EQ(ContentScale(), 0);
  Run(0.05);
  EXPECT_GT(ContentScale(), 0);
  EXPECT_LT(ContentScale(), 1);
  Run(0.07);
  EXPECT_FLOAT_EQ(ContentScale(), 1);
  Run(1.84);  // 1.96 s after the pop (each step of the chain starts a frame after the last)
  EXPECT_FLOAT_EQ(ContentScale(), 1);
  Run(0.14);
  EXPECT_LT(ContentScale(), 1);
  Run(0.1);  // past 0.1 + 1.9 + 0.1 s
  EXPECT_EQ(ContentScale(), 0);
  EXPECT_FALSE(Speaking());
}

TEST_F(UIChatBubbleTest, ASecondPhraseReplacesTheFirstWithoutItsShrink) {
  bubble->PopBubble("m1");
  Run(1.0);
  bubble->PopBubble("m2");
  EXPECT_EQ(Text(), "墨迹半天，鸡犬升天，快点出牌啊！");
  Run(0.2);
  EXPECT_FLOAT_EQ(ContentScale(), 1);
  Run(1.0);  // 2.2 s: the first one would have shrunk by now
  EXPECT_FLOAT_EQ(ContentScale(), 1);
  Run(1.0);  // 3.2 s: the second one's own 2.1 s are over
  EXPECT_EQ(ContentScale(), 0);
  EXPECT_EQ(AudioMixer::PlayedNames(), "m_chat_local_1 m_chat_local_2");
}

TEST_F(UIChatBubbleTest, AnEmoticonOvershootsStaysASecondAndShrinks) {
  bubble->PopBubble("E5");
  EXPECT_EQ(bubble->Emoticon.Get()->SpriteName(), "cry");
  EXPECT_EQ(AudioMixer::PlayedNames(), "");
  EXPECT_EQ(Text(), "");  // an emoticon leaves the label alone
  float peak = 0;
  while (runtime.Time() < 0.79) {
    runtime.Step(FRAME);
    peak = std::max(peak, EmoticonScale());
  }
  EXPECT_GT(peak, 1.05f);
  Run(0.04);
  EXPECT_FLOAT_EQ(EmoticonScale(), 1);
  Run(0.95);  // 1.8 s
  EXPECT_FLOAT_EQ(EmoticonScale(), 1);
  Run(0.15);  // past 0.8 + 1 + 0.1 s
  EXPECT_EQ(EmoticonScale(), 0);
  bubble->PopBubble("nothing");
  EXPECT_EQ(bubble->Emoticon.Get()->SpriteName(), "cry");
}

TEST_F(UIChatBubbleTest, TheSeatsVoiceMessageShowsItsLengthForThatLong) {
  Store::Root()->Update("board.players[1]", ParseJsonObject(R"({"speaking": true, "speakingDuration": 4.2})"));
  EXPECT_TRUE(Speaking());
  EXPECT_EQ(Text(), "    4.2\"");
  Run(4.2);
  EXPECT_FLOAT_EQ(ContentScale(), 1);
  EXPECT_TRUE(Speaking());
  // The flag going false changes nothing: the indicator ends by its own timing.
  Store::Root()->Set("board.players[1].speaking", false);
  EXPECT_TRUE(Speaking());
  Run(0.3);  // past 0.1 + 4.2 + 0.1 s
  EXPECT_EQ(ContentScale(), 0);
  EXPECT_FALSE(Speaking());
  // A phrase replaces the indicator and hides its icon.
  bubble->PopBubble(2.0f);
  bubble->PopBubble("m3");
  EXPECT_FALSE(Speaking());
  Run(2.5);
  EXPECT_FALSE(Speaking());
}

TEST_F(UIChatBubbleTest, ABubbleEnabledWhileItsSeatSpeaksShowsTheWholeMessage) {
  object->SetActive(false);
  Store::Root()->Update("board.players[1]", ParseJsonObject(R"({"speaking": true, "speakingDuration": 3})"));
  EXPECT_FALSE(Speaking());
  object->SetActive(true);
  EXPECT_TRUE(Speaking());
  EXPECT_EQ(Text(), "    3\"");
  Run(3.1);
  EXPECT_TRUE(Speaking());
  Run(0.2);
  EXPECT_FALSE(Speaking());
  // Another seat's flag is not this bubble's.
  Store::Root()->Update("board.players[0]", ParseJsonObject(R"({"speaking": true, "speakingDuration": 3})"));
  EXPECT_FALSE(Speaking());
}

TEST_F(UIChatBubbleTest, WithoutALabelOnlyEmoticonsShow) {
  runtime.Destroy(bubble->Content.Get()->gameObject());
  runtime.Step(FRAME);
  bubble->PopBubble("m1");
  bubble->PopBubble(5.0f);
  EXPECT_FALSE(Speaking());
  bubble->PopBubble("E1");
  EXPECT_EQ(bubble->Emoticon.Get()->SpriteName(), "anger");
  EXPECT_EQ(AudioMixer::PlayedNames(), "m_chat_local_1");
}

}  // namespace
}  // namespace qemo::test
