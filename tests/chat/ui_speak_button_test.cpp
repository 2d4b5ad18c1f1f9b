// Push-to-talk through the engine's input: each press makes one start and exactly one
// stop, a cancel when the finger ends at least Minvalue units above the press point, and
// the cancel state is reported at every step to whoever listens.
#include "chat/ui_speak_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/speech_controller.h"
#include "core/json.h"
#include "engine/input/input.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/box_collider.h"
#include "store/store.h"

namespace qemo::test {
namespace {

// Records the start and stop messages of the store in keys and the cancel reports in reports. The
// two are kept apart because the messages come with or without a listener on the cancel state.
class SpeakButtonTest : public ::testing::Test {
 protected:
  SpeakButtonTest() {
    button = runtime.CreateObject("Voice");
    button->AddComponent<engine::BoxCollider>();
    speak = button->AddComponent<UISpeakButton>();
    Store* root = Store::Root();
    root->Register(this, SpeechController::START_SPEECH,
                   [this](Store*, ObserverCallbackEventArgs&) { keys.push_back("start"); });
    // The payload is written out with the message, so a cancelled press leaves "stop
    // {"cancel":true}" and one comparison covers both.
    root->Register(this, SpeechController::STOP_SPEECH, [this](Store*, ObserverCallbackEventArgs& e) {
      keys.push_back("stop " + WriteJson(e.Context.Json()));
    });
  }
  ~SpeakButtonTest() override { UISpeakButton::OnShowCancelState().Unsubscribe(subscription); }

  // Not part of the constructor, so that a test can also run the button with nobody subscribed.
  void Listen() {
    subscription = UISpeakButton::OnShowCancelState().Subscribe(
        [this](bool cancel) { reports += std::string(reports.empty() ? "" : " ") + (cancel ? "cancel" : "send"); });
  }
  // A press, the drags upward, then the drag's end and the release (in either order).
  void Hold(const std::vector<float>& drags, bool releaseFirst) {
    // Each drag is a step from the last position, not a distance from the press: {100, 30} ends
    // 130 units up. A press without drags gets no drag end either, as with a plain tap.
    engine::Input::PressObject(button);
    for (float dy : drags) engine::Input::Drag(button, {0, dy});
    runtime.Step(0.125);
    if (releaseFirst) engine::Input::ReleaseObject(button);
    if (!drags.empty()) engine::Input::DragEnd(button);
    if (!releaseFirst) engine::Input::ReleaseObject(button);
    runtime.Step(0.125);
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  engine::GameObject* button = nullptr;
  UISpeakButton* speak = nullptr;
  int subscription = 0;
  std::vector<std::string> keys;
  std::string reports;
};

TEST_F(SpeakButtonTest, EachPressMakesOneStartAndOneStopWhicheverComesFirstOfDragEndAndRelease) {
  Listen();
  struct Case {
    const char* name;
    std::vector<float> drags;
    bool cancel;
    const char* reports;
  };
  // The press itself reports once and each drag once more, so two drags give three words. The
  // cases place the default threshold at 130: 100 + 30 cancels, 100 + 29.5 does not, and 150 - 40
  // = 110 is back to sending.
  const Case cases[] = {
      {"a tap", {}, false, "send"},
      {"slid up past the threshold", {150}, true, "send cancel"},
      {"reaching it exactly", {100, 30}, true, "send send cancel"},
      {"just short of it", {100, 29.5f}, false, "send send send"},
      {"past it and back", {150, -40}, false, "send cancel send"},
      {"downward", {-200}, false, "send send"},
  };
  for (const Case& c : cases) {
    for (bool releaseFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (releaseFirst ? ", released first" : ", drag ended first"));
      keys.clear();
      reports.clear();
      Hold(c.drags, releaseFirst);
      EXPECT_EQ(keys, (std::vector<std::string>{"start", std::string("stop {\"cancel\":") +
                                                             (c.cancel ? "true" : "false") + "}"}));
      EXPECT_EQ(reports, c.reports);
    }
  }
  // The log runs on through all cases: six cases in two orders make 12 starts. Two of the six
  // cancel, which gives 4 against 8. A second stop for one press would raise these sums.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "SpeechStart"), 12u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Cancel:True"), 4u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Cancel:False"), 8u);
}

TEST_F(SpeakButtonTest, TheSceneSetsTheThresholdAndWithoutListenersDraggingOnlyMovesTheDistance) {
  // With the threshold at 40 a single drag of 50 is enough to cancel, which the default would
  // still send.
  speak->Minvalue = 40;
  Hold({50}, false);
  EXPECT_EQ(keys, (std::vector<std::string>{"start", R"(stop {"cancel":true})"}));
  // The distance survives the release and is reset by the next press, so it can still be read
  // here.
  EXPECT_FLOAT_EQ(speak->DeltaY(), 50);
  EXPECT_EQ(reports, "");
  // A new press starts from nothing.
  keys.clear();
  Hold({}, false);
  EXPECT_FLOAT_EQ(speak->DeltaY(), 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"start", R"(stop {"cancel":false})"}));
}

}  // namespace
}  // namespace qemo::test
