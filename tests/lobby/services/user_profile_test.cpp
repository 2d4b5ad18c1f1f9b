// The profile under "user": the player information, the currency updates (also through
// the server's "currency" command) and the adult flag the online-time limit reads.
#include <gtest/gtest.h>

#include <string>

#include "launch/app.h"
#include "lobby/services/user_fixture.h"
#include "ui/windows/limit/overdose_preventor.h"

namespace qemo {
namespace {

// Feeds player information and currency updates to the account service and reads the results back
// from the store under "user". Info wraps a profile in an answer with code 200 and hands it
// straight to ProcessPlayerInfo, so no login request is needed; currencies arrive through
// ProcessCurrency or as command text. Updates within a test build on one another, so the order of
// calls and of table rows matters.
class UserProfileTest : public test::UserTest {
 protected:
  void Info(const std::string& playerInfo) {
    User()->ProcessPlayerInfo(ParseJsonObject(R"({"code": 200, "playerInfo": )" + playerInfo + "}"));
  }
};

TEST_F(UserProfileTest, ThePlayerInformationFillsEveryProfilePath) {
  Info(R"({"uid": 42, "social": {"nickname": "阿明", "sex": 1, "avatar": "http://a/p.png"},
           "identity": {"idCard": "1101", "phone": "139"},
           "currency": {"cash": 10, "luck": 2.5, "PkCard": 3, "practiceScore": 100},
           "level": {"level": 4, "exp": 50, "nextExp": 80}})");
  // The store uses other names than the answer: cash becomes goldCoins, luck lucks, idCard
  // identity, exp experience. Currencies are kept as doubles, so 10 reads back as 10.0, while the
  // levels stay whole numbers.
  EXPECT_EQ(At("user"), R"({"id":42,"nickname":"阿明","sex":1,"portrait":"http://a/p.png","identity":"1101",)"
                        R"("identitySubmitted":true,"phone":"139","goldCoins":10.0,"lucks":2.5,"pkCards":3.0,)"
                        R"("practiceScore":100.0,"level":4,"experience":50,"nextExperience":80})");
  UserController* user = User();
  EXPECT_EQ(user->Id(), 42);
  EXPECT_EQ(user->Nickname(), "阿明");
  EXPECT_EQ(user->Portrait(), "http://a/p.png");
  EXPECT_DOUBLE_EQ(user->Lucks(), 2.5);
  EXPECT_EQ(user->NextExperience(), 80);
  EXPECT_TRUE(user->Adult());
}

TEST_F(UserProfileTest, PartsThatAreMissingOrOfAnotherShapeLeaveTheStoredValues) {
  Info(R"({"uid": 1, "identity": {"idCard": "1101", "phone": "139"}, "currency": {"cash": 5},
           "level": {"level": 4, "exp": 50, "nextExp": 80}})");
  struct Case {
    const char* info;
    const char* path;
    const char* expected;
  };
  // The rows run on one store without a reset. The first empties the identity, so the third, which
  // gives only a phone, still finds "". A part that is present but lacks a member differs from a
  // missing part: social without a nickname stores null.
  const Case cases[] = {
      // An empty identity is stored and is no submission; without the key nothing changes.
      {R"({"uid": 1, "identity": {"idCard": ""}})", "user.identitySubmitted", "false"},
      {R"({"uid": 1, "identity": {"idCard": ""}})", "user.phone", R"("139")"},
      {R"({"uid": 1, "identity": {"phone": "138"}})", "user.identity", R"("")"},
      {R"({"uid": 1, "identity": {"phone": "138"}})", "user.phone", R"("138")"},
      {R"({"uid": 1, "level": 9})", "user.level", "4"},
      {R"({"uid": 1, "currency": {"luck": 1}})", "user.goldCoins", "5.0"},
      {R"({"uid": 1, "social": {"sex": 2}})", "user.nickname", "null"},
      {R"({"social": {"nickname": "x"}})", "user.id", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    Info(c.info);
    EXPECT_EQ(At(c.path), c.expected);
  }
  // No "playerInfo" at all changes nothing.
  User()->ProcessPlayerInfo(ParseJsonObject(R"({"code": 200})"));
  // The 0 comes from the last row, whose profile had no uid.
  EXPECT_EQ(At("user.id"), "0");
}

TEST_F(UserProfileTest, LevelsAreWrittenOnlyWhenTheyChange) {
  Info(R"({"uid": 1, "level": {"level": 4, "exp": 50, "nextExp": 80}})");
  int announced = 0;
  Store::Root()->Updated(this, "user.level", [&](Store*, ObserverCallbackEventArgs&) { ++announced; });
  // Drops whatever the registration itself may have announced, so that only later writes count.
  announced = 0;
  // Only the experience changes, from 50 to 60, so observers of the level must hear nothing.
  Info(R"({"uid": 1, "level": {"level": 4, "exp": 60, "nextExp": 80}})");
  EXPECT_EQ(announced, 0);
  Info(R"({"uid": 1, "level": {"level": 5, "exp": 60, "nextExp": 80}})");
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(At("user.experience"), "60");
}

TEST_F(UserProfileTest, CurrencyCommandsSetOrAddDoublesAndLeaveUnnamedOnes) {
  User()->ProcessCurrency(ParseJsonObject(R"({"currency": {"cash": 100, "luck": 7, "PkCard": 2, "practiceScore": 1}})"),
                          false);
  struct Case {
    const char* command;
    const char* currencies;  // cash luck PkCard practiceScore
  };
  // Each row starts from the result of the one before. Cash goes 100 + 5 = 105, then 105 + 0.5 =
  // 105.5; luck goes 7 - 2.25 = 4.75 and is at last set to 0. That last row shows that a value of
  // 0 is written and not taken as absent.
  const Case cases[] = {
      // The int and double buckets of a command both count; delta 0 sets, non-zero adds.
      {"currency://keys=cash/cash=5/delta=1", "105.0 7.0 2.0 1.0"},
      {"currency://keys=cash&luck/cash=0.5/luck=-2.25/delta=1", "105.5 4.75 2.0 1.0"},
      {"currency://keys=PkCard&practiceScore/PkCard=9/practiceScore=3.5/delta=0", "105.5 4.75 9.0 3.5"},
      {"currency://keys=luck/luck=0/delta=0", "105.5 0.0 9.0 3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CommandController::Instance()->ProcessCommand(std::string_view(c.command));
    EXPECT_EQ(At("user.goldCoins") + " " + At("user.lucks") + " " + At("user.pkCards") + " " + At("user.practiceScore"),
              c.currencies);
  }
}

TEST_F(UserProfileTest, ACurrencyThatIsNoNumberIsSkippedWithAWarning) {
  User()->ProcessCurrency(ParseJsonObject(R"({"currency": {"cash": 100}})"), false);
  // With true the amounts are added: luck was not stored before, so it counts from 0 and becomes
  // 1.0. The unusable cash does not stop the luck beside it.
  User()->ProcessCurrency(ParseJsonObject(R"({"currency": {"cash": "lots", "luck": 1}})"), true);
  EXPECT_EQ(At("user.goldCoins"), "100.0");
  EXPECT_EQ(At("user.lucks"), "1.0");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"cash\" is no number"), 1u);
  User()->ProcessCurrency(ParseJsonObject(R"({"cash": 5})"), false);  // no "currency": nothing
  EXPECT_EQ(At("user.goldCoins"), "100.0");
}

TEST_F(UserProfileTest, TheOnlineTimeLimitAsksTheAccountServiceWhetherThePlayerIsAdult) {
  Store::Root()->Set("resource.enables.fcm", true);
  OverdosePreventor* limit = OverdosePreventor::Instance();
  limit->ReadAdult = [] { return UserController::Instance()->Adult(); };
  // One past the limit. The elapsed time then stays the same for the three checks, so only the
  // adult flag can change their outcome.
  limit->UpdateElapsedTime(static_cast<float>(OverdosePreventor::TOTAL_TIME + 1));
  EXPECT_TRUE(limit->CheckOverdosed(false));
  // A non-empty idCard makes the player an adult, which lifts the limit at the next check without
  // any further call.
  Info(R"({"uid": 1, "identity": {"idCard": "1101"}})");
  EXPECT_FALSE(limit->CheckOverdosed(false));
  Info(R"({"uid": 1, "identity": {"idCard": ""}})");
  // The empty idCard takes the adult flag away again, so the limit reads the present profile and
  // not a remembered answer.
  EXPECT_TRUE(limit->CheckOverdosed(false));
}

}  // namespace
}  // namespace qemo
