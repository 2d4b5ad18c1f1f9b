// The join-room keypad from its built-in template: the placeholder, six digits sending
// the join once, the hardware keys, a refused join (code cleared, window shaken, device
// vibrated) and a successful one closing the window, the code kept, unshaken and silent.
#include <gtest/gtest.h>

#include <string>

#include "board/board_rooms.h"
#include "engine/input/input.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_join_room_window.h"
#include "store/store_path.h"

namespace qemo::test {
namespace {

constexpr const char* kWindow = "UI Root/WindowController/JoinRoomWindow/";

class UIJoinRoomWindowTest : public LobbyTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    Tap("Lobby Root/Rooms/JoinRoom");
    Frames(4);
    engine::GameObject* object = WindowObject("JoinRoomWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UIJoinRoomWindow>();
    ASSERT_NE(window, nullptr);
    Frames(1);
    host->Take();
  }
  void Keys(const std::string& digits) {
    for (char d : digits) Tap(kWindow + std::string("KeyBoard/Key") + d);
  }
  // The code label's text and whether it is dimmed.
  std::string Code() const {
    engine::Label* code = window->Code.Get();
    if (!code) return "(no label)";
    const engine::Color c = code->GetColor();
    const bool dimmed = c == window->DefaultNullColor;
    const bool white = c == engine::Color::White();
    return code->Text() + (dimmed ? " dimmed" : white ? " white" : " other colour");
  }
  std::vector<std::string> Joins() { return SentOn(BoardRooms::JOIN_PRIVATE_ROOM_ROUTE); }

  UIJoinRoomWindow* window = nullptr;
};

TEST_F(UIJoinRoomWindowTest, TheSixthDigitSendsTheJoinOnce) {
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  Keys("12345");
  EXPECT_EQ(Code(), "12345 white");
  EXPECT_TRUE(Joins().empty());
  Keys("6");
  EXPECT_EQ(Joins(), std::vector<std::string>{
                         R"({"game":"qemo","sceneId":"qemo","scene":"Lobby","code":"123456","step":0})"});
  // Further digits are refused until one is removed.
  Keys("7");
  EXPECT_EQ(Code(), "123456 white");
  EXPECT_EQ(Joins().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::JOIN_PRIVATE_ROOM_ROUTE, R"({"code": 200})"));
  Frames(6);
  EXPECT_EQ(WindowObject("JoinRoomWindow"), nullptr);
}

TEST_F(UIJoinRoomWindowTest, AnAcceptedJoinKeepsTheCodeAndNeitherShakesNorVibrates) {
  const engine::Handle<engine::GameObject> object = window->gameObject();
  const engine::Vector3 start = object->LocalPosition();
  Keys("123456");
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::JOIN_PRIVATE_ROOM_ROUTE, R"({"code": 200})"));
  EXPECT_EQ(Code(), "123456 white");
  EXPECT_EQ(HostCalls("vibrate"), "");
  // While it closes (in short steps: it is gone within a frame), the window stays where it was.
  int steps = 0;
  for (; steps < 50 && object.Get(); ++steps) {
    EXPECT_EQ(object->LocalPosition().x, start.x) << "step " << steps;
    runtime->Step(0.02);
  }
  EXPECT_GT(steps, 1);
}

TEST_F(UIJoinRoomWindowTest, ARefusedJoinClearsTheCodeShakesAndVibrates) {
  engine::GameObject* object = window->gameObject();
  const engine::Vector3 start = object->LocalPosition();
  Keys("999999");
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::JOIN_PRIVATE_ROOM_ROUTE, R"({"code": 404})"));
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  EXPECT_EQ(HostCalls("vibrate"), "vibrate()");
  Frames(1);
  EXPECT_NE(object->LocalPosition().x, start.x);
  EXPECT_EQ(object->LocalPosition().y, start.y);
  Frames(8);
  EXPECT_EQ(object->LocalPosition().x, start.x);
  EXPECT_NE(WindowObject("JoinRoomWindow"), nullptr);
  // The player can type again at once.
  Keys("123");
  EXPECT_EQ(Code(), "123 white");
}

TEST_F(UIJoinRoomWindowTest, BackAndClearAndTheHardwareKeys) {
  Tap(kWindow + std::string("Back"));
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  Keys("12");
  Tap(kWindow + std::string("Back"));
  EXPECT_EQ(Code(), "1 white");
  Tap(kWindow + std::string("Back"));
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  // Two digits in one frame: only the lower one is taken.
  engine::Input::KeyPress("Alpha5");
  engine::Input::KeyPress("Keypad3");
  Frames(1);
  EXPECT_EQ(Code(), "3 white");
  engine::Input::KeyPress("Alpha8");
  Frames(1);
  engine::Input::KeyPress("Backspace");
  Frames(1);
  EXPECT_EQ(Code(), "3 white");
  engine::Input::KeyPress("Alpha1");
  Frames(1);
  engine::Input::KeyPress("Delete");
  Frames(1);
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  Keys("4");
  Tap(kWindow + std::string("Clear"));
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
}

TEST_F(UIJoinRoomWindowTest, AGoldMatchAnsweredElsewhereAlsoShakesTheWindow) {
  Keys("12");
  Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}}));
  Frames(1);
  ASSERT_NO_FATAL_FAILURE(Answer(BoardRooms::MATCH_GOLD_ROOM_ROUTE, R"({"code": 500})"));
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
  EXPECT_EQ(HostCalls("vibrate"), "vibrate()");
  window->isInputEnable = false;
  Keys("5");
  EXPECT_EQ(Code(), "请输入6位数字 dimmed");
}

}  // namespace
}  // namespace qemo::test
