/*
 * Builds object trees from JSON with SceneData, then loads whole scenes by name with SceneLoader
 * from files that the fixture writes to a temporary folder. The component classes here are
 * registered before the tests run, so that trees can name them, and Probe notes its life cycle
 * calls. Tests compare these notes, fetched with Take, to check the order of waking and
 * destroying, and count logged errors to check that bad input is reported. Asynchronous loads move
 * on only when a test steps the runtime by a frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/class_registry.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {
namespace {

// Notes its life cycle with the values its fields had at that moment.
class Probe : public Component {
 public:
  // The texts given here are the keys that a tree's "fields" object must use; a key that isn't
  // bound is logged as an error.
  static void Bind(ClassBinder<Probe>& c) {
    c.Field("speed", &Probe::speed).Field("label", &Probe::label).Field("target", &Probe::target);
    c.Field("buddy", &Probe::buddy);
  }
  int speed = 0;
  std::string label;
  GameObject* target = nullptr;
  Handle<Probe> buddy;

 protected:
  void Awake() override {
    // The note reads Name.Awake(speed,label,target,buddy), with "-" for a null reference.
    // "Root.Awake(1,,B,B)" means speed 1, no label, and both references set to B or a component on
    // it.
    Note(gameObject()->Name() + ".Awake(" + std::to_string(speed) + "," + label + "," +
         (target ? target->Name() : "-") + "," + (buddy ? buddy->gameObject()->Name() : "-") + ")");
  }
  void OnEnable() override { Note(gameObject()->Name() + ".OnEnable"); }
  void OnDestroy() override { Note(gameObject()->Name() + ".OnDestroy"); }
};

// A second component class without fields, used to check that lookups tell classes apart.
class Other : public Component {};

// Notes whether the root "First" is found when it wakes.
class Finder : public Component {
 protected:
  void Awake() override { Note(gameObject()->runtime().Find("First") ? "found" : "missing"); }
};

// Registered like the others but not derived from Component, so a tree that names it as a
// component must be refused although the class is known.
class NotAComponent : public Object {};

// Only the initialiser matters: it hands over the registration to run before the tests. Without it
// the trees below would name unknown classes.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(Probe, Component, "Test.Scene.Probe");
  ENGINE_CLASS(Other, Component, "Test.Scene.Other");
  ENGINE_CLASS(Finder, Component, "Test.Scene.Finder");
  ENGINE_CLASS(NotAComponent, Object, "Test.Scene.NotAComponent");
});

JsonValue Parse(const std::string& text) { return ParseJson(text); }

class SceneDataTest : public EngineTest {};

TEST_F(SceneDataTest, BuildsThreeLevelsWithComponentsFieldsAndTransforms) {
  GameObject* root = SceneData::Instantiate(Parse(R"({
    "name": "Window", "layer": 5, "tag": "UI", "position": [1, 2, 3], "scale": [2, 2, 2],
    "components": [{"class": "Test.Scene.Probe", "fields": {"speed": 7, "label": "w"}}],
    "children": [{"name": "Panel", "rotation": [0, 90, 0],
      "children": [{"name": "Button", "components": [
        {"class": "Test.Scene.Other"},
        {"class": "Test.Scene.Probe", "enabled": false, "fields": {"speed": 3}}]}]}]})"),
                                            nullptr);
  // Later lines use root directly, so the test has to stop here if nothing was built.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(root->Layer(), 5);
  EXPECT_EQ(root->Tag(), "UI");
  EXPECT_EQ(root->LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(root->LocalScale(), (Vector3{2, 2, 2}));
  GameObject* button = root->FindChild("Panel/Button");
  ASSERT_NE(button, nullptr);
  // Compared with a tolerance, because the angle may pick up rounding on its way through the
  // transform.
  EXPECT_NEAR(root->FindChild("Panel")->LocalEulerAngles().y, 90, 1e-3);
  ASSERT_EQ(button->Components().size(), 2u);
  Probe* probe = button->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->speed, 3);
  // "enabled": false switches off the component alone. Its fields are still set, and its object
  // stays active in the hierarchy, as the last check shows.
  EXPECT_FALSE(probe->Enabled());
  ASSERT_NE(root->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponent<Probe>()->label, "w");
  EXPECT_TRUE(button->ActiveInHierarchy());
}

TEST_F(SceneDataTest, AwakeSeesFieldsAndReferencesAndComesInTreeOrder) {
  GameObject* parent = runtime.CreateObject("Holder");
  // A "$ref" path starts at the root of the tree being built, not at the parent it is placed
  // under: "A/B" works although the full path is Holder/Root/A/B. Text after a colon picks a
  // component on that object by its class name.
  SceneData::Instantiate(Parse(R"({"name": "Root",
    "components": [{"class": "Test.Scene.Probe",
      "fields": {"speed": 1, "target": {"$ref": "A/B"}, "buddy": {"$ref": "A/B:Test.Scene.Probe"}}}],
    "children": [{"name": "A", "children": [{"name": "B",
      "components": [{"class": "Test.Scene.Probe", "fields": {"label": "b", "target": {"$ref": ""}}}]}]}]})"),
                         parent);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Root wakes before B, yet already sees B as target and buddy. So the whole tree is built and
  // its references are set before the first Awake. Each object gets OnEnable straight after its
  // own Awake, before its descendants wake.
  EXPECT_EQ(Take(), "Root.Awake(1,,B,B) Root.OnEnable B.Awake(0,b,Root,-) B.OnEnable");
  GameObject* b = parent->FindChild("Root/A/B");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(b->GetComponent<Probe>()->target, parent->FindChild("Root"));
}

TEST_F(SceneDataTest, InactiveNodesStayAsleep) {
  // Under is active itself but sits below the inactive Off, so it must sleep as well. Activating
  // Off later wakes Off first and then Under.
  GameObject* root = SceneData::Instantiate(Parse(R"({"name": "Root", "components": [{"class": "Test.Scene.Probe"}],
    "children": [{"name": "Off", "active": false, "components": [{"class": "Test.Scene.Probe"}],
                  "children": [{"name": "Under", "components": [{"class": "Test.Scene.Probe"}]}]}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Take(), "Root.Awake(0,,-,-) Root.OnEnable");
  GameObject* off = root->FindChild("Off");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->ActiveSelf());
  ASSERT_NE(off->FindChild("Under"), nullptr);
  EXPECT_TRUE(off->FindChild("Under")->ActiveSelf());
  off->SetActive(true);
  EXPECT_EQ(Take(), "Off.Awake(0,,-,-) Off.OnEnable Under.Awake(0,,-,-) Under.OnEnable");

  // The same rule for the root: an inactive one is still built and returned, but no life cycle
  // call reaches it.
  GameObject* asleep = SceneData::Instantiate(Parse(R"({"name": "Asleep", "active": false,
    "components": [{"class": "Test.Scene.Probe"}]})"),
                                              nullptr);
  ASSERT_NE(asleep, nullptr);
  EXPECT_FALSE(asleep->ActiveSelf());
  EXPECT_EQ(Take(), "");
}

TEST_F(SceneDataTest, UnknownClassIsLoggedAndTheNodeStillBuilt) {
  GameObject* root = SceneData::Instantiate(
      Parse(R"({"name": "Root", "components": [{"class": "Qemo.Missing"}, {"class": "Test.Scene.Probe"}]})"), nullptr);
  ASSERT_NE(root, nullptr);
  // The unknown class is skipped with a single error, and the component listed after it is still
  // added.
  EXPECT_EQ(log.Count(LogLevel::Error, "Qemo.Missing"), 1u);
  ASSERT_EQ(root->Components().size(), 1u);
  EXPECT_NE(root->GetComponent<Probe>(), nullptr);
}

// Each tree is bad in one way: the error is logged, nothing crashes, and what was built
// is a consistent, awake tree (or nothing).
TEST_F(SceneDataTest, BadTreesAreLoggedNeverFatal) {
  // logged is a part of the expected error text. built tells whether a root must come back, which
  // is false just for the two trees whose top value is not an object.
  struct Case {
    const char* tree;
    const char* logged;
    bool built;
    const char* child = "";  // built despite the error
  };
  // Apart from the two non-object trees, a bad value costs only itself: the rest of the node is
  // still built. In the last case the null child is dropped, and its sibling Ok must exist.
  const Case cases[] = {
      {R"([1, 2])", "must be an object", false},
      {R"("text")", "must be an object", false},
      {R"({"name": 5})", "name", true},
      {R"({"active": "yes"})", "\"active\"", true},
      {R"({"layer": 1.5})", "\"layer\"", true},
      {R"({"layer": 99999999999})", "\"layer\"", true},
      {R"({"tag": []})", "\"tag\"", true},
      {R"({"position": [1, 2]})", "\"position\"", true},
      {R"({"scale": [1, "a", 3]})", "\"scale\"", true},
      {R"({"components": {}})", "\"components\"", true},
      {R"({"components": [3]})", "needs {\"class\"", true},
      {R"({"components": [{"class": 3}]})", "needs {\"class\"", true},
      {R"({"components": [{"class": "Test.Scene.NotAComponent"}]})", "not a component", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": []}]})", "\"fields\"", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"nope": 1}}]})", "no field \"nope\"", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"speed": "fast"}}]})", "\"speed\"", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"target": 3}}]})", "\"target\"", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"speed": {"$ref": ""}}}]})", "does not hold", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"target": {"$ref": 1}}}]})", "must be text", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"target": {"$ref": "No/Such"}}}]})",
       "no such object", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"buddy": {"$ref": ":Test.Scene.Other"}}}]})",
       "has no component", true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"buddy": {"$ref": ":"}}}]})", "has no component",
       true},
      {R"({"components": [{"class": "Test.Scene.Probe", "fields": {"buddy": {"$ref": ""}}}]})",
       "not of the field's class", true},
      {R"({"children": {}})", "\"children\"", true},
      {R"({"children": [null, {"name": "Ok"}]})", "must be an object", true, "Ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    // Errors of the previous case would otherwise count for this one.
    log.Clear();
    GameObject* root = SceneData::Instantiate(Parse(c.tree), nullptr);
    EXPECT_EQ(root != nullptr, c.built);
    // At least one, since a case may log more than a single matching line.
    EXPECT_GE(log.Count(LogLevel::Error, c.logged), 1u);
    if (root) {
      // The tree has no parent, so its root must be active in the hierarchy unless it is switched
      // off itself.
      EXPECT_TRUE(root->ActiveInHierarchy() || !root->ActiveSelf());
      for (Probe* p : root->GetComponentsInChildren<Probe>()) EXPECT_TRUE(p->IsActiveAndEnabled());
      if (*c.child) {
        EXPECT_NE(root->FindChild(c.child), nullptr);
      }
      runtime.Destroy(root);
    }
    // Runs a frame after each case, also when nothing was built, so trouble left behind by a bad
    // tree shows up under that case's trace.
    runtime.Step(0.1);
  }
}

// Builds from the deepest node outwards and wraps the result once per level, without recursion, so
// that very deep chains can be made. Chain(3) starts with L3, puts it into L2 and that into L1. A
// depth of 1 gives a single node.
JsonValue Chain(int depth) {
  JsonValue node = MakeObject({{"name", "L" + std::to_string(depth)}});
  for (int level = depth - 1; level >= 1; --level) {
    node = MakeObject({{"name", "L" + std::to_string(level)}, {"children", MakeArray({node})}});
  }
  return node;
}

// Counts the levels along the first child, the given object included, which is the full depth for
// the single-file trees of Chain.
int Depth(const GameObject* o) {
  int depth = 1;
  while (o->ChildCount() > 0) {
    o = o->Child(0);
    ++depth;
  }
  return depth;
}

TEST_F(SceneDataTest, DepthIsLimited) {
  GameObject* full = SceneData::Instantiate(Chain(SceneData::kMaxDepth), nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Depth(full), SceneData::kMaxDepth);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Far beyond the limit: the tree must be cut at kMaxDepth and the cut logged once, not once for
  // each dropped level. A chain of exactly kMaxDepth passes without an error.
  GameObject* cut = SceneData::Instantiate(Chain(100000), nullptr);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(Depth(cut), SceneData::kMaxDepth);
  EXPECT_EQ(log.Count(LogLevel::Error, "levels deep"), 1u);
}

// Roots wake in order, each once its own fields and references are set.
TEST_F(SceneDataTest, SceneRootsWakeInOrder) {
  std::vector<GameObject*> roots = SceneData::InstantiateScene(Parse(R"({"roots": [
    {"name": "First", "components": [{"class": "Test.Scene.Probe", "fields": {"target": {"$ref": "X"}}}],
     "children": [{"name": "X"}]},
    {"name": "Second", "components": [{"class": "Test.Scene.Finder"}]}]})"));
  ASSERT_EQ(roots.size(), 2u);
  // "found" comes from Finder on the second root: by the time it wakes, First is in the runtime
  // and has already woken.
  EXPECT_EQ(Take(), "First.Awake(0,,X,-) First.OnEnable found");
  log.Clear();
  EXPECT_TRUE(SceneData::InstantiateScene(Parse(R"({"roots": 1})")).empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "roots"), 1u);
}

// A folder of built-in resources for the fixture's lifetime.
class SceneLoaderTest : public EngineTest {
 protected:
  SceneLoaderTest() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("qemo_scene_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "scenes");
    std::filesystem::create_directories(folder_ / "windows");
    Write("scenes/One.json",
          R"({"roots": [{"name": "A", "components": [{"class": "Test.Scene.Probe"}]}, {"name": "B"}]})");
    Write("scenes/Two.json", R"({"roots": [{"name": "C", "components": [{"class": "Test.Scene.Probe"}]}]})");
    // Cut off in the middle, so the file exists but does not parse.
    Write("scenes/Broken.json", R"({"roots": [)");
    Write("windows/Box.json", R"({"name": "Box"})");
    BuiltinResources::SetFolder(folder_);
  }
  ~SceneLoaderTest() override {
    // The built-in resources are global state, so they must stop using the folder before it is
    // deleted and the next test starts.
    BuiltinResources::Reset();
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk when Write
  // returns. The subfolder must exist already.
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }

  std::filesystem::path folder_;
};

// The "name" of a built-in window template; a template without one fails the test.
std::string WindowName(std::string_view window) {
  const std::optional<JsonValue> tree = BuiltinResources::FindWindow(window);
  // object and name point into tree, which therefore has to stay alive until the text is copied
  // out. Each step passes a null on, so one check covers a missing window, a non-object and a
  // missing name.
  const JsonObject* object = tree ? tree->ObjectRaw() : nullptr;
  const JsonValue* name = object ? object->Find("name") : nullptr;
  if (!name || !name->String()) {
    ADD_FAILURE() << "no named window template " << window;
    return "";
  }
  return *name->String();
}

TEST_F(SceneLoaderTest, BuiltinLookup) {
  ASSERT_TRUE(BuiltinResources::FindWindow("Box"));
  EXPECT_EQ(WindowName("Box"), "Box");
  EXPECT_FALSE(BuiltinResources::FindWindow("One"));  // a scene, not a window
  EXPECT_TRUE(BuiltinResources::FindScene("One"));
  // Scene names are plain names, not paths. "../scenes/One" would lead to a real file if it were
  // simply joined to the folder, and still must not be found.
  for (const char* name : {"", ".", "..", "../scenes/One", "scenes/One", "..\\One", "Missing"}) {
    EXPECT_FALSE(BuiltinResources::FindScene(name)) << name;
  }
  EXPECT_FALSE(BuiltinResources::FindScene("Broken"));
  EXPECT_EQ(log.Count(LogLevel::Error, "not valid JSON"), 1u);

  // An added resource hides the file of the same name, and removing it brings the file's version
  // back.
  BuiltinResources::Add(ResourceKind::Window, "Box", MakeObject({{"name", "Added"}}));
  EXPECT_EQ(WindowName("Box"), "Added");
  BuiltinResources::Remove(ResourceKind::Window, "Box");
  EXPECT_EQ(WindowName("Box"), "Box");

  BuiltinResources::Reset();
  EXPECT_TRUE(BuiltinResources::FindScene("Empty"));  // the source tree's res/
}

TEST_F(SceneLoaderTest, AsyncLookupIsDoneInTheNextFrame) {
  std::shared_ptr<ResourceRequest> found = BuiltinResources::LoadAsync(ResourceKind::Window, "Box");
  std::shared_ptr<ResourceRequest> missing = BuiltinResources::LoadAsync(ResourceKind::Window, "Missing");
  EXPECT_FALSE(found->Done());
  EXPECT_EQ(found->Progress(), 0.0f);
  runtime.Step(0.1);
  // A missing window also ends as done with progress 1, so Done alone doesn't mean success; the
  // caller has to check Tree.
  for (const auto& request : {found, missing}) {
    EXPECT_TRUE(request->Done());
    EXPECT_EQ(request->Progress(), 1.0f);
  }
  EXPECT_TRUE(found->Tree());
  EXPECT_FALSE(missing->Tree());
}

TEST_F(SceneLoaderTest, SingleModeReplacesTheSceneButKeepsPersistentObjects) {
  GameObject* keeper = runtime.CreateObject("Keeper");
  runtime.DontDestroyOnLoad(keeper);
  runtime.CreateObject("Old");
  ASSERT_TRUE(SceneLoader::LoadScene("One"));
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "One");
  EXPECT_EQ(runtime.Find("Old"), nullptr);
  EXPECT_NE(runtime.Find("A"), nullptr);
  EXPECT_NE(runtime.Find("B"), nullptr);
  // Drops the notes of the first load, so the next comparison holds those of the second load
  // alone.
  Take();
  ASSERT_TRUE(SceneLoader::LoadScene("Two"));
  // The old scene is destroyed before the new one wakes.
  EXPECT_EQ(Take(), "A.OnDestroy C.Awake(0,,-,-) C.OnEnable");
  std::vector<std::string> names;
  for (GameObject* root : runtime.Roots()) names.push_back(root->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Keeper", "C"}));

  // A failed load must leave the current scene, its name and its objects as they were.
  EXPECT_FALSE(SceneLoader::LoadScene("Missing"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing"), 1u);
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "Two");
  EXPECT_NE(runtime.Find("C"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncProgressHeldAtNineTenthsUntilActivationIsAllowed) {
  runtime.CreateObject("Old");
  std::shared_ptr<SceneLoadOperation> load = SceneLoader::LoadSceneAsync("Two");
  // Set before the first frame, so the load can't activate in between.
  load->SetAllowSceneActivation(false);
  std::vector<float> progress{load->Progress()};
  for (int frame = 0; frame < 6; ++frame) {
    runtime.Step(0.1);
    progress.push_back(load->Progress());
    EXPECT_FALSE(load->Done());
    // The old scene stays in place while the load is held back, and the empty Take() below shows
    // that nothing of the new one has woken.
    EXPECT_NE(runtime.Find("Old"), nullptr);
  }
  // The first value is read before any step, then come six frames: 0.3, 0.6, 0.9, and 0.9 for as
  // long as activation is held. The floats are compared exactly.
  EXPECT_EQ(progress, (std::vector<float>{0, 0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_EQ(Take(), "");
  load->SetAllowSceneActivation(true);
  runtime.Step(0.1);
  EXPECT_TRUE(load->Done());
  EXPECT_EQ(load->Progress(), 1.0f);
  EXPECT_TRUE(load->Error().empty());
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "Two");
  EXPECT_EQ(runtime.Find("Old"), nullptr);
  EXPECT_EQ(Take(), "C.Awake(0,,-,-) C.OnEnable");
  runtime.Step(0.1);  // the finished load does no more
  EXPECT_NE(runtime.Find("C"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncLoadAllowedFromTheStartShowsNineTenthsForOneFrame) {
  std::shared_ptr<SceneLoadOperation> load = SceneLoader::LoadSceneAsync("One");
  std::vector<float> progress;
  // The cap of 10 frames ends the loop if the load never finishes, and the comparison below then
  // fails. Normally the fourth frame activates the scene.
  while (!load->Done() && progress.size() < 10) {
    runtime.Step(0.1);
    progress.push_back(load->Progress());
  }
  EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 1.0f}));
}

TEST_F(SceneLoaderTest, AsyncUnknownSceneIsAnErrorAndChangesNothing) {
  runtime.CreateObject("Old");
  std::shared_ptr<SceneLoadOperation> load = SceneLoader::LoadSceneAsync("Missing");
  // An unknown name fails at once, without a frame, and the operation counts as done. Callers must
  // read Error to tell this from a finished load.
  EXPECT_TRUE(load->Done());
  EXPECT_NE(load->Error().find("Missing"), std::string::npos);
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing"), 1u);
  runtime.Step(0.1);
  EXPECT_NE(runtime.Find("Old"), nullptr);
  EXPECT_EQ(SceneLoader::ActiveSceneName(), "");
}

}  // namespace
}  // namespace qemo::engine::test
