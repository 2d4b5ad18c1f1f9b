// A client at a private room with three robots against testserver/: it opens the emoji
// window at seat 2 and throws a kiss, which the room relays back and the client plays from
// its own seat; then two robots throw at once through /tableEmoji (a bomb at the player, a
// hammer at another robot), and the client plays both, one after the other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "support/played_client.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo {
namespace {

using Kind = test::PlayReport::Kind;

constexpr const char* HUD = "GameTable/MahjongTableHud/GameRoot";

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// Reads the client until its screens show every text (true), it ends or the time is up.
bool ShowsAll(test::PlayedClient& client, const std::vector<std::string>& texts, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool all = true;
    for (const std::string& text : texts) all = all && client.Out().find(text) != std::string::npos;
    if (all) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (client.Next(std::chrono::milliseconds(100)).kind == Kind::Exited) return false;
  }
}

// Where the text first shows in the client's output (npos when it does not).
size_t At(const test::PlayedClient& client, const std::string& text) { return client.Out().find(text); }

TEST(TableEmojiIntegrationTest, AThrownKissComesBackAndRobotsThrowsPlayInTurn) {
  test::TempFolder temp{"table_emoji"};
  const std::string packed = (temp.path() / "content").string();
  ASSERT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), packed), "");
  test::TestServer server({"--content", packed});

  const std::string hud(HUD);
  test::PlayedClient client(
      QEMO_CLIENT,
      {"--gate", server.Url("http") + "/gate/entry", "--data", (temp.path() / "data").string(), "--cache",
       (temp.path() / "cache").string(), "--device-id", "table_emoji", "--seconds", "60", "--dump-every", "0.25",
       "--dump-paths", "board.players[2].uid", "--play",
       // The room, three robots, then (once seat 2 shows its player) its emoji button and the kiss.
       "--tap", "Login Root/LoginButtons/GuestLogin", "--tap", "Lobby Root/Rooms/CreateRoom", "--tap",
       "UI Root/WindowController/CreateRoomWindow/Create", "--tap", hud + "/Header/Clock", "--tap",
       hud + "/Header/Clock", "--tap", hud + "/Header/Clock", "--tap", hud + "/Seats/Seat2/Info/Emoji", "--tap",
       "GameTable/UI Root/WindowController/EmojiWindow/Items/kiss"},
      temp.path() / "client.log");

  // The kiss from the player's own seat at seat 2, with its three parts.
  ASSERT_TRUE(ShowsAll(client,
                       {"Sender0 [skeleton qinwenDH2]", "Receiver2 [skeleton qinwenDH3]", "Mover0 [skeleton qinwenDH1]"},
                       std::chrono::seconds(40)))
      << Tail(client.Out()) << Tail(client.Log());
  const std::string log = client.Log();
  EXPECT_NE(log.find("UIEmojiButtonLogic.SendEmoji: target = "), std::string::npos) << Tail(log);
  EXPECT_NE(log.find(R"("type":"emoji","action":{"type":"kiss","target":)"), std::string::npos) << Tail(log);
  EXPECT_NE(log.find(R"("Emoji_kiss" volume 1)"), std::string::npos) << Tail(log);

  // Two robots at once: a bomb at the player (far), then a hammer at seat 2 (near).
  const JsonArrayPtr rooms = JsonUtil::GetArray(server.Control("tableRooms"), "rooms");
  ASSERT_TRUE(rooms && rooms->size() == 1);
  const JsonArrayPtr seats = JsonUtil::GetArray((*rooms)[0].Object(), "seats");
  ASSERT_TRUE(seats && seats->size() == 4);
  std::vector<int32_t> uids;
  for (const JsonValue& seat : *seats) uids.push_back(JsonUtil::ReadAs<int32_t>(seat));
  for (const JsonObjectPtr& args :
       {MakeObject({{"uid", uids[0]}, {"from", uids[1]}, {"type", "bomb"}, {"target", uids[0]}}),
        MakeObject({{"uid", uids[0]}, {"from", uids[3]}, {"type", "hammer"}, {"target", uids[2]}})}) {
    EXPECT_TRUE(JsonUtil::Get<bool>(server.Control("tableEmoji", args), "ok")) << WriteJson(JsonValue(args));
  }
  ASSERT_TRUE(ShowsAll(client,
                       {"Receiver0 [skeleton zhadanDH3]", "Mover1 [skeleton zhadanDH1]",
                        "Receiver2 [skeleton qiaodaDH2]", "Mover3 [skeleton qiaodaDH1]"},
                       std::chrono::seconds(20)))
      << Tail(client.Out()) << Tail(client.Log());
  // In turn: the hammer only once the bomb has gone.
  EXPECT_LT(At(client, "Mover1 [skeleton zhadanDH1]"), At(client, "Mover3 [skeleton qiaodaDH1]"));
  const std::string out = client.Out();
  const size_t hammer = At(client, "Mover3 [skeleton qiaodaDH1]");
  const size_t screen = out.rfind("=== screen", hammer);
  ASSERT_NE(screen, std::string::npos);
  EXPECT_EQ(out.substr(screen, hammer - screen).find("zhadanDH"), std::string::npos) << out.substr(screen, hammer - screen);
  EXPECT_NE(client.Log().find(R"("Emoji_beat" volume 1)"), std::string::npos);
}

}  // namespace
}  // namespace qemo
