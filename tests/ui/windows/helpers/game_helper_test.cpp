/*
 * Checks the static GameHelper functions one group at a time: alpha and clip tweens, JSON lists,
 * creation of child objects, transform setters, colour codes, distance texts, store registration
 * and pictures loaded from URLs. Tween tests start an animation, step the runtime by known times
 * and compare values worked out by hand. Distance tests need no engine and run the real formula
 * first, then a patched one for the exact boundary. Picture tests run against a local HTTP server
 * and mix runtime steps with real time, because downloads finish on another thread.
 */
#include "ui/windows/helpers/game_helper.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/patch_slot.h"
#include "engine/resources/image_codec.h"
#include "engine/resources/scene_data.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/engine_test_util.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

class GameHelperTest : public engine::test::EngineTest {};

// After 0.5 s the panel is halfway from 0 to 1, the sprite halfway from 0.5 to 0, giving 0.25, and
// the texture a quarter of the way from 1 to 0 over 2 s, giving 0.75. Each fade starts from the
// widget's current alpha, not from a fixed one.
TEST_F(GameHelperTest, DOAlphaFadesEachWidgetKindFromItsCurrentAlpha) {
  engine::GameObject* object = runtime.CreateObject("Widgets");
  auto* panel = object->AddComponent<engine::Panel>();
  auto* sprite = object->AddComponent<engine::Sprite>();
  auto* texture = object->AddComponent<engine::TextureWidget>();
  auto* label = object->AddComponent<engine::Label>();
  panel->SetAlpha(0);
  sprite->SetAlpha(0.5f);
  GameHelper::DOAlpha(panel, 1, 1)->SetEase(engine::Ease::Linear);
  GameHelper::DOAlpha(sprite, 0, 1)->SetEase(engine::Ease::Linear);
  GameHelper::DOAlpha(texture, 0, 2)->SetEase(engine::Ease::Linear);
  // No ease is set because this fade ends with the step, and the end value does not depend on the
  // curve.
  GameHelper::DOAlpha(label, 0, 0.5f);
  runtime.Step(0.5);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
  EXPECT_FLOAT_EQ(sprite->Alpha(), 0.25f);
  EXPECT_FLOAT_EQ(texture->Alpha(), 0.75f);
  EXPECT_EQ(label->Alpha(), 0.0f);
  EXPECT_EQ(label->GetColor().r, 1.0f);  // only the alpha moves
  // A null widget is refused at the call rather than later, when the tween would run. The cast
  // gives the null a widget type to choose the overload by.
  EXPECT_THROW(GameHelper::DOAlpha(static_cast<engine::Label*>(nullptr), 0, 1), std::invalid_argument);
}

// The vector is an amount to move by, not a target: {0,100} plus {0,-50} ends at {0,50}, and
// adding {10,-50} to that ends at {10,0}.
TEST_F(GameHelperTest, ASecondClipOffsetMoveGoesOnFromWhereTheFirstEnded) {
  auto* panel = runtime.CreateObject("Scroll")->AddComponent<engine::Panel>();
  panel->SetClipOffset({0, 100});
  engine::TweenPtr first = GameHelper::DoMoveClipOffset(panel, {0, -50}, 0.3f);
  EXPECT_TRUE(first->IsRelative());
  for (int i = 0; i < 3; ++i) runtime.Step(0.1);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{0, 50}));
  GameHelper::DoMoveClipOffset(panel, {10, -50}, 0.3f);
  // The fourth step runs past the 0.3 s, so the end value must hold and not overshoot.
  for (int i = 0; i < 4; ++i) runtime.Step(0.1);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{10, 0}));
}

// A null array gives an empty list, and a null element stays as a null pointer so that positions
// still match the array. One element of a wrong type throws, even after good ones, so no partial
// list is returned.
TEST_F(GameHelperTest, ToListTakesEveryElementInOrderOrFailsWhole) {
  EXPECT_TRUE(GameHelper::ToList(nullptr).empty());
  const JsonArrayPtr mixed = ParseJson(R"([{"a": 1}, null, {}])").Array();
  const std::vector<JsonObjectPtr> list = GameHelper::ToList(mixed);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (*mixed)[0].Object());  // the live node, not a copy
  EXPECT_EQ(list[1], nullptr);
  EXPECT_NE(list[2], nullptr);

  for (const char* bad : {"[1]", R"([{}, "text"])", "[[]]"}) {
    EXPECT_THROW(GameHelper::ToList(ParseJson(bad).Array()), JsonInvalidTypeError) << bad;
  }
  EXPECT_EQ(GameHelper::ToList<std::string>(ParseJson(R"(["a", "b"])").Array()),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(GameHelper::ToList<int>(ParseJson("[1, 2, 3]").Array()), (std::vector<int>{1, 2, 3}));
  // Elements are not converted: the text "2" is an error for an int list, although it could be
  // read as a number.
  EXPECT_THROW(GameHelper::ToList<int>(ParseJson(R"([1, "2"])").Array()), JsonInvalidTypeError);
}

// The template has a layer, position, rotation and scale that all differ from the defaults, so the
// checks show that the copy takes the parent's layer 5 and a neutral local transform instead of
// keeping the template's.
TEST_F(GameHelperTest, CreateChildCopiesAnInactiveTemplateAsAnActiveChild) {
  engine::GameObject* templateObject = engine::SceneData::Instantiate(ParseJson(R"({"name": "Row", "active": false,
      "layer": 3, "position": [5, 5, 0], "rotation": [0, 0, 90], "scale": [2, 2, 2],
      "components": [{"class": "Engine.Label", "fields": {"text": "row"}}]})"),
                                                                      nullptr);
  ASSERT_NE(templateObject, nullptr);
  engine::GameObject* parent = runtime.CreateObject("List");
  parent->SetLayer(5);
  auto* prefab = templateObject->GetComponent<engine::Label>();
  engine::Label* copy = GameHelper::CreateChild(parent, prefab);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, prefab);
  EXPECT_EQ(copy->Text(), "row");
  engine::GameObject* object = copy->gameObject();
  EXPECT_EQ(object->Parent(), parent);
  EXPECT_TRUE(object->ActiveInHierarchy());
  EXPECT_TRUE(copy->IsActiveAndEnabled());
  EXPECT_EQ(object->Layer(), 5);
  EXPECT_EQ(object->LocalPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(object->LocalRotation(), engine::Quaternion{});
  EXPECT_EQ(object->LocalScale(), (Vector3{1, 1, 1}));
  // Activating the copy must not switch on the template itself.
  EXPECT_FALSE(templateObject->ActiveSelf());

  // Through a behaviour of the parent, and a template without the asked component.
  auto* behaviour = parent->AddComponent<engine::Panel>();
  EXPECT_EQ(GameHelper::CreateChild<engine::Sprite>(behaviour, reinterpret_cast<engine::Sprite*>(0)), nullptr);
  EXPECT_NE(GameHelper::CreateChild(behaviour, prefab), nullptr);
  // The two children are the first copy and the one made through the behaviour; the call that
  // returned null left no empty object behind.
  EXPECT_EQ(parent->ChildCount(), 2u);
}

// With no template, the second argument decides whether the new object is active. The parent is
// moved and scaled to show that the child gets a neutral local transform: keeping its world pose
// instead would give a local x of (0 - 10) / 2 = -5 and a scale of 0.5.
TEST_F(GameHelperTest, CreateChildFromNothingAddsTheComponentUnderTheParent) {
  engine::GameObject* parent = runtime.CreateObject("Parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  auto* hidden = GameHelper::CreateChild<engine::Label>(parent, false);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->gameObject()->ActiveSelf());
  EXPECT_EQ(hidden->gameObject()->Parent(), parent);
  EXPECT_EQ(hidden->gameObject()->LocalPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(hidden->gameObject()->LocalScale(), (Vector3{1, 1, 1}));
  auto* shown = GameHelper::CreateChild<engine::Panel>(parent->AddComponent<engine::Panel>(), true);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsActiveAndEnabled());
}

// Each setter replaces one coordinate and keeps the others: x=7 and y=8 turn {1,2,3} into {7,8,3}.
// Calls with null or with a destroyed object do nothing.
TEST_F(GameHelperTest, CoordinateSettersKeepTheOthersAndSkipMissingTransforms) {
  engine::GameObject* object = runtime.CreateObject("Thing");
  object->SetLocalPosition({1, 2, 3});
  GameHelper::SetLocalpositionX(object, 7);
  GameHelper::SetLocalpositionY(object, 8);
  EXPECT_EQ(object->LocalPosition(), (Vector3{7, 8, 3}));
  GameHelper::SetLocalpositionZ(object, 9);
  EXPECT_EQ(object->LocalPosition(), (Vector3{7, 8, 9}));
  GameHelper::SetLocalRotation(object, {0, 0, 90});
  EXPECT_NEAR(object->LocalEulerAngles().z, 90, 1e-4);

  GameHelper::SetLocalpositionX(nullptr, 1);
  GameHelper::SetLocalRotation(nullptr, {1, 2, 3});
  runtime.Destroy(object);
  GameHelper::SetLocalpositionX(object, 1);
  GameHelper::SetLocalRotation(object, {0, 0, 0});
  // Still the values from before Destroy, so the two calls after it wrote nothing.
  EXPECT_EQ(object->LocalPosition().x, 7);
  EXPECT_NEAR(object->LocalEulerAngles().z, 90, 1e-4);
}

// Channels go out in the order r, g, b, a, each times 255 with the fraction cut off: 0.5 gives
// 127.5, so 7F, and 0.0039 gives 0.99, so 00. Two digits are the minimum, not a limit: 2 gives 510
// and is written as 1FE.
TEST(GameHelperCodes, ToBBCodeWritesFourTruncatedHexPairs) {
  struct Row {
    engine::Color color;
    const char* code;
  };
  const Row rows[] = {
      {{0, 0, 0, 0}, "[00000000]"},     {{1, 1, 1, 1}, "[FFFFFFFF]"},       {{1, 0.5f, 0, 1}, "[FF7F00FF]"},
      {{0.999f, 0, 0, 1}, "[FE0000FF]"}, {{0.0039f, 0, 0, 1}, "[000000FF]"}, {{2, 0, 0, 1}, "[1FE0000FF]"},
  };
  for (const Row& row : rows) EXPECT_EQ(GameHelper::ToBBCode(row.color), row.code);
}

// Exactly 1000 m is no result of the great-circle formula in doubles (its neighbours
// are 999.99999999999989 and 1000.0000000000001), so that edge is checked with the
// distance patched.
constexpr const char* kLat1000_5 = "0.0089977127369164807";   // 1000.5 m north of (0, 0)
constexpr const char* kLat999_9 = "0.0089923168072391698";    // 999.9 m
constexpr const char* kLat0_4 = "0.0000035972850346";         // about 0.4 m

JsonObjectPtr Player(const std::string& json) { return ParseJsonObject(json); }

// The uids are checked first, and one that is 0, absent or a text gives an empty string. Next come
// the locations, where one that is missing or not an object gives the unknown-distance text. Only
// then is the distance written, in whole metres or whole kilometres, with the fraction cut off:
// 0.05 degrees of latitude is about 5560 m and reads as 5 kilometres.
TEST(GameHelperDistance, DistanceTexts) {
  struct Row {
    std::string p1;
    std::string p2;
    const char* text;
  };
  // Longitude stays 0, so the distance from the origin depends on the latitude alone. The latitude
  // is passed as text to keep all its digits.
  auto at = [](const std::string& latitude) {
    return R"({"uid": 2, "location": {"latitude": )" + latitude + R"(, "longitude": 0}})";
  };
  const std::string origin = R"({"uid": 1, "location": {"latitude": 0, "longitude": 0}})";
  const Row rows[] = {
      {origin, at(kLat1000_5), "相距1公里"},
      {origin, at(kLat999_9), "相距999米"},
      {origin, at(kLat0_4), "相距0米"},
      {origin, origin, "相距0米"},
      {R"({"uid": 1, "location": {"latitude": 0, "longitude": 0}})", R"({"uid": 2, "location": {"latitude": 0.05, "longitude": 0}})", "相距5公里"},
      // A uid of 0 (or none) on either side, even with both locations.
      {R"({"uid": 0, "location": {}})", at(kLat999_9), ""},
      {origin, R"({"location": {"latitude": 1, "longitude": 1}})", ""},
      {R"({"uid": "7", "location": {}})", at(kLat999_9), ""},
      // A location missing on either side.
      {R"({"uid": 1})", at(kLat999_9), "距离未知"},
      {origin, R"({"uid": 2, "location": 5})", "距离未知"},
      // Missing coordinates count as 0.
      {R"({"uid": 1, "location": {}})", R"({"uid": 2, "location": {"latitude": )" + std::string(kLat1000_5) + "}}", "相距1公里"},
      {R"({"uid": 1, "location": {"longitude": 0}})", R"({"uid": 2, "location": {"latitude": )" + std::string(kLat999_9) + "}}", "相距999米"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(GameHelper::GetDistance(Player(row.p1), Player(row.p2)), row.text) << row.p1 << " " << row.p2;
  }
  // A null player is treated like one without a uid.
  EXPECT_EQ(GameHelper::GetDistance(nullptr, Player(origin)), "");
}

// Exactly 1000 is still written in metres, and anything above it in kilometres cut to a whole
// number, so 1999.9 reads as 1 and 2000.1 as 2.
TEST(GameHelperDistance, TheBoundaryIsInMetresUpToAndIncluding1000) {
  std::vector<double> arguments;
  double distance = 0;
  // The patch returns whatever distance the loop has set and keeps the arguments of the latest
  // call only, since it clears the list first.
  PatchSlots::Install("DataUtil.Distance", [&](const ScriptValue&, std::vector<ScriptValue>& args) {
    arguments.clear();
    for (const ScriptValue& a : args) arguments.push_back(FromScript<double>(a));
    return ToScript(distance);
  });
  const JsonObjectPtr p1 = Player(R"({"uid": 1, "location": {"latitude": 1.5, "longitude": 2.5}})");
  const JsonObjectPtr p2 = Player(R"({"uid": 2, "location": {"latitude": 3.5, "longitude": 4.5}})");
  const std::pair<double, const char*> rows[] = {
      {1000, "相距1000米"}, {1000.0000001, "相距1公里"}, {1999.9, "相距1公里"}, {2000.1, "相距2公里"}, {999.9999, "相距999米"}};
  for (const auto& [metres, text] : rows) {
    distance = metres;
    EXPECT_EQ(GameHelper::GetDistance(p1, p2), text) << metres;
  }
  // The coordinates go in as latitude then longitude of the first player, followed by the same
  // pair of the second.
  EXPECT_EQ(arguments, (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
  // The patch holds references to local variables and the slot is static, so it has to be removed
  // before the test returns.
  PatchSlots::Remove("DataUtil.Distance");
}

// The observer with priority 9 runs before the one with 1 although it was registered later.
// Sending "Ping" twice shows that neither is dropped after its first call.
TEST_F(GameHelperTest, RegisterAddsAnObserverWithThePriority) {
  Store* store = Store::Root();
  std::string order;
  // Only its address matters, as the identity of the registrant.
  int registrant = 0;
  ObserverPtr late = GameHelper::Register(store, &registrant, "Ping", [&](Store*, ObserverCallbackEventArgs&) { order += "late "; }, 1);
  ObserverPtr early = GameHelper::Register(store, &registrant, "Ping", [&](Store*, ObserverCallbackEventArgs&) { order += "early "; }, 9);
  EXPECT_EQ(late->Key, "Ping");
  EXPECT_EQ(late->Priority, 1);
  EXPECT_EQ(late->Registrant, &registrant);
  EXPECT_FALSE(late->IsCallbackOnce);
  EXPECT_FALSE(static_cast<bool>(late->RoutineCallback));
  store->Do("Ping");
  store->Do("Ping");
  EXPECT_EQ(order, "early late early late ");
}

// Pictures from URLs, through the cache and a local HTTP server.
class SetTextureTest : public engine::test::DataFolderTest {
 protected:
  SetTextureTest() : DataFolderTest("set_texture") {
    widget = runtime->CreateObject("Avatar")->AddComponent<engine::TextureWidget>();
  }
  // The runtime's transfers end before the server goes.
  ~SetTextureTest() override { runtime.reset(); }

  // The pixels are left as they are; tests tell pictures apart by their size.
  static std::string Jpeg(int width, int height) {
    engine::Texture texture(width, height, engine::TextureFormat::RGB24);
    const auto bytes = engine::EncodeJpeg(texture, 90);
    return {bytes.begin(), bytes.end()};
  }
  // Frames until the condition holds or 5 s of real time pass (downloads run on a thread).
  bool StepUntil(const std::function<bool()>& condition) { return test::StepUntil(*runtime, condition); }
  // Frames for a while longer, for answers that should change nothing.
  void StepFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Game time and real time advance separately: each pass steps 0.01 s and then sleeps 2 ms,
    // which lets the download thread work.
    while (std::chrono::steady_clock::now() < end) {
      runtime->Step(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  size_t RequestsFor(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server.Requests()) n += r.target == path;
    return n;
  }

  // As a member of the derived class it would be destroyed before the runtime in the base class,
  // hence the explicit reset in the destructor.
  engine::test::TestHttpServer server;
  engine::TextureWidget* widget = nullptr;
};

TEST_F(SetTextureTest, ClearsAtOnceThenShowsThePicture) {
  server.Answer("/a.jpg", {200, Jpeg(8, 6)});
  widget->SetMainTexture(std::make_shared<engine::Texture>(1, 1, engine::TextureFormat::RGB24));
  GameHelper::SetTexture(widget, server.Url("/a.jpg"));
  // Checked before any step, so the old picture must be cleared during the call and not when the
  // new one arrives.
  EXPECT_EQ(widget->MainTexture(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return widget->MainTexture() != nullptr; }));
  EXPECT_EQ(widget->MainTexture()->Width(), 8);
  EXPECT_EQ(widget->MainTexture()->Height(), 6);
}

// Covers two failures: a path the server has no answer for, and a successful answer whose body
// cannot be decoded.
TEST_F(SetTextureTest, AFailedDownloadLeavesTheWidgetEmpty) {
  server.Answer("/broken.jpg", {200, "not a picture"});
  GameHelper::SetTexture(widget, server.Url("/missing.jpg"));
  // The count only proves that the request arrived. The further frames after it give the failed
  // answer time to reach the widget.
  ASSERT_TRUE(StepUntil([&] { return RequestsFor("/missing.jpg") == 1; }));
  StepFor(150);
  EXPECT_EQ(widget->MainTexture(), nullptr);
  GameHelper::SetTexture(widget, server.Url("/broken.jpg"));
  ASSERT_TRUE(StepUntil([&] { return RequestsFor("/broken.jpg") == 1; }));
  StepFor(150);
  EXPECT_EQ(widget->MainTexture(), nullptr);
}

TEST_F(SetTextureTest, OnlyTheLatestUrlSetsTheWidget) {
  // The first answer trickles in after the second.
  server.Answer("/slow.jpg", {200, Jpeg(4, 4), {}, engine::test::TestHttpServer::Fault::None, 8});
  server.Answer("/fast.jpg", {200, Jpeg(2, 2)});
  GameHelper::SetTexture(widget, server.Url("/slow.jpg"));
  GameHelper::SetTexture(widget, server.Url("/fast.jpg"));
  ASSERT_TRUE(StepUntil([&] { return widget->MainTexture() != nullptr; }));
  EXPECT_EQ(widget->MainTexture()->Width(), 2);
  StepFor(500);
  // The slow picture really was requested, so the width of 2 means its late answer was ignored and
  // not that it was never asked for.
  EXPECT_EQ(RequestsFor("/slow.jpg"), 1u);
  ASSERT_NE(widget->MainTexture(), nullptr);
  EXPECT_EQ(widget->MainTexture()->Width(), 2);
}

// The download is started before its widget is destroyed. Its answer then has no target and must
// cause neither an exception nor an error in the log.
TEST_F(SetTextureTest, AnAnswerAfterTheWidgetIsGoneIsDropped) {
  server.Answer("/slow.jpg", {200, Jpeg(4, 4), {}, engine::test::TestHttpServer::Fault::None, 4});
  GameHelper::SetTexture(widget, server.Url("/slow.jpg"));
  runtime->Destroy(widget->gameObject());
  runtime->Step(0.01);
  StepFor(300);
  EXPECT_EQ(RequestsFor("/slow.jpg"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace qemo
