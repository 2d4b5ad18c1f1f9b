/*
 * Checks three behaviours used with particle effects: one scales start sizes with the interface
 * root, one gives renderers a private material copy with its own render queue, and one sets
 * velocity curves so that particles head for a target. The tests set the fields first and then
 * step the runtime, because the work is done in the frame; screen resizes and a direct
 * UpdateRenderer call take effect at once. Fixtures and tests hold plain pointers to objects that
 * the runtime destroys, so these must not be used after the step that follows a Destroy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/ui_root.h"
#include "support/engine_test_util.h"
#include "ui/windows/particles/particle_target.h"
#include "ui/windows/particles/ui_particle_system_size_manager.h"
#include "ui/windows/particles/ui_set_particle_system_render_queue.h"

namespace qemo {
namespace {

using engine::Material;
using engine::MaterialPtr;
using engine::ParticleSystem;
using engine::Renderer;
using engine::Screen;
using engine::Vector3;

// Common base that lets the three fixtures below share the engine setup.
class ParticlesTest : public engine::test::EngineTest {};

// ---- start sizes

class SizeManagerTest : public ParticlesTest {
 protected:
  // An interface root (scaled like one on a 1280x720 screen) with an effect below it.
  UIParticleSystemSizeManager* MakeManager(Vector3 startUIScale, bool size3D) {
    // The root must carry both the UIRoot component and the scale, as the manager looks for the
    // component above itself and then reads its world scale. The fields are set before a frame
    // runs, so the first step already works with them.
    rootObject = runtime.CreateObject("UI Root");
    rootObject->SetLocalScale({2.0f / 720, 2.0f / 720, 2.0f / 720});
    rootObject->AddComponent<engine::UIRoot>();
    engine::GameObject* effect = runtime.CreateObject("Effect", rootObject);
    particle = effect->AddComponent<ParticleSystem>();
    auto* manager = effect->AddComponent<UIParticleSystemSizeManager>();
    manager->Size3D = size3D;
    manager->StartSize = 40;
    manager->StartSize3D = {10, 20, 30};
    manager->StartUIScale = startUIScale;
    return manager;
  }

  // Both are replaced on each MakeManager call. A test that calls it more than once has to destroy
  // the old root first and must not reuse the earlier pointers.
  engine::GameObject* rootObject = nullptr;
  ParticleSystem* particle = nullptr;
};

TEST_F(SizeManagerTest, AtTheAuthoredInterfaceScaleTheStartSizeStaysAsAuthored) {
  // The authored scale equals the root's scale, so the ratio is 1 and the start size is 40 × 1.
  MakeManager({2.0f / 720, 2.0f / 720, 2.0f / 720}, false);
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(particle->Main().startSize, 40);
}

TEST_F(SizeManagerTest, StartSizesFollowTheRootsWorldScaleAtStartAndOnEachResize) {
  // Sizes are the authored value times root scale divided by StartUIScale. One size gives 40 × 0.5
  // = 20, with y and z left at their default of 1. Per axis it is 10 × 0.5 = 5, 20 × 0.25 = 5 and
  // 30 × 0.5 = 15.
  const struct {
    bool size3D;
    Vector3 expected;  // start size (x) or per-axis sizes
  } cases[] = {
      {false, {20, 1, 1}},   // ratio x only: (2/720) / (4/720)
      {true, {5, 5, 15}},    // ratios 0.5, 0.25, 0.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size3D ? "per axis" : "one size");
    MakeManager({4.0f / 720, 8.0f / 720, 4.0f / 720}, c.size3D);
    runtime.Step(0.1);  // Start
    // A reference, not a copy, so the checks after the resize below see the new values without
    // fetching the module again.
    const ParticleSystem::MainModule& main = particle->Main();
    EXPECT_FLOAT_EQ(c.size3D ? main.startSizeX : main.startSize, c.expected.x);
    EXPECT_FLOAT_EQ(main.startSizeY, c.expected.y);
    EXPECT_FLOAT_EQ(main.startSizeZ, c.expected.z);

    // A screen twice as high halves the root's scale on the next resize.
    rootObject->SetLocalScale({1.0f / 720, 1.0f / 720, 1.0f / 720});
    // The scale has to be set before this call, because the manager reads it while handling the
    // notification. The result is worked out from the authored size and not from the current one:
    // 40 × 0.25 = 10, where scaling the present 20 again would give 5.
    Screen::SetResolution(2560, 1440);
    EXPECT_FLOAT_EQ(c.size3D ? main.startSizeX : main.startSize, c.expected.x / 2);
    if (c.size3D) {
      EXPECT_FLOAT_EQ(main.startSizeZ, c.expected.z / 2);
    }
    // The manager is gone before the resolution is put back, so it does not react to that change,
    // and the next case starts from the default screen with a root of its own.
    runtime.Destroy(rootObject);
    runtime.Step(0);
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
}

TEST_F(SizeManagerTest, FindsARootMadeLaterAndStopsListeningWhenDestroyed) {
  engine::GameObject* effect = runtime.CreateObject("Effect");
  auto* lonely = effect->AddComponent<ParticleSystem>();
  auto* manager = effect->AddComponent<UIParticleSystemSizeManager>();
  manager->StartSize = 40;
  runtime.Step(0.1);
  // Not finding a root at the start is no error. The manager keeps its listener and looks again on
  // the next resize.
  EXPECT_EQ(manager->Root(), nullptr);
  EXPECT_FLOAT_EQ(lonely->Main().startSize, 1);  // without a root nothing changes

  engine::GameObject* root = runtime.CreateObject("UI Root");
  root->AddComponent<engine::UIRoot>();
  root->SetLocalScale({0.5f, 0.5f, 0.5f});
  Screen::SetResolution(2160, 1080);
  EXPECT_EQ(manager->Root(), root->GetComponent<engine::UIRoot>());
  // 40 × 0.5 = 20, with the StartUIScale that the manager has by default.
  EXPECT_FLOAT_EQ(lonely->Main().startSize, 20);

  runtime.Destroy(manager);
  // At this scale a manager that still listened would set the size to 40, so an unchanged 20
  // proves that the notification was ignored.
  root->SetLocalScale({1, 1, 1});
  Screen::SetResolution(1280, 720);  // destroyed, not yet gone: ignores the notification
  EXPECT_FLOAT_EQ(lonely->Main().startSize, 20);
  // A step of zero seconds completes the pending destruction without moving time on.
  runtime.Step(0);
  Screen::SetResolution(2160, 1080);  // gone: a handler left subscribed would touch freed memory
  EXPECT_FLOAT_EQ(lonely->Main().startSize, 20);
}

TEST_F(SizeManagerTest, AZeroAuthoredInterfaceScaleIsReportedAndChangesNothing) {
  // Only x is zero, which is enough since a single size is divided by x. Even the authored 40 is
  // not applied: the size stays at the particle system's own default of 1, and the error is logged
  // once.
  MakeManager({0, 1, 1}, false);
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(particle->Main().startSize, 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "StartUIScale"), 1u);
}

TEST_F(SizeManagerTest, SceneDataSetsTheAuthoredSizes) {
  engine::SceneData::InstantiateScene(ParseJson(R"({"roots": [
      {"name": "UI Root", "scale": [0.5, 0.5, 0.5], "components": [{"class": "Engine.UIRoot"}],
       "children": [{"name": "Effect", "components": [
           {"class": "Engine.ParticleSystem"},
           {"class": "Qemo.UIParticleSystemSizeManager",
            "fields": {"Size3D": true, "StartSize3D": [2, 4, 6], "StartUIScale": [1, 1, 0.25]}}]}]}]})"));
  runtime.Step(0.1);
  ASSERT_NE(runtime.Find("Effect"), nullptr);
  const ParticleSystem* system = runtime.Find("Effect")->GetComponent<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  // Worked per axis with the root at 0.5: 2 × 0.5 / 1 = 1, 4 × 0.5 / 1 = 2 and 6 × 0.5 / 0.25 =
  // 12.
  EXPECT_FLOAT_EQ(system->Main().startSizeX, 1);
  EXPECT_FLOAT_EQ(system->Main().startSizeY, 2);
  EXPECT_FLOAT_EQ(system->Main().startSizeZ, 12);
}

// ---- render queue

class RenderQueueTest : public ParticlesTest {
 protected:
  RenderQueueTest() : authored(std::make_shared<Material>("Additive")), liveBefore(Material::LiveCount()) {}

  // Renderers made here share the one authored material. A test can therefore tell by pointer
  // whether a renderer still has the original or was given a copy.
  Renderer* MakeRenderer(engine::GameObject* object) {
    auto* renderer = object->AddComponent<Renderer>();
    renderer->SetSharedMaterial(authored);
    return renderer;
  }
  // The render queue and name of the renderer's material; a renderer left without one fails
  // the test.
  static int QueueOf(const Renderer* renderer) {
    // The failure is recorded without ending the test, so a value has to be returned; -1 matches
    // none of the queues that the tests expect.
    if (!renderer->SharedMaterial()) {
      ADD_FAILURE() << "the renderer has no material";
      return -1;
    }
    return renderer->SharedMaterial()->RenderQueue();
  }
  static std::string MaterialName(const Renderer* renderer) {
    if (!renderer->SharedMaterial()) {
      ADD_FAILURE() << "the renderer has no material";
      return "";
    }
    return renderer->SharedMaterial()->Name();
  }
  // Materials made since the fixture's own, that still exist.
  int Copies() const { return Material::LiveCount() - liveBefore; }

  // Members are initialised in the order of declaration, so the authored material exists when
  // liveBefore is taken and is part of that count. With the two swapped, Copies would report one
  // too many.
  MaterialPtr authored;
  const int liveBefore;
};

TEST_F(RenderQueueTest, AQueueChangedAtRunTimeIsAppliedOnTheNextFrameEachTime) {
  engine::GameObject* object = runtime.CreateObject("Sparks");
  Renderer* renderer = MakeRenderer(object);
  auto* setter = object->AddComponent<UISetParticleSystemRenderQueue>();
  setter->SortingOrder = 4;
  runtime.Step(0.1);  // Start
  // The renderer now holds a copy with the same name. Writing the queue into the shared material
  // instead would change each renderer that uses it.
  ASSERT_NE(renderer->SharedMaterial(), authored);
  EXPECT_EQ(QueueOf(renderer), 3000);
  EXPECT_EQ(MaterialName(renderer), "Additive");
  EXPECT_EQ(renderer->SortingOrder(), 4);
  EXPECT_EQ(authored->RenderQueue(), Material::kDefaultRenderQueue);  // the shared one is left alone

  const struct {
    int queue;
    int sortingOrder;
    int expectedSortingOrder;  // a sorting order alone waits for a queue change
  } steps[] = {{3000, 9, 4}, {3010, 9, 9}, {3000, 9, 9}, {3000, 1, 9}, {3020, 2, 2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "queue " << s.queue << " sorting order " << s.sortingOrder);
    // Kept only for comparing addresses. The material may be freed in the step below, so this
    // pointer must not be followed afterwards.
    const Material* before = renderer->SharedMaterial().get();
    setter->renderQueue = s.queue;
    setter->SortingOrder = s.sortingOrder;
    EXPECT_EQ(renderer->SharedMaterial().get(), before);  // not before the next frame
    runtime.Step(0.1);
    EXPECT_EQ(QueueOf(renderer), s.queue);
    EXPECT_EQ(renderer->SortingOrder(), s.expectedSortingOrder);
    EXPECT_EQ(Copies(), 1);  // a replaced copy is freed
  }
}

TEST_F(RenderQueueTest, NoCopyOutlivesTheBehaviourOrItsRenderer) {
  engine::GameObject* object = runtime.CreateObject("Sparks");
  Renderer* renderer = MakeRenderer(object);
  auto* setter = object->AddComponent<UISetParticleSystemRenderQueue>();
  runtime.Step(0.1);
  EXPECT_EQ(Copies(), 1);
  // Only the behaviour goes and the renderer lives on, so it has to be given its original material
  // back. The second half of the test destroys both together.
  runtime.Destroy(setter);
  runtime.Step(0);
  EXPECT_EQ(Copies(), 0);
  EXPECT_EQ(renderer->SharedMaterial(), authored);  // back to the material it had

  auto* again = object->AddComponent<UISetParticleSystemRenderQueue>();
  again->renderQueue = 3100;
  runtime.Step(0.1);
  EXPECT_EQ(Copies(), 1);
  runtime.Destroy(object);
  runtime.Step(0);
  EXPECT_EQ(Copies(), 0);
  // The one remaining owner is the fixture's own member; neither the renderer nor the behaviour
  // kept a reference.
  EXPECT_EQ(authored.use_count(), 1);  // and nothing holds on to the original
}

TEST_F(RenderQueueTest, ASubstitutedMaterialIsWhatTheRendererGetsBack) {
  engine::GameObject* object = runtime.CreateObject("Sparks");
  Renderer* renderer = MakeRenderer(object);
  auto* setter = object->AddComponent<UISetParticleSystemRenderQueue>();
  runtime.Step(0.1);
  auto other = std::make_shared<Material>("Other");
  renderer->SetSharedMaterial(other);
  // Called directly to have the swap noticed without a queue change. The behaviour copies the new
  // material, drops its copy of the old one and remembers the new one as the material to restore.
  setter->UpdateRenderer();
  EXPECT_EQ(MaterialName(renderer), "Other");
  EXPECT_EQ(Copies(), 2);  // the other one and its copy
  runtime.Destroy(setter);
  runtime.Step(0);
  EXPECT_EQ(renderer->SharedMaterial(), other);
  // What is left is the substitute itself, held by the local variable and the renderer. The
  // authored material does not show up here because it is already part of liveBefore.
  EXPECT_EQ(Copies(), 1);
}

TEST_F(RenderQueueTest, IncludingSubsTreatsTheActiveParticleSystemsBelow) {
  engine::GameObject* object = runtime.CreateObject("Effect");
  Renderer* own = MakeRenderer(object);
  // With IncludingSubs the object's own renderer can be reached twice, directly and through its
  // particle system. The count of two copies below, one here and one for the child, shows that no
  // extra copy stays behind.
  object->AddComponent<ParticleSystem>();  // its own renderer once more
  engine::GameObject* child = runtime.CreateObject("Child", object);
  child->AddComponent<ParticleSystem>();
  Renderer* childRenderer = MakeRenderer(child);
  engine::GameObject* hidden = runtime.CreateObject("Hidden", object);
  hidden->AddComponent<ParticleSystem>();
  Renderer* hiddenRenderer = MakeRenderer(hidden);
  // Hidden before the behaviour first runs, so its renderer must keep the shared material and the
  // sorting order 0.
  hidden->SetActive(false);
  engine::GameObject* bare = runtime.CreateObject("Bare", object);
  // This renderer never gets a material, so there is nothing to copy. It has to be passed over
  // without stopping the work on the others.
  Renderer* noMaterial = bare->AddComponent<Renderer>();
  bare->AddComponent<ParticleSystem>();

  auto* setter = object->AddComponent<UISetParticleSystemRenderQueue>();
  setter->renderQueue = 3050;
  setter->SortingOrder = 7;
  setter->IncludingSubs = true;
  runtime.Step(0.1);
  for (Renderer* r : {own, childRenderer}) {
    EXPECT_EQ(QueueOf(r), 3050);
    EXPECT_EQ(r->SortingOrder(), 7);
  }
  EXPECT_EQ(hiddenRenderer->SharedMaterial(), authored);
  EXPECT_EQ(hiddenRenderer->SortingOrder(), 0);
  EXPECT_EQ(noMaterial->SharedMaterial(), nullptr);  // skipped, sorting order too
  EXPECT_EQ(noMaterial->SortingOrder(), 0);
  EXPECT_EQ(Copies(), 2);

  // From here on only the object's own renderer is treated. The child is not reset: it keeps the
  // copy and the queue 3050 from the earlier pass.
  setter->IncludingSubs = false;
  setter->renderQueue = 3060;
  runtime.Step(0.1);
  EXPECT_EQ(QueueOf(own), 3060);
  EXPECT_EQ(QueueOf(childRenderer), 3050);
}

// ---- steering

class ParticleTargetTest : public ParticlesTest {
 protected:
  ParticleTargetTest() {
    emitterObject = runtime.CreateObject("Emitter");
    emitterObject->SetLocalPosition({1, 1, 0});
    emitter = emitterObject->AddComponent<ParticleSystem>();
    targetObject = runtime.CreateObject("Target");
    target = targetObject->AddComponent<ParticleTarget>();
    // The curve rises from 0 to 2 at half the lifetime and falls back to 0. Each axis multiplier
    // is the offset from emitter to target times multi, and the curve value is applied on top of
    // it.
    target->speedCurve = engine::AnimationCurve({{0, 0}, {0.5f, 2}, {1, 0}});
    target->multi = 2;
  }

  engine::GameObject* emitterObject;
  ParticleSystem* emitter;
  engine::GameObject* targetObject;
  ParticleTarget* target;
};

TEST_F(ParticleTargetTest, SteersAlongTheOffsetWithTheSpeedCurveAndOnlyWhenItChanges) {
  target->ps = emitter;
  targetObject->SetLocalPosition({4, -1, 0.5f});  // offset (3, -2, 0.5)
  runtime.Step(0.1);
  // The module is held by reference, so the changes made by later steps, and the value planted
  // below, are seen through it.
  ParticleSystem::VelocityOverLifetime& velocity = emitter->VelocityOverLifetimeModule();
  const struct {
    float time;
    // With multi 2 the offset (3, -2, 0.5) gives the multipliers 6, -4 and 1. The curve is 1 at
    // time 0.25 and 2 at 0.5, hence 6 and 12 on the x axis.
    Vector3 expected;
  } samples[] = {{0, {0, 0, 0}}, {0.25f, {6, -4, 1}}, {0.5f, {12, -8, 2}}, {1, {0, 0, 0}}};
  for (const auto& s : samples) {
    SCOPED_TRACE(s.time);
    EXPECT_FLOAT_EQ(velocity.x.Evaluate(s.time), s.expected.x);
    EXPECT_FLOAT_EQ(velocity.y.Evaluate(s.time), s.expected.y);
    EXPECT_FLOAT_EQ(velocity.z.Evaluate(s.time), s.expected.z);
  }

  // 99 is a marker that steering could not produce here. If it survives the frame, the curves were
  // not written again.
  velocity.x.multiplier = 99;  // the offset stays: left alone
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(velocity.x.multiplier, 99);

  emitterObject->SetLocalPosition({2, 1, 0});  // the emitter moves: offset (2, -2, 0.5)
  runtime.Step(0.1);
  // The new offset gives 2 × 2 = 4 and -2 × 2 = -4, and the marker is overwritten. A move of the
  // emitter counts as much as a move of the target.
  EXPECT_FLOAT_EQ(velocity.x.multiplier, 4);
  EXPECT_FLOAT_EQ(velocity.y.multiplier, -4);
}

TEST_F(ParticleTargetTest, AFreshEmitterAtTheSameOffsetIsSteeredToo) {
  target->ps = emitter;
  targetObject->SetLocalPosition({4, -1, 0.5f});
  runtime.Step(0.1);
  engine::GameObject* next = runtime.CreateObject("NextEmitter");
  next->SetLocalPosition({1, 1, 0});  // the same seat as the first
  auto* fresh = next->AddComponent<ParticleSystem>();
  // The offset is the same as in the previous frame, so comparing offsets alone would skip this
  // emitter and leave it unsteered. A change of ps has to trigger the work too.
  target->ps = fresh;
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(fresh->VelocityOverLifetimeModule().x.multiplier, 6);
  EXPECT_FLOAT_EQ(fresh->VelocityOverLifetimeModule().z.multiplier, 1);
}

TEST_F(ParticleTargetTest, WorksInWorldSpace) {
  engine::GameObject* seat = runtime.CreateObject("Seat");
  seat->SetLocalPosition({10, 0, 0});
  // The target keeps its local position of zero and so ends up at (10, 0, 0) in the world. Local
  // positions would give an x multiplier of -2 instead of 18.
  targetObject->SetParent(seat, false);
  target->ps = emitter;
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(emitter->VelocityOverLifetimeModule().x.multiplier, 18);  // (10 - 1) × 2
  EXPECT_FLOAT_EQ(emitter->VelocityOverLifetimeModule().y.multiplier, -2);
}

TEST_F(ParticleTargetTest, IsPlayingOnlyWithAPlayingEmitter) {
  EXPECT_FALSE(target->IsPlaying());
  runtime.Step(0.1);  // nothing to steer
  target->ps = emitter;
  EXPECT_FALSE(target->IsPlaying());
  emitter->Play();
  EXPECT_TRUE(target->IsPlaying());
  emitter->Stop();
  EXPECT_FALSE(target->IsPlaying());
  emitter->Play();
  runtime.Destroy(emitterObject);
  // Asked before the next step, while the object is only marked for destruction and its particle
  // system was last told to play. The step after it checks that steering also copes with an
  // emitter that is gone.
  EXPECT_FALSE(target->IsPlaying());  // a destroyed emitter counts as none
  runtime.Step(0.1);
}

TEST_F(ParticleTargetTest, SceneDataGivesCurveEmitterAndMultiplier) {
  // The reference names a sibling by its path from the instantiated root, so the target finds its
  // emitter without any code connecting them.
  engine::GameObject* flight = engine::SceneData::Instantiate(ParseJson(R"({"name": "Flight", "children": [
      {"name": "From", "position": [0, 0, 0], "components": [{"class": "Engine.ParticleSystem"}]},
      {"name": "To", "position": [0, 5, 0], "components": [{"class": "Qemo.ParticleTarget", "fields": {
          "speedCurve": [{"time": 0, "value": 1}, {"time": 1, "value": 3}],
          "ps": {"$ref": "From:Engine.ParticleSystem"}, "multi": 0.5, "IsUsing": true}}]}]})"),
                                                                 nullptr);
  ASSERT_NE(flight, nullptr);
  ASSERT_NE(flight->FindChild("To"), nullptr);
  ASSERT_NE(flight->FindChild("From"), nullptr);
  runtime.Step(0.1);
  const auto* pooled = flight->FindChild("To")->GetComponent<ParticleTarget>();
  ASSERT_NE(pooled, nullptr);
  EXPECT_TRUE(pooled->IsUsing);
  const auto* from = flight->FindChild("From")->GetComponent<ParticleSystem>();
  ASSERT_NE(from, nullptr);
  const auto& velocity = from->VelocityOverLifetimeModule();
  // The offset of 5 times multi 0.5 gives 2.5, and the curve from 1 to 3 is 2 at its middle. There
  // is no offset on x, so that axis stays at 0.
  EXPECT_FLOAT_EQ(velocity.y.Evaluate(0.5f), 2 * 2.5f);
  EXPECT_FLOAT_EQ(velocity.x.Evaluate(0.5f), 0);
}

}  // namespace
}  // namespace qemo
