// The leaderboards against testserver/ after a room the guest really played: the guest
// creates a private room of two rounds, hands its seat to the server and the robots play
// it to its end; back in the lobby the ranks button's window shows the game server's
// standings of the day (summed from the room's recorded rounds), page by page with
// "ranks.pageSize" 2, and yesterday's after a "rankShift" of -1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "lobby/services/ranks_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_rank.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/served_client.h"

namespace qemo {

namespace {

constexpr const char* PAGE = "UI Root/WindowController/RankWindow/Pages/Rank0";

class RanksIntegrationTest : public test::ServedClientTest {
 protected:
  RanksIntegrationTest() : ServedClientTest("ranks_integration") {
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    scenario->Set("ranks", JsonValue(MakeObject({{"pageSize", 2}})));
    const std::string file = (folder.path() / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    // The served content with a bare table scene where the server's "goto" leads: the
    // room is the server's to play, and the table interface has nothing to show here.
    const std::filesystem::path sources = folder.path() / "sources";
    std::filesystem::copy(test::TestServer::ContentSources(), sources, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(sources / "scenes/gametable");
    FileUtil::WriteString((sources / "scenes/gametable/bundle.json").string(),
                          R"({"name": "scenes/gametable",
                              "assets": [{"name": "GameTable", "kind": "scene", "path": "GameTable.json"}]})");
    FileUtil::WriteString((sources / "scenes/gametable/GameTable.json").string(), R"({"roots": [{"name": "Table Root"}]})");
    Serve(sources.string(), {"--scenario", file});
    Start();
  }

  void LogIn() {
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
    const std::string guest = "Login Root/LoginButtons/GuestLogin";
    ASSERT_TRUE(Until([&] { return Tappable(guest); })) << Log();
    engine::Input::Tap(guest);
    ASSERT_TRUE(Until([&] { return Tappable("Lobby Root/Menu/Ranks"); })) << Log();
    uid = UserController::Instance()->Id();
  }
  // A room of two rounds that the server plays for the guest and three robots to its end;
  // then the lobby again.
  void PlayRoom() {
    std::unique_ptr<Store> room = Store::Create("CreateRoomData");
    room->SetLocal("config", ParseJsonObject(R"({"game": "qemo", "maxRound": 2, "maxPlayers": 4, "paymentType": "aa"})"));
    Store::Root()->Do(BoardKeys::CREATE_ROOM, Context::Of<Store*>(room.get()));
    ASSERT_TRUE(Until([&] { return Store::Root()->GetInt("board.players[0].uid") == uid; })) << Log();
    Store::Root()->Do(BoardKeys::TAKE_OVER, MakeObject({{"enable", true}}));
    Store::Root()->Do(BoardKeys::START);
    ASSERT_TRUE(Until([&] {
      const JsonObjectPtr view = server->Control("tableView", MakeObject({{"uid", uid}, {"round", 2}}));
      recordId = JsonUtil::Get<std::string>(view, "recordId");
      return JsonUtil::GetObject(view, "view") != nullptr;
    })) << Log();
    Navigation::Instance()->Navigate("Lobby", false, MakeObject({{"sceneId", "qemo"}}));
    ASSERT_TRUE(Until([&] {
      return engine::SceneLoader::ActiveSceneName() == "Lobby" && Tappable("Lobby Root/Menu/Ranks");
    })) << Log();
  }
  // The day's score board of the room's recorded rounds, as "number nickname score" rows:
  // totals high to low, equal ones by uid, sharing their rank.
  std::vector<std::string> Standings() {
    JsonObjectPtr answer;
    NetworkController::Instance()->Request(
        "lobby.records.getRecordRounds", MakeObject({{"_id", recordId}}),
        [&](const NetworkRequestPtr&, const JsonObjectPtr& a) { answer = a; }, true, true, true);
    EXPECT_TRUE(Until([&] { return answer != nullptr; }));
    std::map<int64_t, std::pair<std::string, int64_t>> totals;
    const JsonArrayPtr rounds = JsonUtil::GetArray(answer, "rounds");
    EXPECT_TRUE(rounds && rounds->size() == 2) << WriteJson(JsonValue(answer));
    for (const JsonValue& round : rounds ? *rounds : JsonArray{}) {
      for (const JsonValue& p : *JsonUtil::GetArray(round.Object(), "recordData")) {
        auto& entry = totals[JsonUtil::Get<int64_t>(p.Object(), "uid")];
        entry.first = JsonUtil::Get<std::string>(p.Object(), "nickname");
        entry.second += JsonUtil::Get<int64_t>(p.Object(), "score");
      }
    }
    std::vector<std::pair<int64_t, std::pair<std::string, int64_t>>> sorted(totals.begin(), totals.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    std::vector<std::string> rows;
    int number = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i == 0 || sorted[i].second.second != sorted[i - 1].second.second) number = static_cast<int>(i) + 1;
      rows.push_back(std::to_string(number) + " " + sorted[i].second.first + " " + std::to_string(sorted[i].second.second));
      if (sorted[i].first == uid) own = rows.back();
    }
    return rows;
  }
  UIRank* Page() {
    engine::GameObject* object = runtime->Find(PAGE);
    return object ? object->GetComponent<UIRank>() : nullptr;
  }
  // The page's rows as "number nickname score".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    UIRank* page = Page();
    if (!page || !page->Datas()) return rows;
    for (const JsonObjectPtr& row : *page->Datas()) {
      rows.push_back(std::to_string(JsonUtil::Get<int32_t>(row, "number")) + " " +
                     JsonUtil::Get<std::string>(row, "nickname") + " " + std::to_string(JsonUtil::Get<int32_t>(row, "score")));
    }
    return rows;
  }
  std::string OwnRow() {
    return Text(std::string(PAGE) + "/MyInfo/Index") + " " + Text(std::string(PAGE) + "/MyInfo/Name") + " " +
           Text(std::string(PAGE) + "/MyInfo/Score");
  }
  void OpenWindow() {
    engine::Input::Tap("Lobby Root/Menu/Ranks");
    ASSERT_TRUE(Until([&] { return Page() != nullptr && Page()->Datas().has_value(); })) << Log();
  }

  int32_t uid = 0;
  std::string recordId;
  std::string own;
};

TEST_F(RanksIntegrationTest, TheRowsAreTheServersStandingsPageByPageWithTheGuestsOwnRow) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(PlayRoom());
  const std::vector<std::string> standings = Standings();
  ASSERT_EQ(standings.size(), 4u);
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(Rows(), std::vector<std::string>(standings.begin(), standings.begin() + 2)) << Log();
  EXPECT_FALSE(Store::Root()->GetBool(RanksController::BottomPath("score")));
  EXPECT_EQ(OwnRow(), own);

  // A drag to the end of the two rows brings page 2.
  ASSERT_TRUE(Until([&] {
    engine::Input::Drag(std::string(PAGE) + "/View", {0, 80});
    return Rows().size() == 4;
  })) << Log();
  EXPECT_EQ(Rows(), standings);
  EXPECT_TRUE(Store::Root()->GetBool(RanksController::BottomPath("score")));
  EXPECT_EQ(Store::Root()->GetInt(RanksController::PagePath("score")), 2);
}

TEST_F(RanksIntegrationTest, AfterAShiftOfMinusOneTheRoomIsOnYesterdaysBoard) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const JsonObjectPtr shifted = server->Control("rankShift", MakeObject({{"days", -1}}));
  ASSERT_TRUE(shifted && shifted->Get("ok") == JsonValue(true)) << WriteJson(JsonValue(shifted));
  ASSERT_NO_FATAL_FAILURE(PlayRoom());
  const std::vector<std::string> standings = Standings();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  // Today: nobody, the guest out of rank.
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Text(std::string(PAGE) + "/MyInfo/Index"), "");
  EXPECT_TRUE(Shown(std::string(PAGE) + "/MyInfo/OutRank"));

  engine::Input::Tap(std::string(PAGE) + "/DateButton");
  ASSERT_TRUE(Until([&] { return Rows().size() == 2; })) << Log();
  EXPECT_EQ(Text(std::string(PAGE) + "/DateButton/Text"), UIRank::TODAY_TEXT);
  EXPECT_EQ(Rows(), std::vector<std::string>(standings.begin(), standings.begin() + 2));
  EXPECT_EQ(OwnRow(), own);
  EXPECT_FALSE(Shown(std::string(PAGE) + "/MyInfo/OutRank"));
}

}  // namespace
}  // namespace qemo
