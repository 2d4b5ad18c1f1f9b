// Two clients at one private room against testserver/: A creates the room, B joins it by its
// code through the join window, two robots fill it and the round starts; A picks a phrase in
// the chat window, and B shows it in A's seat bubble (A in its own) while it speaks it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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
// The male guest's first phrase in the local voice, the chat window's first button.
constexpr const char* PHRASE = "大家好，初次见面，还请多多关照，一起发财！";

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// One client of its own device (so a guest of its own) in the folder.
std::vector<std::string> Client(const test::TestServer& server, const std::filesystem::path& folder,
                                double seconds, std::vector<std::string> taps) {
  std::vector<std::string> arguments = {"--gate",      server.Url("http") + "/gate/entry",
                                        "--data",      (folder / "data").string(),
                                        "--cache",     (folder / "cache").string(),
                                        "--device-id", "table_chat_" + folder.filename().string(),
                                        "--seconds",   std::to_string(seconds),
                                        "--dump-every", "0.5",
                                        "--play"};
  for (std::string& tap : taps) {
    arguments.push_back("--tap");
    arguments.push_back(std::move(tap));
  }
  return arguments;
}

// The code of the first open room with a player, once there is one ("" after limit).
std::string OpenRoom(const test::TestServer& server, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const JsonArrayPtr rooms = JsonUtil::GetArray(server.Control("tableRooms"), "rooms");
    if (rooms && !rooms->empty()) return JsonUtil::Get<std::string>((*rooms)[0].Object(), "code");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

TEST(TableChatIntegrationTest, APhrasePickedAtAPrivateRoomShowsInTheSendersBubbleOnTheOtherClient) {
  test::TempFolder temp{"table_chat"};
  const std::string packed = (temp.path() / "content").string();
  ASSERT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), packed), "");
  test::TestServer server({"--content", packed});

  // A: the room, then (once B's seat shows) the chat button and the first phrase.
  test::PlayedClient a(QEMO_CLIENT,
                       Client(server, temp.path() / "a", 40,
                              {"Login Root/LoginButtons/GuestLogin", "Lobby Root/Rooms/CreateRoom",
                               "UI Root/WindowController/CreateRoomWindow/Create",
                               // B sits; two robots fill the room; both players get ready themselves.
                               "GameTable/MahjongTableHud/WaitingPanel/Seat1/Avatar", std::string(HUD) + "/Header/Clock",
                               std::string(HUD) + "/Header/Clock",
                               // Once the round shows the other seats' bubbles.
                               std::string(HUD) + "/Seats/Seat1/Bubble", std::string(HUD) + "/Chat",
                               "GameTable/UI Root/WindowController/ChatWindow/Phrases/Container/PhraseTemplate"}),
                       temp.path() / "a.log");
  const std::string code = OpenRoom(server, std::chrono::seconds(30));
  ASSERT_EQ(code.size(), 6u) << Tail(a.Log());

  std::vector<std::string> taps = {"Login Root/LoginButtons/GuestLogin", "Lobby Root/Rooms/JoinRoom"};
  for (const char digit : code) taps.push_back("UI Root/WindowController/JoinRoomWindow/KeyBoard/Key" + std::string(1, digit));
  test::PlayedClient b(QEMO_CLIENT, Client(server, temp.path() / "b", 45, taps), temp.path() / "b.log");

  ASSERT_EQ(b.Next(std::chrono::seconds(60)).kind, Kind::Exited) << Tail(b.Log());
  ASSERT_EQ(a.Next(std::chrono::seconds(60)).kind, Kind::Exited) << Tail(a.Log());
  EXPECT_NE(a.Log().find("Emote key:m1"), std::string::npos) << Tail(a.Log());
  // On B's screen A sits across the seats before B's own; the bubble's label holds the phrase.
  EXPECT_NE(b.Out().find("Content [label \"" + std::string(PHRASE) + "\"]"), std::string::npos) << Tail(b.Out());
  EXPECT_NE(b.Log().find("\"m_chat_local_1\""), std::string::npos) << Tail(b.Log());
  EXPECT_NE(a.Out().find(PHRASE), std::string::npos) << Tail(a.Out());
}

}  // namespace
}  // namespace qemo
