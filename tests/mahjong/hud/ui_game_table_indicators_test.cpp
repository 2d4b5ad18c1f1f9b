// Declaration and loss effects on the seats, the network and voice indicators, the
// connecting mask and the voice login toasts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_keys.h"
#include "chat/ui_speak_button.h"
#include "content/resource_keys.h"
#include "core/operation.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/hud/ui_mahjong_declaration_effect.h"
#include "mahjong/table/game_table_data.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "support/types_environment.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

namespace qemo::mahjong::test {
namespace {

// Drives the table display by writing to the root store, sending server messages or raising
// events, then reads the resulting scene objects back by path. Each test starts from a private
// room whose display is built and whose director has arrived. Effects and HideEffects read and
// clear one seat's effect objects, so that a list of cases can reuse the same seat. Two small
// components stand in where the scene alone can't show enough: one records the bubble keys it is
// given, the other counts activations.
class IndicatorTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Seated(PRIVATE_CONFIG, CONTROLS);
    // A fatal failure inside Build ends SetUp here, so the director never arrives at a half-built
    // display.
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
  }
  // The effects shown on a seat, by object name.
  std::string Effects(int seat) const {
    std::string text;
    // The names are joined in child order with single spaces, so two active effects read like
    // "Peng Hu" and none gives an empty string.
    engine::GameObject* effects = Find(SeatPath(seat) + "/Effects");
    for (engine::GameObject* e : effects->Children()) {
      if (e->ActiveSelf()) text += (text.empty() ? "" : " ") + e->Name();
    }
    return text;
  }
  void HideEffects(int seat) const {
    for (engine::GameObject* e : Find(SeatPath(seat) + "/Effects")->Children()) e->SetActive(false);
  }
};

TEST_F(IndicatorTest, EachDeclarationShowsItsEffect) {
  struct Case {
    int type;
    const char* kinds;
    const char* effect;
  };
  // For type 401 the list picks the variant: [602] is TianHu, while null, an empty list or the
  // unlisted 700 fall back to Hu. The company a code keeps matters too: [601] alone gives
  // HaiDiLao, but [601, 603] gives DiHu. As meld types, 101 and 601 show nothing.
  const std::vector<Case> cases = {
      {201, "null", "Peng"},          {301, "null", "Gang"},         {302, "null", "Gang"},
      {303, "null", "Gang"},          {101, "null", ""},             {401, "null", "Hu"},
      {401, "[]", "Hu"},              {401, "[602]", "TianHu"},      {401, "[601, 603]", "DiHu"},
      {402, "[501]", "GangShangHua"}, {401, "[512]", "GangShangHua"}, {401, "[503]", "QiangGangHu"},
      {401, "[514]", "QiangGangHu"},  {401, "[601]", "HaiDiLao"},    {401, "[700]", "Hu"},
      {601, "null", ""},
  };
  for (const Case& c : cases) {
    // An effect still active from the previous case would be joined into this result, and the
    // cases that expect none would fail.
    HideEffects(2);
    // The kinds text is pasted in without quotes, so "null" becomes a JSON null and "[602]" an
    // array.
    Store::Root()->Do(BoardKeys::DECLARED, ParseJson(R"({"index": 2, "meld": {"type": )" + std::to_string(c.type) +
                                                           R"(, "types": )" + c.kinds + "}}"));
    EXPECT_EQ(Effects(2), c.effect) << c.type << " " << c.kinds;
  }
}

TEST_F(IndicatorTest, ThePayingSeatShowsItsLossAndTheBoardWaitsAFrame) {
  struct Case {
    int winners;
    const char* types;
    const char* effect;
  };
  // The winner count is decisive before the types: none shows nothing and two or more show YPDX,
  // even with 502 in the list. With one winner the list decides: [401, 502] finds 502 in second
  // place, and [401] alone falls back to DianPao.
  const std::vector<Case> cases = {
      {1, "null", "DianPao"},  {1, "[401, 502]", "GangShangPao"}, {1, "[505]", "QuanQiuPao"},
      {1, "[506]", "HaiDiPao"}, {1, "[401]", "DianPao"},         {2, "[502]", "YPDX"},
      {3, "[]", "YPDX"},       {0, "[502]", ""},
  };
  for (const Case& c : cases) {
    HideEffects(1);
    bool done = false;
    Store::Root()->Do(BoardKeys::LOST,
                      ParseJson(R"({"index": 1, "winnerCount": )" + std::to_string(c.winners) + R"(, "lostTypes": )" +
                                c.types + "}"),
                      [&done] { done = true; });
    EXPECT_EQ(Effects(1), c.effect) << c.winners << " " << c.types;
    // The callback must not run inside Do; the single step below releases it, while the captured
    // flag is still in scope.
    EXPECT_FALSE(done);
    runtime.Step(0.125);
    EXPECT_TRUE(done);
  }
}

TEST_F(IndicatorTest, TheTurnIndicatorStaysUnlitUntilTheDealEnds) {
  // uid 9 (orientation 2) plays, but the deal animation has not ended.
  Later(R"("controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 9, "playingUid": 5})");
  // The message names uid 5 as playing, whose lamp is number 3. It must stay dark until
  // ON_SEND_CARDS_FINISHED arrives.
  EXPECT_FALSE(Shown("GameRoot/Signal/Lit3"));
  EXPECT_TRUE(Shown("GameRoot/Signal/Unlit3"));
  Director(GameTableData::ON_SEND_CARDS_FINISHED);
  EXPECT_TRUE(Shown("GameRoot/Signal/Lit3"));
  EXPECT_FALSE(Shown("GameRoot/Signal/Unlit3"));
  // The other three lamps stay unlit, so exactly one direction is lit.
  for (int o : {0, 1, 2}) EXPECT_TRUE(Shown("GameRoot/Signal/Unlit" + std::to_string(o))) << o;
}

// A chat bubble that records the keys it pops.
class RecordingBubble : public engine::Component {
 public:
  // Binding makes PopBubble callable by name, which lets code that doesn't know this test type
  // reach it.
  static void Bind(engine::ClassBinder<RecordingBubble>& c) { c.Method("PopBubble", &RecordingBubble::PopBubble); }
  void PopBubble(std::string key) { keys.push_back(std::move(key)); }
  std::vector<std::string> keys;
};

// Created during static initialization so that the type is registered before the tests run.
// Nothing reads the pointer, hence maybe_unused.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(RecordingBubble, engine::Component, "Test.RecordingBubble");
});

TEST_F(IndicatorTest, AnEmotePopsOnTheSeatsBubble) {
  auto* bubble = Find(SeatPath(2) + "/Bubble")->AddComponent<RecordingBubble>();
  Act("{" + Counts(next, next - 1) + R"(, "action": {"type": "chat", "players": [{"uid": 7, "strData": [
        {"key": "type", "values": ["emote"]}, {"key": "key", "values": ["smile"]}]}]}})");
  // The message took its number from this counter directly, so the counter is advanced by hand
  // too.
  ++next;
  EXPECT_EQ(bubble->keys, std::vector<std::string>{"smile"});
}

// Counts how often its effect object starts (becomes active), as its animation would.
class StartCounter : public engine::Component {
 public:
  int starts = 0;

 protected:
  void OnEnable() override { ++starts; }
};

TEST_F(IndicatorTest, TheSameEffectTwiceRestartsIt) {
  engine::GameObject* peng = Find(SeatPath(0) + "/Effects/Peng");
  peng->SetActive(true);
  auto* counter = peng->AddComponent<StartCounter>();
  // Taken after the component joins an already active object, so a start caused by adding it isn't
  // counted as a restart.
  const int before = counter->starts;
  for (int i = 0; i < 2; ++i) Store::Root()->Do(BoardKeys::DECLARED, ParseJson(R"({"index": 0, "meld": {"type": 201}})"));
  // The effect is already active, so two starts mean that each declaration switched it off and on
  // again.
  EXPECT_EQ(counter->starts - before, 2);
  EXPECT_TRUE(peng->ActiveInHierarchy());
}

TEST_F(IndicatorTest, TheNetworkIndicatorShowsTheGenerationOrTheWifiStrength) {
  struct Case {
    const char* type;
    double strength;
    const char* label;  // null: hidden
    const char* wifi;   // null: hidden
  };
  // An empty label means shown without text, unlike null. Types match by case, so "4G" and "WIFI"
  // are as unknown as "5g". Strengths 0.35 and 0.5 share the middle icon, 0.2 falls below it and
  // 0.7 above.
  const std::vector<Case> cases = {
      {"2g", 1, "2G", nullptr},          {"3g", 1, "3G", nullptr},          {"4g", 1, "4G", nullptr},
      {"wifi", 0.7, nullptr, "Game_wifi3"}, {"wifi", 0.5, nullptr, "Game_wifi2"}, {"wifi", 0.2, nullptr, "Game_wifi1"},
      {"wifi", 0.35, nullptr, "Game_wifi2"}, {"4G", 1, "", nullptr},           {"WIFI", 1, "", nullptr},
      {"5g", 1, "", nullptr},
  };
  for (const Case& c : cases) {
    Store::Root()->Set(ResourceKeys::INTERNET_REACHABILITY_STRENGTH_PATH, c.strength);
    Store::Root()->Set(ResourceKeys::INTERNET_REACHABILITY_TYPE_PATH, std::string(c.type));
    const std::string what = std::string(c.type) + " " + std::to_string(c.strength);
    EXPECT_EQ(Shown("GameRoot/Header/Mobile"), c.label != nullptr) << what;
    if (c.label) {
      EXPECT_EQ(Text("GameRoot/Header/Mobile"), c.label) << what;
    }
    EXPECT_EQ(Shown("GameRoot/Header/Wifi"), c.wifi != nullptr) << what;
    if (c.wifi) {
      EXPECT_EQ(Find("GameRoot/Header/Wifi")->GetComponent<engine::Sprite>()->SpriteName(), c.wifi) << what;
    }
  }
}

TEST_F(IndicatorTest, TheConnectingMaskAndTheVoiceIndicators) {
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connecting));
  EXPECT_TRUE(Shown("NetworkMask"));
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connected));
  EXPECT_FALSE(Shown("NetworkMask"));

  Store::Root()->Set(UIGameTable::SPEECH_RECORDING, true);
  EXPECT_TRUE(Shown("GameRoot/Speaking"));
  Store::Root()->Set(UIGameTable::SPEECH_VOLUME, 0.3);
  // The fill is twice the volume: 0.3 gives 0.6.
  EXPECT_FLOAT_EQ(Find("GameRoot/Speaking/Volume")->GetComponent<engine::Sprite>()->FillAmount(), 0.6f);
  // The voice button tells every active table interface whether a release would cancel.
  UISpeakButton::OnShowCancelState().Raise(true);
  EXPECT_EQ(Text("GameRoot/Speaking/Hint"), "松开取消发送");
  UISpeakButton::OnShowCancelState().Raise(false);
  EXPECT_EQ(Text("GameRoot/Speaking/Hint"), "向上滑动取消发送");
  hud->gameObject()->SetActive(false);
  UISpeakButton::OnShowCancelState().Raise(true);
  // An inactive display ignores the event, so the hint keeps the text from the earlier false.
  EXPECT_EQ(Text("GameRoot/Speaking/Hint"), "向上滑动取消发送");
  // Active again, so that the indicator's hiding below comes from the recording flag and not from
  // an inactive parent.
  hud->gameObject()->SetActive(true);
  Store::Root()->Set(UIGameTable::SPEECH_RECORDING, false);
  EXPECT_FALSE(Shown("GameRoot/Speaking"));
}

TEST_F(IndicatorTest, VoiceLoginToastsByState) {
  engine::GameObject* area = engine::SceneData::Instantiate(*engine::BuiltinResources::FindWindow("ToastArea"), nullptr);
  std::vector<std::string> toasts;
  auto shown = [&] {
    // One step lets the toast appear before the labels are read. A toast that outlived the wait
    // below would be collected twice.
    runtime.Step(0.125);
    for (engine::Label* label : area->GetComponentsInChildren<engine::Label>()) {
      if (!label->Text().empty()) toasts.push_back(label->Text());
    }
    Run(3);  // each toast ends before the next
  };
  for (OperationState state : {OperationState::Processing, OperationState::Successful, OperationState::Errored,
                               OperationState::Canceled}) {
    auto operation = std::make_shared<Operation>();
    operation->SetState(state);
    Store::Root()->Do(UIGameTable::SPEECH_INITED, Context(operation));
    shown();
  }
  // Plain JSON with a state number is not an Operation, and it raises no toast.
  Store::Root()->Do(UIGameTable::SPEECH_INITED, ParseJson(R"({"state": 2})"));
  shown();
  // Five notifications leave three texts: Canceled and the plain JSON add none.
  EXPECT_EQ(toasts, (std::vector<std::string>{"语音系统登录中，请您在收到登录成功提示之后再尝试。",
                                              "语音系统登录成功，您现在可以发送语音了。", "语音系统登录失败！"}));
}

}  // namespace
}  // namespace qemo::mahjong::test
