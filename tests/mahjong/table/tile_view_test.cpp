/*
 * Tests a single tile: how the factory clones a template into a posed view, and how that view then
 * changes pose, tint and face. The factory finds templates by name in a registry that is filled
 * while it is enabled, and a card's id without its last digit gives the name, so 253 and 254 share
 * Mahjong_25. Because clones share a template, several tests check that changing one tile leaves
 * the template and its other clones alone. Pose changes are recorded at once but may be animated,
 * so those tests step the runtime before reading the model.
 */
#include "engine/render/mesh_filter.h"
#include "engine/tween/tweens.h"
#include "table_fixture.h"

namespace qemo::mahjong::test {
namespace {

using TileViewTest = TableTest;

// Gives each tile a new parent object, so tiles made in a loop do not become siblings.
engine::GameObject* Parent(engine::Runtime& runtime) { return runtime.CreateObject("Parent"); }

TEST_F(TileViewTest, TheFactoryPosesEachTileAndNamesItAfterItsFace) {
  struct Case {
    MjState state;
    Vector3 position;
    Vector3 euler;  // as the engine reads it back, in [0, 360)
    float width;
    float height;
  };
  // Only the standing tile is lifted, by 0.01. The two horizontal poses have the same pitch as
  // Front and Back with a further quarter turn about y, 180 instead of 90, which is why width and
  // height change places.
  const Case cases[] = {
      {MjState::Stand, {0, 0.01f, 0}, {0, 0, 90}, 0.028f, 0.038f},
      {MjState::Front, {0, 0, 0}, {270, 90, 0}, 0.028f, 0.038f},
      {MjState::Back, {0, 0, 0}, {90, 90, 0}, 0.028f, 0.038f},
      {MjState::HorizontalFront, {0, 0, 0}, {270, 180, 0}, 0.038f, 0.028f},
      {MjState::HorizontalBack, {0, 0, 0}, {90, 180, 0}, 0.038f, 0.028f},
  };
  for (const Case& c : cases) {
    MahjongView* view = MahjongCreater::CreateMahjongView(Card(253), Parent(runtime), c.state, "");
    ASSERT_NE(view, nullptr);
    // An empty name lets the factory use the face's name, while the name passed for the wall tile
    // below is kept.
    EXPECT_EQ(view->gameObject()->Name(), "五筒");
    EXPECT_EQ(view->Code(), 253);
    EXPECT_EQ(view->CurrentViewState(), c.state);
    EXPECT_EQ(view->MeshTrans()->Name(), "Mahjong_25");
    ExpectAt(view->MeshTrans()->LocalPosition(), c.position);
    ExpectRotation(view->MeshTrans()->LocalRotation(), c.euler);
    EXPECT_FLOAT_EQ(view->Width(), c.width);
    EXPECT_FLOAT_EQ(view->Height(), c.height);
  }
  MahjongView* named = MahjongCreater::CreateMahjongView(Card(0), Parent(runtime), MjState::Back, "Wall");
  EXPECT_EQ(named->gameObject()->Name(), "Wall");
  EXPECT_EQ(named->MeshTrans()->Name(), "Mahjong_0");  // the face-down tile's template
}

TEST_F(TileViewTest, ANewViewIsNotPosedAndHasTheUprightFootprint) {
  engine::GameObject* object = runtime.CreateObject("Hand-made");
  auto* view = object->AddComponent<MahjongView>();
  // A component added by hand has no pose yet but already reports a width and height, so layout
  // code can measure it before it is posed.
  EXPECT_EQ(view->CurrentViewState(), MjState::NotInit);
  EXPECT_FLOAT_EQ(view->Width(), 0.028f);
  EXPECT_FLOAT_EQ(view->Height(), 0.038f);
}

TEST_F(TileViewTest, AMissingTemplateIsLoggedAndMakesNoView) {
  MahjongCreater::CreateMahjongView(Card(253), Parent(runtime), MjState::Front, "");  // registry check
  // Renaming the template does not touch the registry by itself; the factory has to be switched
  // off and on so that it registers its children under their present names.
  table.factory->gameObject()->FindChild("Mahjong_25")->SetName("Other");
  table.factory->SetEnabled(false);  // empties the registry
  EXPECT_EQ(MahjongCreater::RegisteredCount(), 0u);
  table.factory->SetEnabled(true);
  EXPECT_EQ(MahjongCreater::CreateMahjongView(Card(253), Parent(runtime), MjState::Front, ""), nullptr);
  EXPECT_EQ(MahjongCreater::CreateMahjongModel(Card(251), Parent(runtime)), nullptr);
  // Two errors, one from the view call and one from the model call, as 253 and 251 both look for
  // Mahjong_25. The other templates still work, as 263 shows.
  EXPECT_EQ(log.Count(LogLevel::Error, "Has not key Mahjong_25."), 2u);
  EXPECT_NE(MahjongCreater::CreateMahjongView(Card(263), Parent(runtime), MjState::Front, ""), nullptr);
}

TEST_F(TileViewTest, TheFirstRegistrationOfANameWins) {
  const size_t before = MahjongCreater::RegisteredCount();
  // The second factory brings the same template names, so the registry does not grow.
  engine::GameObject* second = TableBuilder::BuildFactory(nullptr)->gameObject();
  EXPECT_EQ(MahjongCreater::RegisteredCount(), before);
  second->FindChild("Mahjong_25")->AddComponent<MahjongView>();  // marks the second's template
  MahjongView* view = MahjongCreater::CreateMahjongView(Card(253), Parent(runtime), MjState::Front, "");
  // A clone carries the components of its template. The marker is missing here, so the tile came
  // from the first factory.
  EXPECT_EQ(view->MeshTrans()->GetComponent<MahjongView>(), nullptr);
}

TEST_F(TileViewTest, SwitchStateTurnsAboutTheOwnYAxisAndMovesInTwoThirdsOfTheTime) {
  struct Case {
    MjState from;
    MjState to;
    bool turns;
    float degrees;
  };
  // Turns there and back cancel, and those between Front and Back are the sum of two steps through
  // Stand: -90 - 90 = -180 one way and 90 + 90 = 180 the other. The last two rows have no turn:
  // SwitchState returns null and the rotation stays, but the position still becomes that of the
  // new pose.
  const Case cases[] = {
      {MjState::Stand, MjState::Front, true, 90},   {MjState::Stand, MjState::Back, true, -90},
      {MjState::Front, MjState::Stand, true, -90},  {MjState::Front, MjState::Back, true, -180},
      {MjState::Back, MjState::Stand, true, 90},    {MjState::Back, MjState::Front, true, 180},
      {MjState::NotInit, MjState::Front, false, 0}, {MjState::HorizontalFront, MjState::Stand, false, 0},
  };
  for (const Case& c : cases) {
    MahjongView* view = MahjongCreater::CreateMahjongView(Card(111), Parent(runtime), c.from, "");
    // The turn depends on the recorded pose, so this row needs NotInit on record before the
    // switch.
    if (c.from == MjState::NotInit) view->SetCurrentViewState(MjState::NotInit);
    engine::GameObject* model = view->MeshTrans();
    const Vector3 before = model->LocalEulerAngles();
    engine::TweenPtr turn = view->SwitchState(c.to, 1.0f);
    EXPECT_EQ(view->CurrentViewState(), c.to);  // recorded at once
    EXPECT_EQ(turn != nullptr, c.turns);
    if (turn) {
      EXPECT_FLOAT_EQ(turn->Duration(), 1.0f);
      EXPECT_EQ(turn->GetEase(), engine::Ease::InQuad);
      EXPECT_TRUE(turn->IsRelative());
    }
    // Two thirds of the 1 s have passed to within rounding, so the move is done while the turn
    // still runs.
    runtime.Step(0.66);
    ExpectAt(model->LocalPosition(), c.to == MjState::Stand ? Vector3{0, 0.01f, 0} : Vector3{});
    runtime.Step(0.34);
    // 0.66 + 0.34 can fall just short of 1 in floating point; the extra step carries the turn past
    // its end.
    runtime.Step(0.01);
    ExpectRotation(model->LocalRotation(), c.turns ? before + Vector3{0, c.degrees, 0} : before);
  }
}

TEST_F(TileViewTest, SwitchStateToTheSamePoseOrCrosswiseStartsNoTween) {
  MahjongView* view = MahjongCreater::CreateMahjongView(Card(111), Parent(runtime), MjState::Front, "");
  // Null has two meanings for the caller: the pose is already there, as here, or it was set at
  // once without a tween, as with HorizontalBack below. Neither gives a tween to wait for.
  EXPECT_EQ(view->SwitchState(MjState::Front, 0.2f), nullptr);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  EXPECT_EQ(view->SwitchState(MjState::HorizontalBack, 0.2f), nullptr);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);  // put into the pose at once
  EXPECT_FLOAT_EQ(view->Width(), 0.038f);
}

TEST_F(TileViewTest, TintingOneTileLeavesTheOthersOfItsTemplateWhite) {
  MahjongView* a = MahjongCreater::CreateMahjongView(Card(253), Parent(runtime), MjState::Front, "");
  MahjongView* b = MahjongCreater::CreateMahjongView(Card(254), Parent(runtime), MjState::Front, "");
  a->MarkMahjong(true);
  EXPECT_TRUE(a->IsMarked());
  EXPECT_FALSE(b->IsMarked());
  // A reference into the tile's own mesh, so the later check for white reads what
  // MarkMahjong(false) wrote into that same mesh.
  const auto& colors = a->MeshTrans()->GetComponent<engine::MeshFilter>()->SharedMesh()->colors;
  ASSERT_EQ(colors.size(), static_cast<size_t>(TableBuilder::kTemplateVertices));
  EXPECT_EQ(colors.back(), (engine::Color{1, 1, 0, 1}));
  // The template's mesh still has no colours, so the tint went into a mesh of the tile's own and
  // not into the shared one.
  EXPECT_TRUE(table.factory->gameObject()->FindChild("Mahjong_25")->GetComponent<engine::MeshFilter>()->SharedMesh()->colors.empty());
  a->MarkMahjong(false);
  EXPECT_EQ(colors.front(), (engine::Color{1, 1, 1, 1}));
  // The developer switches, read each frame.
  b->TestYellow = true;
  runtime.Step(0.02);
  EXPECT_TRUE(b->IsMarked());
  b->ResetColor = true;
  runtime.Step(0.02);
  EXPECT_FALSE(b->IsMarked());
}

TEST_F(TileViewTest, AnotherTileReplacesTheModelAndTheSameIdKeepsItAndItsTint) {
  MahjongView* view = MahjongCreater::CreateMahjongView(Card(0), Parent(runtime), MjState::Stand, "");
  engine::GameObject* back = view->MeshTrans();
  view->SetMahjongView(Card(253));
  EXPECT_TRUE(back->IsDestroyed());
  EXPECT_EQ(view->MeshTrans()->Name(), "Mahjong_25");
  // Without a pose argument SetMahjongView poses the new model as the old one was.
  EXPECT_EQ(view->CurrentViewState(), MjState::Stand);
  EXPECT_FALSE(view->IsMarked());  // a new model starts with the template's colours
  view->MarkMahjong(true);
  engine::GameObject* model = view->MeshTrans();
  view->SetMahjongView(Card(253), MjState::Front);
  // The same id keeps the model object and with it the tint, even though the pose changes in the
  // same call.
  EXPECT_EQ(view->MeshTrans(), model);
  EXPECT_TRUE(view->IsMarked());
  EXPECT_EQ(view->CurrentViewState(), MjState::Front);
}

}  // namespace
}  // namespace qemo::mahjong::test
