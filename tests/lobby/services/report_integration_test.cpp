// The location reports and the remote log against testserver/, whose gate switches both
// on: the desktop host's fix reaches the lobby server, and a warning reaches the log store
// on the web host, addressed under localhost, with every field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/application.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "services/bridge.h"
#include "services/desktop_host.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/served_client.h"

namespace qemo {
namespace {

constexpr const char* FIX = R"({"latitude": 31.2304, "longitude": 121.4737, "city": "上海市", "street": "南京东路"})";

class ReportIntegrationTest : public test::ServedClientTest {
 protected:
  ReportIntegrationTest() : ServedClientTest("reports") {
    Serve();
    Bridge::UseHostFactory([]() -> std::unique_ptr<INativeHost> {
      DesktopHostSettings settings;
      settings.Location = ParseJsonObject(FIX);
      return std::make_unique<DesktopHost>(std::move(settings));
    });
  }
  ~ReportIntegrationTest() override {
    End();
    Bridge::UseHostFactory({});
  }

  // From scene "Main" to the lobby as a guest.
  void ToLobby() {
    Start();
    Store::Root()->Register(this, StorePath::USER_ENTERED_LOBBY,
                            [this](Store*, ObserverCallbackEventArgs&) { ++entered; });
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
    const std::string guest = "Login Root/LoginButtons/GuestLogin";
    ASSERT_TRUE(Until([&] { return Shown(guest); })) << Log();
    engine::Input::Tap(guest);
    ASSERT_TRUE(Until([&] { return entered == 1; })) << Log();
  }
  // The log store's line whose "condition" is that text; null when none came.
  JsonObjectPtr LogLine(const std::string& condition) const {
    JsonArrayPtr lines = JsonUtil::Get<JsonArrayPtr>(server->Control("logLines"), "lines");
    for (const JsonValue& line : lines ? *lines : JsonArray()) {
      JsonObjectPtr query = JsonUtil::Get<JsonObjectPtr>(line.Object(), "query");
      if (JsonUtil::Get<std::string>(query, "condition") == condition) return line.Object();
    }
    return nullptr;
  }

  int entered = 0;
};

TEST_F(ReportIntegrationTest, TheHostsFixReachesTheLobbyServer) {
  ToLobby();
  const int32_t uid = UserController::Instance()->Id();
  JsonObjectPtr gps;
  ASSERT_TRUE(Until([&] {
    gps = server->Control("gps", MakeObject({{"uid", uid}}));
    return !JsonUtil::Get<JsonValue>(gps, "last").IsNull();
  })) << Log();
  EXPECT_EQ(WriteJson(JsonUtil::Get<JsonValue>(gps, "last")), WriteJson(ParseJson(FIX)));
  // One fix from the host: sent once, however often the timer ticks.
  int frames = 0;
  Until([&] { return ++frames > 150; });
  EXPECT_EQ(JsonUtil::Get<JsonArrayPtr>(server->Control("gps", MakeObject({{"uid", uid}})), "fixes")->size(), 1u);
}

TEST_F(ReportIntegrationTest, AWarningReachesTheLogStoreWithEveryField) {
  ToLobby();
  const std::string text = "reports: a&b=c 东风 100%";
  engine::Log::Warning(text);
  engine::Log::Info("reports: a plain line stays home");
  JsonObjectPtr line;
  ASSERT_TRUE(Until([&] { return (line = LogLine(text)) != nullptr; })) << Log();
  EXPECT_EQ(JsonUtil::Get<std::string>(line, "host"), "qemo.localhost:" + std::to_string(server->Port("http")));
  EXPECT_EQ(JsonUtil::Get<std::string>(line, "store"), "client");
  const JsonObjectPtr expected = MakeObject({
      {"APIVersion", "0.6.0"},
      {"condition", text},
      {"stackTrace", ""},
      {"type", "Warning"},
      {"version", Store::Root()->GetString(ResourceKeys::VERSION_PATH)},
      {"deviceModel", engine::Application::DeviceModel()},
      {"uid", std::to_string(UserController::Instance()->Id())},
  });
  EXPECT_EQ(WriteJson(JsonUtil::Get<JsonValue>(line, "query")), WriteJson(JsonValue(expected)));
  EXPECT_EQ(LogLine("reports: a plain line stays home"), nullptr) << "the gate sends up to warnings";
}

}  // namespace
}  // namespace qemo
