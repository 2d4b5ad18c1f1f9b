// The table scene's emoji: each seat's button asks for the emoji window with its seat, and a
// throw the board announces plays at the seats' anchors in the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/ui_emoji_controller.h"
#include "engine/input/input.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/table/game_table_data.h"

namespace qemo::mahjong::test {
namespace {

using TableEmojiTest = HudTest;

TEST_F(TableEmojiTest, SeatButtonsOpenTheWindowForTheirSeatAndThrowsPlayAtTheSeats) {
  Seated(PRIVATE_CONFIG, CONTROLS);
  ASSERT_NO_FATAL_FAILURE(Build());
  DirectorArrives();
  Director(GameTableData::ON_SEND_CARDS_FINISHED);
  RecordWindows();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Shown(SeatPath(i) + "/Info/Emoji"));
    EXPECT_TRUE(engine::Input::Click(Find(SeatPath(i) + "/Info/Emoji"))) << i;
  }
  EXPECT_EQ(windows, (std::vector<std::string>{"EmojiWindow 0", "EmojiWindow 1", "EmojiWindow 2", "EmojiWindow 3"}));

  // uid 5 (seat 1) throws a flower at uid 7 (seat 2).
  Act("{" + Counts(next, next - 1) + R"(, "action": {"type": "emoji", "strData": [{"key": "type", "values": ["flower"]}],
        "intData": [{"key": "source", "values": [5]}, {"key": "target", "values": [7]}]}})");
  ++next;
  Run(0.25);
  auto* controller = Find("GameRoot/Emoji")->GetComponent<UIEmojiController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->Animations().size(), 3u);
  engine::GameObject* sender = controller->Animations()[0]->gameObject();
  engine::GameObject* receiver = controller->Animations()[1]->gameObject();
  EXPECT_EQ(sender->Parent(), Find("GameRoot/Emoji/Container"));
  EXPECT_EQ(sender->WorldPosition(), Find(SeatPath(1))->WorldPosition());
  EXPECT_EQ(receiver->WorldPosition(), Find(SeatPath(2))->WorldPosition());
  const std::string dump = engine::DumpTree(Find("GameRoot/Emoji"));
  EXPECT_EQ(dump, "Emoji\n  Container\n    Sender1 [skeleton xianhuaDH2]\n    Receiver2 [skeleton xianhuaDH3]\n"
                  "    Mover1 [skeleton xianhuaDH1]\n");
  // Each part starts the flower's sound.
  ASSERT_FALSE(engine::AudioMixer::Played().empty());
  EXPECT_EQ(engine::AudioMixer::Count("Emoji_flower"), 3);
  Run(3);
  EXPECT_EQ(engine::DumpTree(Find("GameRoot/Emoji")), "Emoji\n  Container\n");
}

}  // namespace
}  // namespace qemo::mahjong::test
