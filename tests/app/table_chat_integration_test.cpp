// Two clients at one private room against testserver/: A creates the room, B joins it by its
// code through the join window, two robots fill it and the round starts; A picks a phrase in
// the chat window, and B shows it in A's seat bubble (A in its own) while it speaks it. Then
// A slides a recording away and holds the voice button for 2 s: B fetches that message once
// and plays it with A's seat speaking, A plays its own file unfetched; hostile voice entries
// relayed as A's before it write nothing outside B's message folder and leave the queue
// going.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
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
constexpr const char* SPEAKING =
    "board.players[0].speaking,board.players[1].speaking,board.players[2].speaking,board.players[3].speaking";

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
                                        "--dump-paths", SPEAKING,
                                        "--play"};
  for (std::string& tap : taps) {
    // "hold:OBJECT:SECONDS" holds instead of tapping.
    const bool hold = tap.starts_with("hold:");
    arguments.push_back(hold ? "--hold" : "--tap");
    arguments.push_back(hold ? tap.substr(5) : std::move(tap));
  }
  return arguments;
}

// Reads what the clients print while they run (a client whose output is left unread
// stops at its next screen), for about that long; which have ended.
std::vector<bool> Drain(const std::vector<test::PlayedClient*>& clients, std::chrono::milliseconds each,
                        std::vector<bool> ended = {}) {
  ended.resize(clients.size(), false);
  for (size_t i = 0; i < clients.size(); ++i) {
    if (!ended[i]) ended[i] = clients[i]->Next(each).kind == Kind::Exited;
  }
  return ended;
}

// The uid of the room's first seat (its owner), once the room has a second player (0 after
// limit); the clients are read meanwhile.
int32_t OwnerOnceJoined(const test::TestServer& server, const std::vector<test::PlayedClient*>& clients,
                        std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const JsonArrayPtr rooms = JsonUtil::GetArray(server.Control("tableRooms"), "rooms");
    const JsonArrayPtr seats = rooms && !rooms->empty() ? JsonUtil::GetArray((*rooms)[0].Object(), "seats") : nullptr;
    if (seats && seats->size() > 1 && JsonUtil::ReadAs<int32_t>((*seats)[1]) > 0) {
      return JsonUtil::ReadAs<int32_t>((*seats)[0]);
    }
    Drain(clients, std::chrono::milliseconds(25));
  }
  return 0;
}

// Every file under the folder, as paths relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  return files;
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
                       Client(server, temp.path() / "a", 50,
                              {"Login Root/LoginButtons/GuestLogin", "Lobby Root/Rooms/CreateRoom",
                               "UI Root/WindowController/CreateRoomWindow/Create",
                               // B sits; two robots fill the room; both players get ready themselves.
                               "GameTable/MahjongTableHud/WaitingPanel/Seat1/Avatar", std::string(HUD) + "/Header/Clock",
                               std::string(HUD) + "/Header/Clock",
                               // Once the round shows the other seats' bubbles.
                               std::string(HUD) + "/Seats/Seat1/Bubble", std::string(HUD) + "/Chat",
                               "GameTable/UI Root/WindowController/ChatWindow/Phrases/Container/PhraseTemplate",
                               // Slid away: recorded and uploaded, never announced; the phrase
                               // shows meanwhile. Then a message of 2 s.
                               "hold:" + std::string(HUD) + "/Voice:2.5:150", "hold:" + std::string(HUD) + "/Voice:2"}),
                       temp.path() / "a.log");
  const std::string code = OpenRoom(server, std::chrono::seconds(30));
  ASSERT_EQ(code.size(), 6u) << Tail(a.Log());

  std::vector<std::string> taps = {"Login Root/LoginButtons/GuestLogin", "Lobby Root/Rooms/JoinRoom"};
  for (const char digit : code) taps.push_back("UI Root/WindowController/JoinRoomWindow/KeyBoard/Key" + std::string(1, digit));
  test::PlayedClient b(QEMO_CLIENT, Client(server, temp.path() / "b", 55, taps), temp.path() / "b.log");

  // Voice entries as A's own, ahead of A's message: a name outside the folder, a local
  // file's address, and a message the server does not have.
  const int32_t owner = OwnerOnceJoined(server, {&a, &b}, std::chrono::seconds(40));
  ASSERT_GT(owner, 0) << Tail(b.Log());
  const std::string voice = server.Url("http") + "/voice/";
  for (const JsonObjectPtr& entry :
       {MakeObject({{"type", "speak"}, {"url", voice + "evil.amr"}, {"fileName", "../../evil.amr"}, {"duration", 2.0}}),
        MakeObject({{"type", "speak"}, {"url", "file:///etc/passwd"}, {"fileName", "passwd.amr"}, {"duration", 2.0}}),
        MakeObject({{"type", "speak"}, {"url", voice + "missing.amr"}, {"fileName", "missing.amr"}, {"duration", 1.0}})}) {
    EXPECT_TRUE(JsonUtil::Get<bool>(server.Control("tableChat", MakeObject({{"uid", owner}, {"entry", entry}})), "ok"));
  }

  // Both read until both have ended.
  std::vector<bool> ended;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(75);
  while ((ended.empty() || !ended[0] || !ended[1]) && std::chrono::steady_clock::now() < end) {
    ended = Drain({&a, &b}, std::chrono::milliseconds(100), ended);
  }
  ASSERT_TRUE(ended[0]) << Tail(a.Log());
  ASSERT_TRUE(ended[1]) << Tail(b.Log());
  EXPECT_NE(a.Log().find("Emote key:m1"), std::string::npos) << Tail(a.Log());
  // On B's screen A sits across the seats before B's own; the bubble's label holds the phrase.
  EXPECT_NE(b.Out().find("Content [label \"" + std::string(PHRASE) + "\"]"), std::string::npos) << Tail(b.Out());
  EXPECT_NE(b.Log().find("\"m_chat_local_1\""), std::string::npos) << Tail(b.Log());
  EXPECT_NE(a.Out().find(PHRASE), std::string::npos) << Tail(a.Out());

  // Both recordings were uploaded; the one sent was fetched once (by B), the cancelled one
  // never; the missing one was asked for by both, as the room relays every entry to every seat.
  const JsonObjectPtr files = server.Control("voiceFiles");
  const JsonArrayPtr uploads = JsonUtil::GetArray(files, "uploads");
  ASSERT_TRUE(uploads && uploads->size() == 2) << WriteJson(JsonValue(files)) << Tail(a.Log());
  const std::string name = JsonUtil::ReadAs<std::string>((*uploads)[1]);
  EXPECT_TRUE(name.starts_with(std::to_string(owner) + "_") && name.ends_with(".amr")) << name;
  EXPECT_NE(a.Log().find("Cancel:True"), std::string::npos) << Tail(a.Log());
  const JsonObjectPtr fetches = JsonUtil::GetObject(files, "fetches");
  ASSERT_TRUE(fetches);
  EXPECT_EQ(fetches->size(), 2u) << WriteJson(JsonValue(fetches));
  EXPECT_EQ(JsonUtil::Get<int32_t>(fetches, name), 1) << WriteJson(JsonValue(fetches));
  EXPECT_EQ(JsonUtil::Get<int32_t>(fetches, "missing.amr"), 2) << WriteJson(JsonValue(fetches));
  // Each client played it, A from its own file with its seat 0 speaking, B with A's seat.
  EXPECT_NE(a.Out().find(R"("board.players[0].speaking":true)"), std::string::npos) << Tail(a.Out());
  EXPECT_NE(b.Out().find(R"(speaking":true)"), std::string::npos) << Tail(b.Out());
  EXPECT_EQ(b.Out().find(R"("board.players[0].speaking":true)"), std::string::npos);
  // The voice indicator in the speaking seat's bubble: four blanks, the seconds, a mark.
  const std::regex indicator(R"(Content \[label "    [0-9.]+\\"")");
  EXPECT_TRUE(std::regex_search(a.Out(), indicator)) << Tail(a.Out());
  EXPECT_TRUE(std::regex_search(b.Out(), indicator)) << Tail(b.Out());
  // B kept A's message only, in its folder; the hostile entries were dropped or failed.
  EXPECT_EQ(FilesUnder(temp.path() / "b" / "cache" / "Speeches"), std::vector<std::string>{name});
  for (const std::string& file : FilesUnder(temp.path() / "b")) {
    EXPECT_EQ(file.find("evil"), std::string::npos) << file;
    EXPECT_EQ(file.find("passwd"), std::string::npos) << file;
  }
  const std::string log = b.Log();
  EXPECT_NE(log.find("\"fileName\" is no plain file name"), std::string::npos) << Tail(log);
  EXPECT_NE(log.find("passwd.amr is no http or https address"), std::string::npos) << Tail(log);
  EXPECT_NE(log.find("Speech download errored:"), std::string::npos) << Tail(log);
}

}  // namespace
}  // namespace qemo
