/*
 * Checks camera projection, world matrices, mesh copies and clip timing through small scenes with
 * hand-computed results. The fixture fixes the screen at 800 by 400, so the centre is (400, 200)
 * and the aspect is 2, and the expected screen points rest on that. Screen points carry the depth
 * along the view axis as z, which is what allows them to be turned back into world points.
 */
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/clip_player.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/transform_matrix.h"
#include "engine/runtime/screen.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class ProjectionTest : public EngineTest {
 protected:
  ProjectionTest() { Screen::SetResolution(800, 400); }
  // The resolution is static state shared with other tests, so it goes back to its default.
  ~ProjectionTest() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  Camera* MakeCamera(Vector3 position, Vector3 euler) {
    GameObject* object = runtime.CreateObject("Camera");
    object->SetLocalPosition(position);
    object->SetLocalEulerAngles(euler);
    return object->AddComponent<Camera>();
  }
};

TEST_F(ProjectionTest, PerspectiveMapsTheViewAxisToTheCentreAndTheFieldOfViewToTheEdges) {
  Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  camera->SetFieldOfView(90);
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {400, 200, 10}, 1e-3);
  // At 90 degrees the top edge is as far up as the point is deep; the aspect is 2.
  ExpectNear(camera->WorldToScreenPoint({0, 10, 0}), {400, 400, 10}, 1e-3);
  ExpectNear(camera->WorldToScreenPoint({20, 0, 0}), {800, 200, 10}, 1e-3);
  // At depth 10 the view reaches 20 to each side and 10 up and down, so x is 400 - 10 / 20 * 400 =
  // 200 and y is 200 - 5 / 10 * 200 = 100.
  ExpectNear(camera->WorldToScreenPoint({-10, -5, 0}), {200, 100, 10}, 1e-3);
  EXPECT_LT(camera->WorldToScreenPoint({0, 0, -20}).z, 0);  // behind it
}

TEST_F(ProjectionTest, ScreenToWorldAndRaysInvertTheProjection) {
  struct Case {
    bool orthographic;
    Vector3 position;
    Vector3 euler;
  };
  const Case cases[] = {{false, {0, 100, -119}, {40, 0, 0}}, {false, {1, 2, 3}, {10, 30, 0}}, {true, {2.01f, 0, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    Camera* camera = MakeCamera(c.position, c.euler);
    camera->SetOrthographic(c.orthographic);
    // Both the size and the field of view are set in each case; the projection mode decides which
    // one counts.
    camera->SetOrthographicSize(13);
    camera->SetFieldOfView(20);
    const Vector3 world{0.5f, 0.25f, 1};
    const Vector3 screen = camera->WorldToScreenPoint(world);
    ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-2);
    const Ray ray = camera->ScreenPointToRay(screen);
    EXPECT_NEAR(std::hypot(ray.direction.x, ray.direction.y, ray.direction.z), 1.0, 1e-5);
    // The world point lies on the ray.
    const Vector3 d = world - ray.origin;
    // As the direction has length 1, the dot product is the distance along the ray to the point
    // nearest the world point. That nearest point equals the world point only if the ray passes
    // through it.
    const float t = d.x * ray.direction.x + d.y * ray.direction.y + d.z * ray.direction.z;
    ExpectNear(ray.GetPoint(t), world, 1e-2);
    camera->gameObject()->SetActive(false);
  }
}

TEST_F(ProjectionTest, OrthographicIgnoresDepthAndSpansItsSize) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  // The size is half the visible height: 5 up and, with aspect 2, 10 across. So (10, 5) is the top
  // right corner at any depth, and just z changes in the next check.
  ExpectNear(camera->WorldToScreenPoint({10, 5, 3}), {800, 400, 3}, 1e-3);
  ExpectNear(camera->WorldToScreenPoint({10, 5, 30}), {800, 400, 30}, 1e-3);
  const Ray ray = camera->ScreenPointToRay({0, 0, 0});
  ExpectNear(ray.direction, {0, 0, 1}, 1e-5);
  // Screen point (0, 0) is the bottom left corner, and the ray starts on the near plane rather
  // than at the camera.
  ExpectNear(ray.origin, {-10, -5, camera->NearClipPlane()}, 1e-4);
}

TEST_F(ProjectionTest, MainIsTheFirstActiveCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* first = MakeCamera({}, {});
  Camera* second = MakeCamera({}, {});
  EXPECT_EQ(Camera::Main(), first);
  // Deactivating the object is enough to pass the role on; the camera itself stays.
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), second);
}

TEST_F(ProjectionTest, WorldMatrixAgreesWithTheTransforms) {
  GameObject* parent = runtime.CreateObject("Parent");
  parent->SetLocalPosition({1, 2, 3});
  parent->SetLocalEulerAngles({20, 180, 0});
  parent->SetLocalScale({2, 2, 2});
  GameObject* child = runtime.CreateObject("Child", parent);
  child->SetLocalPosition({0.5f, -1, 0.25f});
  // Transforming the local origin leaves the child's position after the parent's scale, rotation
  // and translation, which WorldPosition must reach too.
  const glm::vec4 world = LocalToWorldMatrix(*child) * glm::vec4(0, 0, 0, 1);
  ExpectNear({world.x, world.y, world.z}, child->WorldPosition(), 1e-4);
}

TEST_F(ProjectionTest, MeshCopiesKeepTheirOwnVertexColours) {
  auto shared = std::make_shared<Mesh>();
  shared->uv.resize(4);
  GameObject* a = runtime.CreateObject("A");
  GameObject* b = runtime.CreateObject("B");
  a->AddComponent<MeshFilter>()->SetSharedMesh(shared);
  b->AddComponent<MeshFilter>()->SetSharedMesh(shared);
  // GetMesh gives this filter a mesh of its own, so colouring it leaves the shared one alone. The
  // four uv entries make four vertices, hence four colours.
  a->GetComponent<MeshFilter>()->GetMesh().SetAllColors({1, 1, 0, 1});
  EXPECT_EQ(a->GetComponent<MeshFilter>()->GetMesh().colors.size(), 4u);
  EXPECT_TRUE(b->GetComponent<MeshFilter>()->SharedMesh()->colors.empty());
  EXPECT_TRUE(shared->colors.empty());
}

TEST_F(ProjectionTest, AnimatorPlaysOnlyWhileEnabledAndClipsRunForLengthOverSpeed) {
  GameObject* object = runtime.CreateObject("Dice");
  auto* animator = object->AddComponent<Animator>();
  animator->SetEnabled(false);
  animator->Play("Play");
  // Play on a disabled animator is ignored: it is not counted, nor caught up on when the animator
  // is enabled.
  EXPECT_EQ(animator->PlayCount(), 0);
  animator->SetEnabled(true);
  animator->Play("Play", 0, 0);
  EXPECT_EQ(animator->CurrentState(), "Play");
  EXPECT_EQ(animator->PlayCount(), 1);

  auto* clips = object->AddComponent<ClipPlayer>();
  clips->AddClip("M_ChuPai01", 1.0f);
  EXPECT_FALSE(clips->Play("missing"));
  // A clip of length 1 at speed 2 lasts 0.5 seconds, so it still plays after the first step of
  // 0.25 and has ended after the second.
  EXPECT_TRUE(clips->SetSpeed("M_ChuPai01", 2));
  EXPECT_TRUE(clips->Play("M_ChuPai01"));
  EXPECT_EQ(clips->CurrentClip(), "M_ChuPai01");
  runtime.Step(0.25);
  EXPECT_TRUE(clips->IsPlaying());
  runtime.Step(0.25);
  EXPECT_FALSE(clips->IsPlaying());
}

}  // namespace
}  // namespace qemo::engine::test
