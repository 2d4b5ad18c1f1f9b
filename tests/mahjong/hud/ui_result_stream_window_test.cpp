// The score stream of a room: rounds newest first on recycled rows, the rows made, the
// drag hint, the seated players' totals and the avatar requests.
#include "mahjong/hud/ui_result_stream_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/resources/texture.h"
#include "engine/runtime/argument.h"
#include "engine/widgets/scroll_view.h"
#include "mahjong/hud/result_fixture.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"

namespace qemo::mahjong::test {
namespace {

// Feeds round lists and player records to the score stream window and reads back what its rows and
// player lines show. Show prepares the room, opens the window, hands it the rounds as parsed JSON
// and steps the runtime, after which the rows can be inspected. The rounds fill the scrolling
// rows, whereas the players' totals come from board.players in the store, so tests of those set
// the store before opening the window.
class UIResultStreamWindowTest : public ResultTest {
 protected:
  UIResultStreamWindow* Show(const std::string& rounds) {
    Room(1);
    UIResultStreamWindow* w = Open<UIResultStreamWindow>("ResultStreamWindow");
    // An ASSERT can't be used in a function that returns a value, so the failure is recorded here
    // and the null pointer is guarded on the next line.
    EXPECT_NE(w, nullptr);
    if (w) w->SetWindowData(engine::Argument(ParseJson(rounds)));
    runtime.Step(0.1);
    return w;
  }
  // Rounds 1 to n, each with three seated players scoring round, -round and 0.
  static std::string Rounds(int n) {
    std::string text;
    for (int r = 1; r <= n; ++r) {
      // The uid 0 entry with score 99 sits between seated players on purpose: a row that failed to
      // skip it would show 99. Round 2 scores 2, -2 and 0 for uids 9, 5 and 7.
      text += std::string(text.empty() ? "" : ", ") + R"({"round": )" + std::to_string(r) + R"(, "players": [{"uid": 9, "score": )" +
              std::to_string(r) + R"(}, {"uid": 0, "score": 99}, {"uid": 5, "score": )" + std::to_string(-r) +
              R"(}, {"uid": 7, "score": 0}]})";
    }
    return "[" + text + "]";
  }
  static engine::GameObject* RowsOf(UIResultStreamWindow* w) { return w->Container->gameObject(); }
  // The rows' round labels in their places from the top.
  static std::string RoundLabels(UIResultStreamWindow* w) {
    std::vector<std::pair<float, std::string>> rows;
    for (engine::GameObject* row : Live(RowsOf(w))) {
      // Rows lie at falling y values, so the negated y sorts them from the top. Child order
      // wouldn't do, because recycled rows change places.
      rows.emplace_back(-row->LocalPosition().y, row->GetComponent<UIGameRound>()->Round->Text());
    }
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const auto& row : rows) text += (text.empty() ? "" : " ") + row.second;
    return text;
  }
  static std::string Line(UIPlayerStream* line) {
    // A line counts as cleared when its avatar is hidden and its nickname is empty; the scores are
    // not looked at.
    if (!Shown(line->Avatar.Get()) && line->Nickname->Text().empty()) return "cleared";
    return line->Nickname->Text() + (Shown(line->RoomOwner.Get()) ? "(owner)" : "") + " win " + Text(line->WinScore.Get()) +
           " lose " + Text(line->LoseScore.Get());
  }
};

TEST_F(UIResultStreamWindowTest, RoundsAreListedNewestFirst) {
  UIResultStreamWindow* w = Show(R"([{"round": 1}, {"round": 3, "players": [{"uid": 9, "score": 12}]}, {"round": 2}])");
  EXPECT_EQ(RoundLabels(w), "3 2 1");
  ASSERT_TRUE(w->Datas().has_value());
  // The stored data is sorted too, not just the rows: the input order was 1, 3, 2.
  EXPECT_EQ(WriteJson((*w->Datas())[0]->Get("round")), "3");
}

TEST_F(UIResultStreamWindowTest, OnlyTheRowsThatFitAndTwoMoreAreMade) {
  struct Case {
    int rounds;
    size_t rows;
    bool drag;
  };
  // Five rows fit, so 12 rounds make 5 + 2 = 7 rows, while 6 rounds stay below that limit and make
  // 6. The drag hint appears from the sixth round on, when there is something to scroll to.
  const Case cases[] = {{12, 7, true}, {6, 6, true}, {5, 5, false}, {0, 0, false}};
  for (const Case& c : cases) {
    UIResultStreamWindow* w = Show(Rounds(c.rounds));
    EXPECT_EQ(RowsOf(w)->ChildCount(), c.rows) << c.rounds;
    EXPECT_EQ(Shown(w->DragObject.Get()), c.drag) << c.rounds;
    // The container still counts all the rounds, however few rows were made.
    EXPECT_EQ(w->Container->RealItemCount(), c.rounds);
  }
}

TEST_F(UIResultStreamWindowTest, RecycledRowsShowTheirRoundsWhileScrolling) {
  UIResultStreamWindow* w = Show(Rounds(12));
  auto* view = w->Container->gameObject()->Parent()->GetComponent<engine::ScrollView>();
  for (int step = 0; step < 8; ++step) {
    // Eight moves of 130 add up to 1040, more than ten rows of 100, so the seven rows must be
    // reused. A move that is no multiple of the row height also leaves rows partly scrolled.
    view->MoveRelative({0, 130});
    for (engine::GameObject* row : Live(RowsOf(w))) {
      // A row at y -300 is in place 3 and must show round 12 - 3 = 9. Rounding absorbs small float
      // errors in the position.
      const int place = static_cast<int>(std::lround(-row->LocalPosition().y / 100));
      EXPECT_EQ(row->GetComponent<UIGameRound>()->Round->Text(), std::to_string(12 - place)) << "step " << step;
    }
  }
  // Scrolling must reuse the rows and add none.
  EXPECT_EQ(RowsOf(w)->ChildCount(), 7u);
}

TEST_F(UIResultStreamWindowTest, ARoundRowShowsTheSeatedPlayersScores) {
  UIResultStreamWindow* w = Show(Rounds(1) + "");
  UIGameRound* row = Live(RowsOf(w)).front()->GetComponent<UIGameRound>();
  std::string scores;
  for (const auto& label : row->Scores) scores += "[" + label.Get()->Text() + "]";
  // The skipped uid 0 entry leaves no gap, so the scores of uids 5 and 7 move up and the fourth
  // label stays empty.
  EXPECT_EQ(scores, "[1][-1][0][]");
  EXPECT_EQ(row->Data()->Get("round").NumberAsDouble(), 1);

  UIResultStreamWindow* bare = Show(R"([{"round": 4}])");
  row = Live(RowsOf(bare)).front()->GetComponent<UIGameRound>();
  EXPECT_EQ(row->Round->Text(), "4");
  // A round without players must leave its labels empty rather than fail.
  for (const auto& label : row->Scores) EXPECT_EQ(label.Get()->Text(), "");
}

TEST_F(UIResultStreamWindowTest, TotalsOfTheSeatedPlayersAndClearedLines) {
  Store::Root()->Set("board.players", ParseJson(R"([
    {"uid": 9, "nickname": "Ann", "isOwner": true, "score": 1, "portrait": ""},
    {"uid": 0, "nickname": "gone", "score": 5},
    {"uid": 5, "nickname": "Bo", "score": 0},
    {"uid": 7, "nickname": "Cy", "score": -20}])"));
  UIResultStreamWindow* w = Show(Rounds(2));
  // A score above zero goes to the win label, while zero and below go to the lose label. Ann shows
  // 1 from the store although her two rounds add up to 1 + 2 = 3. The uid 0 player is skipped,
  // which leaves the fourth line cleared.
  const char* expected[] = {"Ann(owner) win 1 lose hidden", "Bo win hidden lose 0", "Cy win hidden lose -20", "cleared"};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Line(w->Players[k].Get()), expected[k]) << k;
}

TEST_F(UIResultStreamWindowTest, TheRuleSummaryShowsTheRoomsConfiguration) {
  Store::Root()->Set("board.players", ParseJson(R"([{"uid": 9, "nickname": "Ann", "isOwner": true}, {"uid": 5}])"));
  Room(1);
  // Show isn't used here because it calls Room itself, and this configuration has to be set after
  // Room and before the window opens.
  Store::Root()->Set("board.config", ParseJson(R"({"intData": [{"key": "maxPlayers", "values": [3]},
      {"key": "maxRound", "values": [16]}, {"key": "hasZi", "values": [0]}, {"key": "phjp", "values": [0]}],
      "strData": [{"key": "paymentType", "values": ["aa"]}]})"));
  UIResultStreamWindow* w = Open<UIResultStreamWindow>("ResultStreamWindow");
  ASSERT_NE(w, nullptr);
  w->SetWindowData(engine::Argument(ParseJson(Rounds(1))));
  runtime.Step(0.1);
  engine::GameObject* panel = w->gameObject()->FindChild("Config");
  ASSERT_NE(panel, nullptr);
  auto text = [panel](const char* path) { return panel->FindChild(path)->GetComponent<engine::Label>()->Text(); };
  // The owner's name comes from the player marked isOwner, maxRound 16 gives 16局 and maxPlayers 3
  // gives 3人模式.
  EXPECT_EQ(text("Owner/Name") + " " + text("Round") + " " + text("Bonus") + " " + text("Rule") + " " +
                text("Payment/Type"),
            "Ann 16局 未买马 3人模式、平胡只能自摸、 无字模式 房费均摊");
  EXPECT_TRUE(Shown(panel));
}

TEST_F(UIResultStreamWindowTest, AnUnchangedAvatarAddressIsNotAskedForAgain) {
  UIResultStreamWindow* w = Show("[]");
  UIPlayerStream* direct = w->Players[0].Get();
  // An empty cache key puts this line on the direct path; the second line below keeps its key and
  // goes through the shared listener.
  direct->TextureCacheKey.clear();
  PlayerStreamData player(ParseJsonObject(R"({"nickname": "Ann", "portrait": "http://127.0.0.1:1/a.png", "score": 3})"));
  direct->SetData(player);
  auto picture = std::make_shared<engine::Texture>(2, 2, engine::TextureFormat::RGBA32);
  // The picture is set after the first SetData, so it survives just when the second call makes no
  // request.
  direct->Avatar->SetMainTexture(picture);
  direct->SetData(player);  // a second request would clear the picture first
  EXPECT_EQ(direct->Avatar->MainTexture(), picture);

  UIPlayerStream* queued = w->Players[1].Get();
  ASSERT_FALSE(queued->TextureCacheKey.empty());
  UIStoreTextureSetterListener* listener = UIStoreTextureSetterListener::Instance();
  // A request may be waiting or already started, so both counts are added to see it in either
  // state.
  const auto asked = [listener] { return listener->DownloadCount() + static_cast<int32_t>(listener->QueuedCount()); };
  const int32_t before = asked();
  queued->SetData(player);
  queued->SetData(player);
  // Two calls with the same address may add one request between them.
  EXPECT_EQ(asked(), before + 1);
}

}  // namespace
}  // namespace qemo::mahjong::test
