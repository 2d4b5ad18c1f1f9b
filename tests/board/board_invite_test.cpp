// Invitations: the join link, and the title and text of the room's rules per game,
// handed to the native share dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_table_fixture.h"
#include "board/invitation.h"
#include "services/bridge.h"
#include "support/scripted_host.h"

namespace qemo::test {
namespace {

// Holds a scripted native host that records each call made to it, so a test can compare the whole
// share call as one string.
class BoardInviteTest : public BoardTableTest {
 protected:
  BoardInviteTest() {
    // The factory must be in place before the first Bridge::Instance() below, because that call is
    // what leads to the scripted host being made and "host" being set.
    Bridge::UseHostFactory([this]() -> std::unique_ptr<INativeHost> {
      auto made = std::make_unique<ScriptedHost>();
      // The bridge owns the host. This raw pointer is only for scripting answers and reading the
      // recorded calls.
      host = made.get();
      host->answers["getChannel"] = JsonValue("ch1");
      return made;
    });
    Bridge::Instance();
    Store::Root()->Set("resource.joinRoomUrl", "https://j.example/join");
    Store::Root()->Set("resource.IconUrl", "mj.png");
    Store::Root()->Set("resource.SyIconUrl", "sy.png");
  }
  // The factory lambda captures this fixture, so it is taken out before the fixture is gone.
  ~BoardInviteTest() override { Bridge::UseHostFactory({}); }

  // A room 123456 with three seated players (seat 3 empty) and that configuration.
  void Room(const std::string& config) {
    // With an empty config the member is left out of the message altogether, which is how a test
    // gets a room without rules.
    Update(std::string(R"({"init": true, "id": "123456", )") + Counts(1, 0) +
           R"(, "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9}, {"id": 4, "uid": 0}])" +
           (config.empty() ? "" : R"(, "config": )" + config) + "}");
  }
  // The share the host was asked for: title, text, url and icon.
  std::string Shared() {
    // Drops what was recorded earlier, so that the second Take() returns only the calls of this
    // one Invite().
    host->Take();  // the channel
    Invitation::Invite();
    std::string calls = host->Take();
    const std::string prefix = R"(getChannel() shareUrl()";
    // Cuts off the prefix and the closing parenthesis. If the calls do not begin as expected they
    // are returned whole, so a failed comparison shows what the host really got.
    return calls.rfind(prefix, 0) == 0 ? calls.substr(prefix.size(), calls.size() - prefix.size() - 1) : calls;
  }
  static std::string Dic(const std::string& game, const std::string& payment, const std::string& ints) {
    return R"({"strData": [{"key": "gameType", "values": [")" + game + R"("]}, {"key": "paymentType", "values": [")" +
           payment + R"("]}], "intData": [)" + ints + "]}";
  }
  static std::string Int(const char* key, int value) {
    return std::string(R"({"key": ")") + key + R"(", "values": [)" + std::to_string(value) + "]}";
  }

  ScriptedHost* host = nullptr;
};

TEST_F(BoardInviteTest, AMahjongRoomListsItsRules) {
  // Each piece follows one value: phjp 0 gives 平胡只能自摸, ssy 1 gives 可胡十三幺, canFengHuSanBi 0 gives
  // 免封胡三比 and bonusCount 2 gives 买2匹马. hasZi 1 adds nothing.
  Room(Dic("qemo", "aa",
           Int("maxPlayers", 4) + "," + Int("maxRound", 8) + "," + Int("phjp", 0) + "," + Int("ssy", 1) + "," +
               Int("canFengHuSanBi", 0) + "," + Int("hasZi", 1) + "," + Int("bonusCount", 2)));
  EXPECT_EQ(Shared(),
            R"("房间号：123456   模式：Lindar麻将（房费均摊）   人数：3/4",)"
            R"("8局、平胡只能自摸、可胡十三幺、免封胡三比、买2匹马。",)"
            R"("https://j.example/join?action=join&code=123456&channel=ch1","mj.png")");
  EXPECT_EQ(Invitation::GetConfigPaymentTypeText(), "（房费均摊）");
}

TEST_F(BoardInviteTest, TheOtherMahjongPiecesAndAMissingPlayerCount) {
  // Without maxPlayers the count reads 3/0. The absent ssy and bonusCount add no piece, nor does
  // canFengHuSanBi 1, while hasZi 0 adds 无字.
  Room(Dic("other", "normal",
           Int("maxRound", 16) + "," + Int("phjp", 1) + "," + Int("canFengHuSanBi", 1) + "," + Int("hasZi", 0)));
  EXPECT_EQ(Shared(),
            R"("房间号：123456   模式：Lindar麻将   人数：3/0","16局、平胡可以接炮、无字。",)"
            R"("https://j.example/join?action=join&code=123456&channel=ch1","mj.png")");
}

// winRule 1 and 2 have wordings of their own, while 0 and 3 share 比头尾. Dealer types 1 to 5 each
// have a name, and 9 reads 投骰坐庄.
TEST_F(BoardInviteTest, ShuiYuRoomsNameTheirModeJokersWinRuleAndDealer) {
  struct Case {
    const char* game;
    int joker, winRule, dealer;
    const char* title;
    const char* text;
  } cases[] = {
      {"dhsy", 1, 2, 9, "房间号：123456   模式：大话水鱼   人数：3/4", "10局、有鬼、皆水鱼比鱼头、投骰坐庄。"},
      {"sy", 0, 1, 1, "房间号：123456   模式：经典水鱼   人数：3/4", "10局、无鬼、皆水鱼庄家赢、轮庄。"},
      {"sy", 0, 0, 2, "房间号：123456   模式：经典水鱼   人数：3/4", "10局、无鬼、皆水鱼比头尾、抢庄。"},
      {"sy", 0, 3, 3, "房间号：123456   模式：经典水鱼   人数：3/4", "10局、无鬼、皆水鱼比头尾、水鱼坐庄。"},
      {"sy", 0, 3, 4, "房间号：123456   模式：经典水鱼   人数：3/4", "10局、无鬼、皆水鱼比头尾、霸王庄。"},
      {"sy", 0, 3, 5, "房间号：123456   模式：经典水鱼   人数：3/4", "10局、无鬼、皆水鱼比头尾、翻牌坐庄。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " " + c.text);
    Room(Dic(c.game, "normal",
             Int("maxPlayers", 4) + "," + Int("maxRound", 10) + "," + Int("hasJoker", c.joker) + "," +
                 Int("winRule", c.winRule) + "," + Int("decideDealerType", c.dealer)));
    EXPECT_EQ(Shared(), "\"" + std::string(c.title) + "\",\"" + c.text +
                            R"(","https://j.example/join?action=join&code=123456&channel=ch1","sy.png")");
  }
  // A configured room with "normal" payment gives an empty text, as opposed to the nullopt of a
  // room without a configuration.
  EXPECT_EQ(Invitation::GetConfigPaymentTypeText(), "");
}

TEST_F(BoardInviteTest, WithoutAConfigurationNothingIsShared) {
  Room("");
  EXPECT_EQ(At("board.config"), "null");
  host->Take();
  Invitation::Invite();
  // Not even the channel is asked for when there is no configuration.
  EXPECT_EQ(host->Take(), "");
  EXPECT_EQ(Invitation::GetConfigPaymentTypeText(), std::nullopt);
}

}  // namespace
}  // namespace qemo::test
