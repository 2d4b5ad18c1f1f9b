// The debug console's commands: typed lines and their checks, the gate index range, the
// visibility and version the configuration gives, and automatic egg smashing, one request
// after another's answer, against the store.
#include "launch/console_controller.h"
#include "lobby/services/gizmo_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/log_capture.h"
#include "launch/debug_console.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/cache.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/data_folder_test.h"

namespace qemo {
namespace {

// Opens a console for each test and closes it afterwards. The console pointer is valid between
// those two steps, and the log captures the lines that commands write.
class ConsoleControllerTest : public engine::test::DataFolderTest {
 protected:
  ConsoleControllerTest() : DataFolderTest("console_controller") {
    // Loom and the console are made before Init, which sets up the controller that the tests drive
    // through both the store and the console.
    Loom::Instantiate();
    console = DebugConsole::Open();
    ConsoleController::Init();
  }
  ~ConsoleControllerTest() override { DebugConsole::Close(); }

  // Answers every smash request, with "gains" while `gainsLeft` lasts; returns the requests.
  std::vector<JsonObjectPtr>& AnswerSmashes(int gainsLeft) {
    gains = gainsLeft;
    // The answer is sent from inside the request's own callback, so a whole chain of requests has
    // run by the time AutoSmashEgg returns. Tests can therefore check the requests without
    // stepping frames.
    Store::Root()->Register(this, GizmoController::SMASH_EGG, [this](Store*, ObserverCallbackEventArgs& e) {
      JsonObjectPtr request = e.Context.Object();
      requests.push_back(request);
      // The answer carries the request's identity back, which ties it to the request it belongs
      // to.
      auto answer = MakeObject({{"identity", *request->Find("identity")}});
      // The count is compared before it drops: with 1 left, the first answer has "gains" and the
      // second has none.
      if (gains-- > 0) {
        answer->Set("gains", JsonValue(MakeArray()));
        answer->Set("syncCmds", JsonValue(MakeArray()));
      }
      Store::Root()->Do(GizmoController::SMASHED_EGG, answer);
    });
    return requests;
  }

  DebugConsole* console = nullptr;
  engine::LogCapture log;
  std::vector<JsonObjectPtr> requests;
  int gains = 0;
};

TEST_F(ConsoleControllerTest, TheConfigurationShowsAndHidesTheConsoleAndGivesItsVersion) {
  EXPECT_TRUE(console->Visible());
  Store::Root()->Set(ConsoleController::DEBUGGER_PATH, JsonValue(false));
  EXPECT_FALSE(console->Visible());
  Store::Root()->Set(ConsoleController::DEBUGGER_PATH, JsonValue(true));
  EXPECT_TRUE(console->Visible());
  Store::Root()->Set("resource.version", JsonValue("p:10800 r:10801"));
  EXPECT_EQ(console->Version(), std::optional<std::string>("p:10800 r:10801"));
}

TEST_F(ConsoleControllerTest, TypedLinesAreCheckedBeforeACommandRuns) {
  EXPECT_EQ(DebugConsole::Completions("GateSwitch", 0),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  // Refused in turn are an unknown name, a missing argument and an argument that is no number.
  EXPECT_FALSE(console->Run("NoSuchCommand"));
  EXPECT_FALSE(console->Run("GateSwitch"));
  EXPECT_FALSE(console->Run("GateSwitch two"));
  EXPECT_TRUE(console->Run("StatsOverlayOnOff"));
  EXPECT_TRUE(console->Run("StatsOverlayTransform"));
  EXPECT_TRUE(console->OverlayOn());
  EXPECT_EQ(console->OverlayStyle(), 1);
  EXPECT_TRUE(console->Run("AssetBundleCacheInfos"));
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Asset bundle cache infos:\r\n{}"), 1u);
}

TEST_F(ConsoleControllerTest, AGateIndexPastSevenIsNeitherStoredNorUsed) {
  // A known value of 2 is stored first, so that a write by either line would show. Run returns
  // true here because the line is well formed; the command itself refuses the index with a
  // warning.
  Cache::SetInt(NetworkController::GATE_SERVER_INDEX_CACHE_KEY, 2);
  for (const char* line : {"GateSwitch 8", "GateSwitch -1"}) {
    EXPECT_TRUE(console->Run(line));
    EXPECT_EQ(Cache::GetInt(NetworkController::GATE_SERVER_INDEX_CACHE_KEY, -1), 2) << line;
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is not 0 to 7; nothing changed"), 2u);
}

TEST_F(ConsoleControllerTest, SmashingAsksAgainOnlyAfterAnAnswerWithGains) {
  SingletonStore<CommandController>::Instantiate();
  auto& asked = AnswerSmashes(10);
  ConsoleController::AutoSmashEgg(2, 5, 3);
  ASSERT_EQ(asked.size(), 3u);
  // The id 2 and the times 5, written one after the other, give "25".
  EXPECT_EQ(WriteJson(*asked[0]->Find("id")) + WriteJson(*asked[0]->Find("times")), "25");
  EXPECT_EQ(ConsoleController::AutoSmashEggRemain(), 0);

  asked.clear();
  // A count of 0 sends no request at all.
  ConsoleController::AutoSmashEgg(2, 5, 0);
  EXPECT_TRUE(asked.empty());

  // An answer without "gains" ends the chain with the rest of the count left.
  gains = 1;
  ConsoleController::AutoSmashEgg(1, 1, 4);
  EXPECT_EQ(asked.size(), 2u);
  // Of 4 smashes, the first answer has gains and leads to a second request; the second has none.
  // Two were asked, so 4 - 2 = 2 remain.
  EXPECT_EQ(ConsoleController::AutoSmashEggRemain(), 2);
}

}  // namespace
}  // namespace qemo
