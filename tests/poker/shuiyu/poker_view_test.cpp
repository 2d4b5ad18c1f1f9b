// Poker cards: the 2D faces and the flip over time, the 3D factory's registry and the
// template each id takes.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "poker/shuiyu/poker_creater.h"
#include "poker/shuiyu/poker_table_fixture.h"

namespace qemo::poker::test {
namespace {

class PokerViewTest : public ::testing::Test {
 protected:
  PokerViewTest() {
    atlas = engine::Atlas::Parse(R"({"name": "Poker", "sprites": [{"name": "Card_Back", "width": 80, "height": 110},
                                     {"name": "Card_52", "width": 81, "height": 111},
                                     {"name": "Card_81", "width": 82, "height": 112}]})",
                                 nullptr);
    engine::GameObject* object = runtime.CreateObject("Card");
    card = object->AddComponent<PokerView>();
    sprite = object->AddComponent<engine::Sprite>();
    sprite->SetAtlas(atlas);
    card->View2D = sprite;
  }
  float ScaleX() const { return sprite->gameObject()->LocalScale().x; }
  // A factory under a new root with template children of those names, made active.
  engine::GameObject* Factory(std::initializer_list<const char*> names) {
    engine::GameObject* factory = runtime.CreateObject("PokerCreater");
    factory->SetActive(false);
    for (const char* name : names) runtime.CreateObject(name, factory)->SetActive(false);
    factory->AddComponent<PokerCreater>();
    factory->SetActive(true);
    return factory;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  engine::AtlasPtr atlas;
  PokerView* card = nullptr;
  engine::Sprite* sprite = nullptr;
};

TEST_F(PokerViewTest, SettingAFaceShowsItAtItsNaturalSizeOrTheBackAndAStateChangeDoesNotResize) {
  card->SetPokerView(523, State::Front);
  EXPECT_EQ(sprite->SpriteName(), "Card_52");
  EXPECT_EQ(sprite->Width(), 81);
  card->SetPokerView(0, State::Back);
  EXPECT_EQ(sprite->SpriteName(), PokerView::BACK_SPRITE);
  EXPECT_EQ(sprite->Width(), 80);
  // Face down: the id is kept, the back stays.
  card->SetPokerView(811);
  EXPECT_EQ(card->PokerID, 811);
  EXPECT_EQ(sprite->SpriteName(), PokerView::BACK_SPRITE);
  card->SetPokerState(State::Front);
  EXPECT_EQ(sprite->SpriteName(), "Card_81");
  EXPECT_EQ(sprite->Width(), 80);
  // Face up: the new face at once.
  card->SetPokerView(523);
  EXPECT_EQ(sprite->SpriteName(), "Card_52");
}

TEST_F(PokerViewTest, AFlipSqueezesForATenthTakesTheFaceOfTheIdThenAndStretchesBack) {
  card->SetPokerView(0, State::Back);
  card->SwitchState(State::Front);
  EXPECT_EQ(card->CurrentViewState, State::Front);
  // A second call for the same state while it turns changes nothing.
  card->SwitchState(State::Front);
  runtime.Step(0.05);
  EXPECT_EQ(sprite->SpriteName(), PokerView::BACK_SPRITE);
  EXPECT_GT(ScaleX(), 0);
  EXPECT_LT(ScaleX(), 1);
  card->PokerID = 523;  // set during the squeeze: that is the face shown
  runtime.Step(0.05);
  EXPECT_FLOAT_EQ(ScaleX(), 0);
  EXPECT_EQ(sprite->SpriteName(), "Card_52");
  runtime.Step(0.05);
  runtime.Step(0.05);
  EXPECT_FLOAT_EQ(ScaleX(), 1);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  // The state it has: no flip at all.
  card->SwitchState(State::Front);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  // Back again.
  card->SwitchState(State::Back);
  for (int i = 0; i < 4; ++i) runtime.Step(0.05);
  EXPECT_EQ(sprite->SpriteName(), PokerView::BACK_SPRITE);
  EXPECT_FLOAT_EQ(ScaleX(), 1);
}

TEST_F(PokerViewTest, EveryIdTakesTheTemplateOfItsHundredsAndBelowAHundredPoker0) {
  struct Case {
    int32_t id;
    const char* key;
  };
  for (const Case& c : {Case{0, "Poker_0"}, Case{1, "Poker_0"}, Case{99, "Poker_0"}, Case{100, "Poker_1"},
                        Case{523, "Poker_5"}, Case{599, "Poker_5"}, Case{1120, "Poker_11"}, Case{-150, "Poker_0"}}) {
    EXPECT_EQ(PokerCreater::KeyOf(c.id), c.key) << c.id;
  }
  EXPECT_EQ(PokerView::FaceSprite(523), "Card_52");
  EXPECT_EQ(PokerCreater::DefaultCode(), 1);
}

TEST_F(PokerViewTest, TheFactorysFirstChildOfANameWinsAndAnyInactiveFactoryEmptiesTheRegistry) {
  engine::GameObject* factory = Factory({"Poker_0", "Poker_5", "Poker_5"});
  engine::GameObject* first5 = factory->Child(1);
  first5->SetLocalPosition({0, 0.5f, 0});
  engine::GameObject* parent = runtime.CreateObject("Hand");
  EXPECT_EQ(PokerCreater::RegisteredCount(), 2u);
  engine::GameObject* model = PokerCreater::CreatePokerMesh(523, parent);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Parent(), parent);
  EXPECT_FLOAT_EQ(model->LocalPosition().y, 0.5f);  // the first Poker_5's place
  EXPECT_TRUE(model->ActiveSelf());

  PokerView* view = PokerCreater::CreatePokerView(523, parent, State::Back, "");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->gameObject()->Name(), "Poker_523");
  EXPECT_TRUE(view->Is3DView);
  EXPECT_EQ(view->PokerID, 523);
  EXPECT_EQ(view->CurrentViewState, State::Back);
  ASSERT_NE(view->MeshTrans(), nullptr);
  EXPECT_EQ(view->MeshTrans()->Parent(), view->gameObject());
  EXPECT_EQ(PokerCreater::CreatePokerView(0, parent, State::Back, "Mine")->gameObject()->Name(), "Mine");

  // The same id keeps its model; a 3D card only records its state and never turns.
  engine::GameObject* mesh = view->MeshTrans();
  view->SetPokerView(523, State::Front);
  EXPECT_EQ(view->MeshTrans(), mesh);
  view->SwitchState(State::Back);
  EXPECT_EQ(view->CurrentViewState, State::Back);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  // Another id: the old model goes, the new template's comes (none: the id is kept).
  view->SetPokerView(1120, State::Front);
  EXPECT_EQ(view->PokerID, 1120);
  EXPECT_EQ(view->MeshTrans(), nullptr);
  EXPECT_TRUE(mesh->IsDestroyed());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Has not key Poker_11."), 1u);

  // A second factory going inactive empties the registry for every factory.
  engine::GameObject* other = Factory({"Poker_1"});
  EXPECT_EQ(PokerCreater::RegisteredCount(), 3u);
  other->SetActive(false);
  EXPECT_EQ(PokerCreater::RegisteredCount(), 0u);
  EXPECT_EQ(PokerCreater::CreatePokerView(0, parent, State::Back, ""), nullptr);
  EXPECT_EQ(PokerCreater::CreatePokerMesh(523, parent), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Has not key Poker_0."), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Has not key Poker_5."), 1u);
  // Active again: its children come back.
  factory->SetActive(false);
  factory->SetActive(true);
  EXPECT_NE(PokerCreater::CreatePokerMesh(0, parent), nullptr);
}

}  // namespace
}  // namespace qemo::poker::test
