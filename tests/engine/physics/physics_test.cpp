/*
 * Checks Physics::Raycast against BoxCollider components placed in the fixture's runtime. One test
 * aims a fixed ray at small boxes and changes reach, mask, enabled state and active state one
 * after another. The other sends a ray through a camera pixel and expects the object that is drawn
 * there.
 */
#include "engine/physics/physics.h"

#include "engine/render/camera.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/box_collider.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class PhysicsTest : public EngineTest {
 protected:
  // The resolution is static and feeds the conversion between world and screen points, so the
  // destructor puts the default size back for later tests.
  PhysicsTest() { Screen::SetResolution(800, 400); }
  ~PhysicsTest() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  Camera* MakeCamera(Vector3 position, Vector3 euler) {
    GameObject* object = runtime.CreateObject("Camera");
    object->SetLocalPosition(position);
    object->SetLocalEulerAngles(euler);
    return object->AddComponent<Camera>();
  }
};

TEST_F(PhysicsTest, RaysHitTheNearestEnabledBoxOnTheMask) {
  auto box = [&](const char* name, Vector3 position, int layer) {
    GameObject* object = runtime.CreateObject(name);
    object->SetLocalPosition(position);
    object->SetLayer(layer);
    auto* collider = object->AddComponent<BoxCollider>();
    // Half the depth is 0.01, so the face of the box at z = 1 is met at 0.99. Half the height is
    // 0.0195, which around the centre 0.01 covers heights from -0.0095 to 0.0295.
    collider->SetSize({0.028f, 0.039f, 0.02f});
    collider->SetCenter({0, 0.01f, 0});
    return collider;
  };
  BoxCollider* near = box("Near", {0, 0, 1}, 9);
  BoxCollider* far = box("Far", {0, 0, 2}, 9);
  box("Aside", {1, 0, 1}, 9);
  const Ray ray{{0, 0.01f, 0}, {0, 0, 1}};

  auto hit = Physics::Raycast(ray);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near);
  EXPECT_NEAR(hit->distance, 0.99f, 1e-4);
  ExpectNear(hit->point, {0, 0.01f, 0.99f}, 1e-4);

  EXPECT_FALSE(Physics::Raycast(ray, 0.5f));  // out of reach
  // The boxes are on layer 9 and this mask has only bit 8 set.
  EXPECT_FALSE(Physics::Raycast(ray, 10, 1u << 8));  // not on the mask
  near->SetEnabled(false);
  // With the nearer collider off, the same ray goes on to the box behind it. Next, that box is
  // taken out by deactivating its object instead of its collider.
  EXPECT_EQ(Physics::Raycast(ray)->collider, far);
  far->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(ray));
  // The collider's own centre counts: a ray at height 0.035 misses a box centred at 0.
  near->SetEnabled(true);
  // 0.028 lies inside the range -0.0095 to 0.0295 but would be above a box centred at 0, which
  // ends at 0.0195. The next ray, at -0.015, is the reverse: it would hit a centred box but passes
  // below this one.
  EXPECT_TRUE(Physics::Raycast({{0, 0.028f, 0}, {0, 0, 1}}));
  EXPECT_FALSE(Physics::Raycast({{0, -0.015f, 0}, {0, 0, 1}}));
}

TEST_F(PhysicsTest, ARayThroughACameraPixelHitsTheBoxDrawnThere) {
  Camera* camera = MakeCamera({0, 1, -2}, {30, 0, 0});
  GameObject* tile = runtime.CreateObject("Tile");
  tile->SetLocalPosition({0.3f, 0, 0.5f});
  tile->SetLocalEulerAngles({20, 180, 0});
  tile->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
  // Projecting the tile's position and turning that pixel back into a ray checks the two camera
  // conversions against each other, without fixing any pixel values. The camera is tilted and the
  // tile turned, so rotation is covered too.
  const Vector3 screen = camera->WorldToScreenPoint(tile->WorldPosition());
  auto hit = Physics::Raycast(camera->ScreenPointToRay(screen));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, tile);
}

}  // namespace
}  // namespace qemo::engine::test
