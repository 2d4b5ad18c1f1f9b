/*
 * Checks the runtime's object tree: finding objects by name or path, moving them between parents,
 * clearing the scene, and deriving world transforms from the parents. The fixture builds two
 * roots, with one inactive branch that shows which lookups skip inactive objects and which do not.
 * Where the effect on components matters, a Recorder is attached and its lifecycle notes are read
 * with Take, which also empties them.
 */
#include <cmath>

#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class ObjectTreeTest : public EngineTest {
 protected:
  // UI Root ─ GameRoot ─┬─ WindowController
  //                     └─ Hidden (inactive) ─ Inner
  // Other
  ObjectTreeTest() {
    uiRoot = runtime.CreateObject("UI Root");
    gameRoot = runtime.CreateObject("GameRoot", uiRoot);
    controller = runtime.CreateObject("WindowController", gameRoot);
    hidden = runtime.CreateObject("Hidden", gameRoot);
    inner = runtime.CreateObject("Inner", hidden);
    // Only Hidden is switched off. Inner keeps its own active flag but counts as inactive through
    // its parent.
    hidden->SetActive(false);
    other = runtime.CreateObject("Other");
  }

 public:  // the table below points at these
  GameObject* uiRoot;
  GameObject* gameRoot;
  GameObject* controller;
  GameObject* hidden;
  GameObject* inner;
  GameObject* other;
};

TEST_F(ObjectTreeTest, FindByNameOrPathReturnsActiveObjects) {
  struct Case {
    const char* query;
    // A pointer to member, so the table names a fixture field and the loop resolves it against the
    // running test.
    GameObject* ObjectTreeTest::*expected;  // null member: not found
  };
  const Case cases[] = {
      {"WindowController", &ObjectTreeTest::controller},
      {"UI Root/GameRoot/WindowController", &ObjectTreeTest::controller},
      {"/UI Root/GameRoot/WindowController", &ObjectTreeTest::controller},
      {"UI Root/GameRoot", &ObjectTreeTest::gameRoot},
      {"UI Root", &ObjectTreeTest::uiRoot},
      {"Other", &ObjectTreeTest::other},
      {"GameRoot/WindowController", nullptr},  // paths start at a root
      {"UI Root/GameRoot/Missing", nullptr},
      {"Hidden", nullptr},
      {"UI Root/GameRoot/Hidden/Inner", nullptr},
      {"", nullptr},
      {"/", nullptr},
  };
  for (const Case& c : cases) {
    GameObject* expected = c.expected ? this->*c.expected : nullptr;
    EXPECT_EQ(runtime.Find(c.query), expected) << c.query;
  }
}

TEST_F(ObjectTreeTest, ChildLookupByRelativePathFindsInactiveObjects) {
  EXPECT_EQ(uiRoot->FindChild("GameRoot/Hidden/Inner"), inner);
  EXPECT_EQ(gameRoot->FindChild("WindowController"), controller);
  EXPECT_EQ(gameRoot->FindChild("Inner"), nullptr) << "children only, not deeper descendants";
  EXPECT_EQ(inner->Path(), "UI Root/GameRoot/Hidden/Inner");
  EXPECT_EQ(inner->Root(), uiRoot);
}

TEST_F(ObjectTreeTest, PersistentObjectsSurviveClearScene) {
  GameObject* loom = runtime.CreateObject("Loom");
  loom->AddComponent<Recorder>();
  runtime.DontDestroyOnLoad(loom);
  controller->AddComponent<Recorder>();
  // The refusal must leave the object unprotected: it is destroyed with the scene below.
  runtime.DontDestroyOnLoad(controller);  // not a root: refused
  EXPECT_EQ(log.Count(LogLevel::Warning, "root objects only"), 1u);
  // The handle turns false once its object is gone, which the raw pointer could not show.
  Handle<GameObject> cleared(controller);
  // Drops the notes from adding the recorders, so the next check sees only the clearing.
  Take();

  runtime.ClearScene();
  EXPECT_EQ(Take(), "WindowController.OnDisable WindowController.OnDestroy");
  EXPECT_FALSE(cleared);
  EXPECT_EQ(runtime.Find("UI Root"), nullptr) << "out of the tree at once";
  ASSERT_EQ(runtime.Roots().size(), 1u);
  EXPECT_EQ(runtime.Roots()[0], loom);
  // Loom has not been through a frame yet, so its Start comes now, after the scene was cleared.
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Loom.Start Loom.Update Loom.LateUpdate");
  EXPECT_EQ(runtime.Find("Loom"), loom);
}

TEST_F(ObjectTreeTest, SetParentMovesObjectsAndRefusesCycles) {
  controller->AddComponent<Recorder>();
  Take();
  controller->SetParent(hidden);
  EXPECT_EQ(controller->Parent(), hidden);
  EXPECT_EQ(Take(), "WindowController.OnDisable") << "now under an inactive object";
  // A null parent makes the object a root, placed last among the roots, and active again because
  // nothing above it is inactive.
  controller->SetParent(nullptr);
  EXPECT_EQ(Take(), "WindowController.OnEnable");
  ASSERT_FALSE(runtime.Roots().empty());
  EXPECT_EQ(runtime.Roots().back(), controller);

  // Inner lies below UI Root, so this move would close a loop. It is refused with an error and the
  // tree stays as it was.
  uiRoot->SetParent(inner);
  EXPECT_EQ(uiRoot->Parent(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "own descendant"), 1u);
  EXPECT_EQ(gameRoot->Children(), (std::vector<GameObject*>{hidden}));
}

TEST_F(ObjectTreeTest, WorldTransformsCombineTheParents) {
  GameObject* parent = runtime.CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  parent->SetLocalScale({2, 2, 2});
  GameObject* child = runtime.CreateObject("child", parent);
  child->SetLocalPosition({1, 0, 0});
  // The child's (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about Z to (0, 2, 0), then
  // shifted by the parent's (10, 0, 0).
  ExpectNear(child->WorldPosition(), {10, 2, 0}, 1e-4);
  ExpectNear(child->WorldScale(), {2, 2, 2}, 1e-4);

  child->SetParent(nullptr, true);  // keeps the world transform
  ExpectNear(child->LocalPosition(), {10, 2, 0}, 1e-4);
  ExpectNear(child->LocalEulerAngles(), {0, 0, 90}, 1e-4);
  child->SetParent(parent, false);  // keeps the local transform
  ExpectNear(child->LocalPosition(), {10, 2, 0}, 1e-4);
  // The local (10, 2, 0) now goes through the parent again: scaled to (20, 4, 0), turned to (-4,
  // 20, 0), shifted to (6, 20, 0).
  ExpectNear(child->WorldPosition(), {6, 20, 0}, 1e-4);

  // The way back: minus the parent position is (0, 4, 0), turned back is (4, 0, 0), and halved is
  // (2, 0, 0).
  child->SetWorldPosition({10, 4, 0});
  ExpectNear(child->LocalPosition(), {2, 0, 0}, 1e-4);
}

TEST_F(ObjectTreeTest, EulerAnglesRoundTrip) {
  // Angles come back as 0 to 360 values here: 270 and 350 must not return as -90 and -10.
  const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 270}, {10, 20, 30}, {350, 100, 5}};
  for (Vector3 angles : cases) {
    SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
    ExpectNear(Quaternion::Euler(angles).EulerAngles(), angles, 1e-4);
  }
  // Z, then X, then Y.
  ExpectNear(Quaternion::Euler({90, 90, 0}) * Vector3{0, 0, 1}, {0, -1, 0}, 1e-4);
  // Z turns the X axis onto Y, which the Y rotation then leaves alone. Turning about Y first would
  // give (0, 0, -1).
  ExpectNear(Quaternion::Euler({0, 90, 90}) * Vector3{1, 0, 0}, {0, 1, 0}, 1e-4);
}

TEST_F(ObjectTreeTest, ComponentsAreFoundUpAndDownTheTree) {
  auto* top = uiRoot->AddComponent<Recorder>();
  auto* visible = controller->AddComponent<Recorder>();
  auto* invisible = inner->AddComponent<Recorder>();
  // The search starts at the object itself and works from an inactive one.
  EXPECT_EQ(inner->GetComponentInParent<Recorder>(), invisible);
  EXPECT_EQ(gameRoot->GetComponentInParent<Recorder>(), top);
  // The result includes the object itself, parents first, and leaves out inactive objects unless
  // true is passed.
  EXPECT_EQ(uiRoot->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{top, visible}));
  EXPECT_EQ(uiRoot->GetComponentsInChildren<Recorder>(true), (std::vector<Recorder*>{top, visible, invisible}));
}

TEST_F(ObjectTreeTest, ObjectsKeepLayerAndTag) {
  EXPECT_EQ(other->Tag(), "Untagged");
  other->SetLayer(5);
  other->SetTag("Player");
  EXPECT_EQ(other->Layer(), 5);
  EXPECT_EQ(other->Tag(), "Player");
}

}  // namespace
}  // namespace qemo::engine::test
