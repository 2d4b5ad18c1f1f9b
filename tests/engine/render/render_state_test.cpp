/*
 * Covers the state that rendering components keep between frames: which object owns a material
 * copy, when a mesh is copied, how particle systems run and stop, and the gravity and gyro values
 * held by Input. Tests on the shared fixture build objects in its runtime and move time only with
 * runtime.Step, so results do not depend on the real clock. The device gravity test builds its own
 * runtimes instead, because it checks what passes from one to the next.
 */
#include <memory>
#include <vector>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/scene_data.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using RenderStateTest = EngineTest;

TEST_F(RenderStateTest, MaterialCopiesGoWhenReplacedAndWithTheRenderer) {
  // Later checks are relative to this baseline, so materials that are already alive do not disturb
  // them.
  const int before = Material::LiveCount();
  auto shared = std::make_shared<Material>("Particles");
  GameObject* object = runtime.CreateObject("Fx");
  auto* renderer = object->AddComponent<Renderer>();
  renderer->SetSharedMaterial(shared);
  // Each round copies the material the renderer holds at that moment, so the second copy is made
  // from the first one and not from the shared material. The name must therefore survive a chain
  // of three copies.
  for (int queue : {3000, 3010, 3020}) {
    MaterialPtr copy = Material::Copy(renderer->SharedMaterial());
    ASSERT_NE(copy, nullptr) << queue;
    copy->SetRenderQueue(queue);
    renderer->SetMaterial(std::move(copy));
  }
  ASSERT_NE(renderer->SharedMaterial(), nullptr);
  EXPECT_EQ(renderer->SharedMaterial()->RenderQueue(), 3020);
  EXPECT_EQ(renderer->SharedMaterial()->Name(), "Particles");
  // Only copies had their queue changed, so the shared material still has its default.
  EXPECT_EQ(shared->RenderQueue(), Material::kDefaultRenderQueue);
  EXPECT_EQ(Material::LiveCount(), before + 2);  // the shared one and the last copy

  // The count is read after a frame has run since Destroy. By then the renderer's copy is gone and
  // the shared material lives on through this test's own pointer.
  runtime.Destroy(object);
  runtime.Step(0.1);
  EXPECT_EQ(Material::LiveCount(), before + 1);
  shared.reset();
  EXPECT_EQ(Material::LiveCount(), before);
}

TEST_F(RenderStateTest, GetMaterialCopiesTheSharedOneOnce) {
  auto shared = std::make_shared<Material>("Ui");
  GameObject* object = runtime.CreateObject("R");
  auto* renderer = object->AddComponent<Renderer>();
  renderer->SetSharedMaterial(shared);
  // The first call makes the copy and puts it in the shared one's place, so later calls to either
  // getter return this same object. The raw pointer is kept just to compare identity.
  Material* own = renderer->GetMaterial().get();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(renderer->GetMaterial().get(), own);
  EXPECT_EQ(renderer->SharedMaterial().get(), own);
  // With nothing to copy from, GetMaterial returns null and does not make an empty material.
  renderer->SetSharedMaterial(nullptr);
  EXPECT_EQ(renderer->GetMaterial(), nullptr);
}

TEST_F(RenderStateTest, MeshFilterCopiesTheSharedMeshBeforeChanges) {
  auto shared = std::make_shared<Mesh>(Mesh{"Quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  GameObject* a = runtime.CreateObject("A");
  GameObject* b = runtime.CreateObject("B");
  auto* filterA = a->AddComponent<MeshFilter>();
  auto* filterB = b->AddComponent<MeshFilter>();
  filterA->SetSharedMesh(shared);
  filterB->SetSharedMesh(shared);
  // The copy happens inside GetMesh, before the assignment, so the single uv lands in A's own mesh
  // while B and the shared mesh keep their four.
  filterA->GetMesh().uv = {{0.5f, 0.5f}};
  ASSERT_NE(filterA->SharedMesh(), nullptr);
  ASSERT_NE(filterB->SharedMesh(), nullptr);
  EXPECT_EQ(filterA->SharedMesh()->uv, (std::vector<Vector2>{{0.5f, 0.5f}}));
  EXPECT_EQ(filterB->SharedMesh()->uv.size(), 4u);
  EXPECT_EQ(shared->uv.size(), 4u);
  EXPECT_EQ(&filterA->GetMesh(), filterA->SharedMesh().get());
}

TEST_F(RenderStateTest, ParticleSystemStateFromDataAndCode) {
  GameObject* object = SceneData::Instantiate(ParseJson(R"({"name": "Coins", "components": [
      {"class": "Engine.ParticleSystem", "fields": {"startSize": 2, "startSize3D": true,
          "startSizeX": 3, "startSizeY": 4, "startSizeZ": 5}}]})"),
                                              nullptr);
  ASSERT_NE(object, nullptr);
  auto* ps = object->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  // The sizes 2, 3, 4 and 5 all differ, so a value read into the wrong field would show.
  EXPECT_EQ(ps->Main().startSize, 2);
  EXPECT_TRUE(ps->Main().startSize3D);
  EXPECT_EQ(ps->Main().startSizeX, 3);
  EXPECT_EQ(ps->Main().startSizeY, 4);
  EXPECT_EQ(ps->Main().startSizeZ, 5);

  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  ps->SetParticles({{{1, 2, 3}, {0, 1, 0}, 0.5f, 1}});
  EXPECT_TRUE(ps->IsPlaying());
  ASSERT_EQ(ps->Particles().size(), 1u);
  EXPECT_EQ(ps->Particles()[0].remainingLifetime, 0.5f);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->Particles().empty());

  auto& velocity = ps->VelocityOverLifetimeModule();
  velocity.enabled = true;
  // Halfway between the keys (0, 0) and (1, 2) the curve gives 1, and the multiplier 5 makes that
  // 5.
  velocity.x = {AnimationCurve({{0, 0}, {1, 2}}), 5};
  EXPECT_FLOAT_EQ(velocity.x.Evaluate(0.5f), 5);
  velocity.y.multiplier = -3;  // no keys: a constant
  EXPECT_FLOAT_EQ(velocity.y.Evaluate(0.9f), -3);

  Renderer* renderer = ps->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  // A repeated call returns the same component, which is also the one found on the object.
  EXPECT_EQ(ps->GetRenderer(), renderer);
  EXPECT_EQ(object->GetComponent<Renderer>(), renderer);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(RenderStateTest, GravityIsSetByTestsAndResetWithTheRuntime) {
  EXPECT_EQ(Input::Gravity(), (Vector3{0, 0, 0}));
  EXPECT_FALSE(Input::GyroEnabled());
  Input::SetGravity({0, 0, -1});
  Input::SetGyroEnabled(true);
  EXPECT_EQ(Input::Gravity(), (Vector3{0, 0, -1}));
  EXPECT_TRUE(Input::GyroEnabled());
}

TEST(DeviceGravityTest, NothingCarriesOverToTheNextRuntime) {
  {
    // The scope ends the first runtime before the second starts. Input is reached through static
    // calls, so its values would carry over if nothing reset them.
    Runtime first;
    Input::SetGravity({1, 0, 0});
    Input::SetGyroEnabled(true);
  }
  Runtime second;
  EXPECT_EQ(Input::Gravity(), (Vector3{0, 0, 0}));
  EXPECT_FALSE(Input::GyroEnabled());
}

// A system that does not loop stops after its duration of scaled time; a looping one
// plays on; a restart with its children begins a new cycle on every system below.
TEST_F(RenderStateTest, ParticleSystemStopsAfterItsDurationUnlessItLoops) {
  GameObject* object = SceneData::Instantiate(ParseJson(R"({"name": "Coins", "components": [
      {"class": "Engine.ParticleSystem", "fields": {"duration": 1, "loop": false}}],
      "children": [{"name": "Sparks", "components": [{"class": "Engine.ParticleSystem",
          "fields": {"duration": 2}}]}]})"),
                                              nullptr);
  ASSERT_NE(object, nullptr);
  auto* coins = object->GetComponent<ParticleSystem>();
  auto* sparks = object->Child(0)->GetComponent<ParticleSystem>();
  ASSERT_NE(sparks, nullptr);
  coins->Play(true);
  EXPECT_TRUE(sparks->IsPlaying());
  coins->SetParticles({{{0, 0, 0}, {0, 1, 0}, 0.5f, 1}});
  runtime.SetTimeScale(2);
  runtime.Step(0.25);  // half a second of scaled time
  EXPECT_TRUE(coins->IsPlaying());
  EXPECT_FLOAT_EQ(coins->Time(), 0.5f);
  // This brings the scaled time to 1 s, the full duration, so the system stops and its particles
  // are cleared.
  runtime.Step(0.25);
  EXPECT_FALSE(coins->IsPlaying());
  EXPECT_TRUE(coins->Particles().empty());
  runtime.Step(1);
  EXPECT_TRUE(sparks->IsPlaying());  // loops: 3 s into a 2 s cycle
  EXPECT_NEAR(sparks->Time(), 1.0f, 1e-4);

  // Simulating zero seconds with a restart rewinds the child as well and leaves it stopped, so
  // Play has to follow.
  coins->Simulate(0, true, true);
  EXPECT_FALSE(sparks->IsPlaying());
  EXPECT_EQ(sparks->Time(), 0);
  coins->Play(true);
  // The time scale is still 2: 0.4 s counts as 0.8 s, short of the duration, and the next 0.1 s
  // completes it.
  runtime.Step(0.4);
  EXPECT_TRUE(coins->IsPlaying());
  runtime.Step(0.1);
  EXPECT_FALSE(coins->IsPlaying());
}

}  // namespace
}  // namespace qemo::engine::test
