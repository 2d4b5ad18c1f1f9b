// The animated hands of the built-in table scene: the gesture of each discard by the
// seat player's sex and the discard cell, ahead of the tile; the hands-model setting and
// the settings window's switch; the two-player shift of the containers.
#include <gtest/gtest.h>

#include <string>

#include "board/board_fixture.h"
#include "board/board_keys.h"
#include "chat/setting_controller.h"
#include "chat/ui_setting_window.h"
#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine/render/clip_player.h"
#include "engine/resources/scene_loader.h"
#include "mahjong/table/hands_model_setter.h"
#include "mahjong/table/hands_on_out_card.h"
#include "mahjong/table/table_scene_builder.h"
#include "support/temp_folder.h"

namespace qemo::mahjong::test {
namespace {

using engine::ClipPlayer;
using engine::GameObject;

class HandsTest : public qemo::test::BoardTest {
 protected:
  HandsTest() : temp("hands") {
    engine::Folders::SetDataFolder(temp.path().string());
    {
      // Scene data names these classes only by name: this links them in.
      TableSceneBuilder builder;
      HandsOnOutCard gestures;
      HandsModelSetter setter;
    }
    NoTable();
  }
  ~HandsTest() override {
    engine::Preferences::DeleteKey(SettingController::HANDS_MODEL_ENABLE_CACHE_KEY);
    engine::Preferences::Save();
    engine::Folders::SetDataFolder("");
  }
  void Load(const std::string& json) {
    Store::Root()->Set("board", ParseJson(json));
    ASSERT_TRUE(engine::SceneLoader::LoadScene("GameTable"));
    runtime.Step(0.05);
    runtime.Step(0.05);
    GameObject* object = runtime.Find("GameTable/HandsModel");
    ASSERT_NE(object, nullptr);
    hands = object->GetComponent<HandsOnOutCard>();
    view = runtime.Find("GameTable/TableView")->GetComponent<MahjongTableView>();
  }
  GameObject* Model() { return runtime.Find("GameTable/HandsModel")->FindChild("Model"); }
  ClipPlayer* Player(int seat, bool male) {
    const std::string s = std::to_string(seat);
    GameObject* hand = Model()->FindChild("Container_" + s + "/Hand_" + s);
    return hand->FindChild((male ? "Male_" : "Female_") + s)->GetComponent<ClipPlayer>();
  }
  // A discard as the board raises it, the director's handler behind the hands'.
  void Discard(int seat, int id) {
    Store::Root()->Do(BoardKeys::DISCARDED,
                      ParseJson(R"({"index": )" + std::to_string(seat) + R"(, "cards": [)" + std::to_string(id) + "]}"));
  }

  static void ExpectNearly(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }

  qemo::test::TempFolder temp;
  HandsOnOutCard* hands = nullptr;
  MahjongTableView* view = nullptr;
};

constexpr const char* kFourSeats =
    R"({"state": 30, "total": 136, "players": [{"uid": 9, "sex": 1}, {"uid": 5, "sex": 2}, {"uid": 7}, {"uid": 3, "sex": 0}]})";

TEST_F(HandsTest, EachDiscardPlaysTheGestureOfTheSeatsSexAndCell) {
  ASSERT_NO_FATAL_FAILURE(Load(kFourSeats));
  struct Case {
    int seat, id;
    bool male;
    const char* clip;
  };
  const Case cases[] = {
      {0, 112, true, "M_ChuPai01"},   // even id, first floor: placed straight
      {0, 113, true, "M_ChuPai02"},   // odd id: slid in
      {1, 113, false, "F_ChuPai02"},  // female
      {2, 112, false, "F_ChuPai01"},  // no sex given: the female hand
      {3, 111, false, "F_ChuPai02"},  // another value: the female hand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    MahjongOutArea* area = view->Player(c.seat)->GetOutArea();
    const engine::Vector3 next = area->OffsetNext();
    Discard(c.seat, c.id);
    ClipPlayer* player = Player(c.seat, c.male);
    EXPECT_TRUE(player->gameObject()->ActiveSelf());
    EXPECT_EQ(player->CurrentClip(), c.clip);
    EXPECT_FLOAT_EQ(player->Speed(c.clip), 2);
    // The hand reached for the cell the tile goes to, before the director laid it there.
    GameObject* hand = player->gameObject()->Parent();
    ExpectNearly(hand->LocalPosition(), next);
    runtime.Step(0.05);
    EXPECT_FALSE(Player(c.seat, !c.male)->gameObject()->ActiveSelf());
    // Hidden again once the clip has run at twice its speed.
    for (double t = 0; t < player->Length(c.clip) / 2 + 0.05; t += 0.05) runtime.Step(0.05);
    EXPECT_FALSE(player->gameObject()->ActiveSelf());
  }
}

TEST_F(HandsTest, OnTheSecondFloorEveryDiscardPlaysGestureOne) {
  ASSERT_NO_FATAL_FAILURE(Load(kFourSeats));
  MahjongOutArea* area = view->Player(0)->GetOutArea();
  area->SetLimit(3, 8);
  for (int i = 0; i < 24; ++i) area->AddMahjong(Card(111));
  ASSERT_FALSE(area->IsFirstFloor());
  Discard(0, 113);
  EXPECT_EQ(Player(0, true)->CurrentClip(), "M_ChuPai01");
}

TEST_F(HandsTest, ADiscardWithoutTilesMovesNoHand) {
  ASSERT_NO_FATAL_FAILURE(Load(kFourSeats));
  Store::Root()->Do(BoardKeys::DISCARDED, ParseJson(R"({"index": 0, "cards": []})"));
  EXPECT_EQ(Player(0, true)->PlayCount(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no tile in \"cards\" for the hands"), 1u);
}

TEST_F(HandsTest, TheModelFollowsTheStoredSettingAndTheSettingsWindow) {
  ASSERT_NO_FATAL_FAILURE(Load(kFourSeats));
  EXPECT_TRUE(Model()->ActiveSelf());  // nothing stored: shown
  UISettingWindow::SetHandsEnable(false);
  EXPECT_FALSE(Model()->ActiveSelf());
  EXPECT_FALSE(SettingController::HandsModelEnable());
  EXPECT_EQ(engine::Preferences::GetInt(SettingController::HANDS_MODEL_ENABLE_CACHE_KEY, 1), 0);
  UISettingWindow::SetHandsEnable(true);
  EXPECT_TRUE(Model()->ActiveSelf());
  // A new table scene starts with what is stored.
  SettingController::SetHandsModelEnable(false);
  ASSERT_NO_FATAL_FAILURE(Load(kFourSeats));
  EXPECT_FALSE(Model()->ActiveSelf());
}

TEST_F(HandsTest, InARoomForTwoTheFacingContainersMoveAside) {
  ASSERT_NO_FATAL_FAILURE(Load(R"({"state": 30, "total": 136, "config": {"intData": [{"key": "maxPlayers", "values": [2]}]},
      "players": [{"uid": 9}, {"uid": 5}]})"));
  ExpectNearly(Model()->FindChild("Container_0")->LocalPosition(), {0.15f, 0, 0});
  ExpectNearly(Model()->FindChild("Container_2")->LocalPosition(), {-0.15f, 0, 0});
  ExpectNearly(Model()->FindChild("Container_1")->LocalPosition(), {0, 0, 0});
}

}  // namespace
}  // namespace qemo::mahjong::test
