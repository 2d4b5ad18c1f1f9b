// A poker table on the real board: table messages through the board's transport, and a
// card layer built as the scene builds it: four seat hands with their labels and badges,
// their target points, the deck point and the hidden 2D card template, whose sprite has
// an atlas with the card sprites. Time runs in frames of 0.05 s of the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_table_fixture.h"
#include "engine/audio/audio_mixer.h"
#include "core/json.h"
#include "engine/resources/atlas.h"
#include "engine/tween/tween.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "poker/shuiyu/poker_view.h"
#include "poker/shuiyu/sy_player.h"
#include "poker/shuiyu/sy_table_view.h"
#include "store/store_path.h"

namespace qemo::poker::test {

using engine::AudioMixer;
using engine::Vector3;
using State = PokerView::State;
using Result = SyPlayer::SyResultType;

inline constexpr double FRAME = 0.05;

// An array, or null for any other text.
inline JsonArrayPtr ParseJsonArray(const std::string& json) { return ParseJson(json).Array(); }

// Each coordinate within a thousandth.
inline void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << "z";
}

class PokerTableTest : public qemo::test::BoardTableTest {
 protected:
  static constexpr float OFFSET_X = 40;

  PokerTableTest() {
    AudioMixer::Clear();
    atlas = engine::Atlas::Parse(
        R"({"name": "Poker", "sprites": [{"name": "Card_Back", "width": 80, "height": 110},
            {"name": "Card_52", "width": 81, "height": 111}, {"name": "Card_81", "width": 82, "height": 112},
            {"name": "SyTextWin", "width": 60, "height": 30}, {"name": "SyTextPing", "width": 61, "height": 31},
            {"name": "SyTextLose", "width": 62, "height": 32}]})",
        nullptr);
    BuildLayer();
  }

  // The initial table message of a room of four with these seats (server order; the
  // viewing player 9 is turned to seat 0) and "players" entries.
  void Table(const std::string& seats, const std::string& players, int state = 22) {
    Update(R"({"init": true, "id": "r1", )" + Counts(1, 0) + R"(, "seats": )" + seats +
           R"(, "commons": {"round": 3, "maxRound": 8, "ownerUid": 9, "dealerUid": 9},
               "controls": {"playingState": )" + std::to_string(state) + R"(, "turn": 1},
               "players": )" + players + "}");
    next = 2;
  }
  // Four seated players who all take part: seats 0..3 are uids 9, 5, 7, 3.
  void FullTable(int state = 22) {
    Table(R"([{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9}, {"id": 4, "uid": 5}])",
          R"([{"uid": 7, "status": {"role": 0}}, {"uid": 3, "status": {"role": 0}},
              {"uid": 9, "status": {"role": 0}}, {"uid": 5, "status": {"role": 0}}])",
          state);
  }

  void BuildLayer() {
    engine::GameObject* root = runtime.CreateObject("SyTable");
    layer = root->AddComponent<SyTableView>();
    engine::GameObject* deck = runtime.CreateObject("Deck", root);
    deck->SetLocalPosition({0, 300, 0});
    layer->CreatePoints = deck;
    engine::GameObject* cardTemplate = runtime.CreateObject("PokerTemplate2D", root);
    auto* view = cardTemplate->AddComponent<PokerView>();
    auto* sprite = cardTemplate->AddComponent<engine::Sprite>();
    sprite->SetAtlas(atlas);
    view->View2D = sprite;
    cardTemplate->SetActive(false);
    layer->PokerTemplate2D = view;
    const Vector3 points[] = {{0, -200, 0}, {300, 0, 0}, {0, 200, 0}, {-300, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* point = runtime.CreateObject("Target_" + std::to_string(i), root);
      point->SetLocalPosition(points[i]);
      layer->PokerTargetPoints.push_back({point});
      engine::GameObject* handObject = runtime.CreateObject("Hand_" + std::to_string(i), root);
      handObject->SetActive(false);  // woken with its labels and badge in place, as a scene's
      auto* hand = handObject->AddComponent<SyPlayer>();
      hand->Offset_X = OFFSET_X;
      for (int k = 0; k < 2; ++k) {
        engine::GameObject* label = runtime.CreateObject("CardType_" + std::to_string(k), handObject);
        hand->CardType.push_back({label->AddComponent<engine::Label>()});
      }
      engine::GameObject* badge = runtime.CreateObject("Result", handObject);
      auto* badgeSprite = badge->AddComponent<engine::Sprite>();
      badgeSprite->SetAtlas(atlas);
      hand->Result = badgeSprite;
      layer->Players.push_back({hand});
      hands.push_back(hand);
      handObject->SetActive(true);
    }
    runtime.Step(0);
  }

  // Whole frames of FRAME seconds.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += FRAME) runtime.Step(FRAME);
  }
  SyPlayer& Hand(int seat) { return *hands[static_cast<size_t>(seat)]; }
  size_t Count(int seat) { return Hand(seat).Pokers.size(); }
  PokerView& Card(int seat, size_t i) { return *Hand(seat).Pokers[i].Get(); }
  std::string Sprite(int seat, size_t i) { return Card(seat, i).View2D->SpriteName(); }
  float LocalX(int seat, size_t i) { return Card(seat, i).gameObject()->LocalPosition().x; }
  Vector3 World(int seat, size_t i) { return Card(seat, i).gameObject()->WorldPosition(); }
  engine::Label& Label(int seat, int k) { return *Hand(seat).CardType[static_cast<size_t>(k)].target.Get(); }
  engine::Sprite& Badge(int seat) { return *Hand(seat).Result.Get(); }
  bool Shown(const engine::Component& c) { return c.gameObject()->ActiveSelf(); }

  engine::AtlasPtr atlas;
  SyTableView* layer = nullptr;
  std::vector<SyPlayer*> hands;
};

}  // namespace qemo::poker::test
