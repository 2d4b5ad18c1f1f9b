// A kick from the seat card through the board to the game server: an accepted kick stays
// at the table, a refused one (the server allows it only to the room's owner) takes the
// kicker back to the lobby.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/argument.h"
#include "store/store_path.h"
#include "table_windows/ui_kick_user_window.h"

namespace qemo::test {
namespace {

class KickThroughTheBoardTest : public BoardTableTest {
 protected:
  KickThroughTheBoardTest() {
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "qemo"}}));
    Listen(BoardKeys::DONE);
    Listen(StorePath::USER_GO_BACK_LOBBY);
  }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }

  UIKickUserWindow* Card(int seat) {
    const auto tree = engine::BuiltinResources::FindWindow("KickUserWindow");
    EXPECT_TRUE(tree.has_value());
    if (!tree) return nullptr;
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    UIKickUserWindow* card = object ? object->GetComponent<UIKickUserWindow>() : nullptr;
    if (card) card->SetWindowData(engine::Argument(JsonValue(seat)));
    runtime.Step(0.125);
    return card;
  }
};

TEST_F(KickThroughTheBoardTest, AnAcceptedKickStaysAndARefusedOneGoesBackToTheLobby) {
  Initial();
  Events();
  Sent();
  UIKickUserWindow* card = Card(2);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->UID->Text(), "7");
  ASSERT_TRUE(card->Button->ActiveSelf());

  card->OnClickKick();
  runtime.Step(0.125);
  EXPECT_EQ(Sent(), R"(game.handler.action {"sceneId":"qemo","type":"kick","action":{"uid":7}})");
  AnswerNewest(R"({"code":200})");
  const std::string accepted = Events();
  EXPECT_NE(accepted.find("board.done"), std::string::npos) << accepted;
  EXPECT_EQ(accepted.find("user.goBack.lobby"), std::string::npos) << accepted;

  card->OnClickKick();
  runtime.Step(0.125);
  Sent();
  AnswerNewest(R"({"code":403})");
  EXPECT_EQ(Events(), "user.goBack.lobby null");
}

}  // namespace
}  // namespace qemo::test
