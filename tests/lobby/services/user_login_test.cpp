// The account service's login: the credential forms, what is kept and where, the answer
// codes, the WeChat road through the native host, logout and reconnection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/data_util.h"
#include "core/file_util.h"
#include "engine/platform/folders.h"
#include "engine/platform/protected_storage.h"
#include "lobby/services/user_fixture.h"
#include "net/session/network_controller.h"
#include "services/cache.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;
using engine::ProtectedStorage;

// Drives the account service through logins, logouts and reconnections, with the test playing the
// server and the native host, then checks what was sent, stored, logged and announced. A typical
// test stores credentials, connects, looks at the request with Sent, feeds a reply through Answer
// and compares Logins, Tokens and the scene. Logins yields only the states raised since its last
// call, so some tests call it bare to discard earlier ones. Sent gives the index of the newest
// request on a route, or -1 when there is none.
class UserLoginTest : public test::UserTest {};

TEST_F(UserLoginTest, AFirstStartWithoutCredentialGoesToTheLoginSceneAndSendsNothing) {
  User();
  Connect();
  EXPECT_EQ(Sent(UserController::LOGIN_ROUTE), -1);
  EXPECT_EQ(Logins(), "");
  EXPECT_EQ(SceneAfterLoads(), "Login");
}

TEST_F(UserLoginTest, AGuestLoginSendsTheDeviceCredentialOnceAndKeepsOnlyTheServerToken) {
  Connect();
  User()->Login(LoginType::Guest);
  const std::string device = DataUtil::GetDeviceId();
  // The whole message is compared as text, so the order token, client, deviceId, scene is fixed
  // along with the values. The credential is "guest:" followed by the device id, which also
  // travels on its own as "deviceId".
  EXPECT_EQ(SentMessage(UserController::LOGIN_ROUTE),
            R"({"token":"guest:)" + device + R"(","client":)" + WriteJson(JsonValue(NetworkController::GetClientInfo())) +
                R"(,"deviceId":")" + device + R"(","scene":")" + Navigation::Instance()->CurrentSceneName() + R"("})");
  EXPECT_EQ(Logins(), "Processing null");
  EXPECT_EQ(Tokens(), "null");  // the guest form is never stored

  Answer(UserController::LOGIN_ROUTE,
         R"({"code": 200, "token": "srv-T1", "playerInfo": {"uid": 7, "social": {"nickname": "n"}}, "cmds": [{"type": "probe"}]})");
  // The answer carries the bare "srv-T1"; the service puts "token:" before it when storing, so the
  // stored text can be sent unchanged as the credential of a later login.
  EXPECT_EQ(Tokens(), R"({"Guest":"token:srv-T1"})");
  EXPECT_EQ(Cache::GetString(UserController::AUTO_LOGIN_TYPE_KEY), "Guest");
  // The answer's social part names only the nickname, so sex reads as 0 and portrait as null. An
  // answer without a social part leaves these members out, as {"id":3} in the next test shows.
  EXPECT_EQ(Logins(), R"(Successful {"id":7,"nickname":"n","sex":0,"portrait":null})");
  EXPECT_TRUE(User()->Logined());
  EXPECT_TRUE(network->Logined());
  EXPECT_EQ(probes, 1);
  // The lobby entry follows, now that logined-only requests may go.
  EXPECT_EQ(SentMessage(UserController::ENTRY_ROUTE), R"({"sceneId":"","scene":")" +
                                                            Navigation::Instance()->CurrentSceneName() +
                                                            R"(","commonVersion":0,"sceneVersion":0})");
  // No plain copy anywhere, and neither credential in a log line.
  EXPECT_FALSE(fs::exists(Cache::GetCachePath(UserController::TOKENS_KEY)));
  EXPECT_EQ(AllLog().find("srv-T1"), std::string::npos) << AllLog();
  EXPECT_EQ(AllLog().find("guest:" + device), std::string::npos) << AllLog();
  // The device id the guest credential is made of is masked beside it, in the message and
  // in its client information, while the wire carries it (above).
  EXPECT_EQ(AllLog().find(device), std::string::npos) << AllLog();
  // Without this check the searches above would also pass if nothing about the login had been
  // logged.
  EXPECT_NE(AllLog().find(UserController::LOGIN_ROUTE), std::string::npos) << "the request is logged, masked";
}

TEST_F(UserLoginTest, AStoredTokenLogsInByItselfOnEveryConnectionAndLoginUsesItToo) {
  StoreTokens(R"({"Guest": "token:abc"})");
  User();
  Connect();
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "token:abc");
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "playerInfo": {"uid": 3}})");
  EXPECT_EQ(Logins(), R"(Processing null | Successful {"id":3})");

  // A reconnection logs in again: the previous profile rides on Processing, a second entry follows.
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connecting));
  // No Login call is made here: going through Connecting back to Connected is enough to make the
  // service log in again.
  Store::Root()->Set(NetworkController::STATE_PATH, static_cast<int32_t>(NetworkState::Connected));
  EXPECT_EQ(Logins(), R"(Processing {"id":3})");
  // The first login has already sent an entry request, so the count is taken before the answer and
  // the check below asks for exactly one more.
  const size_t entries = static_cast<size_t>(std::count_if(clients.Newest().sent.begin(), clients.Newest().sent.end(),
                                                           [](const auto& s) { return s.route == UserController::ENTRY_ROUTE; }));
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "playerInfo": {"uid": 3}})");
  EXPECT_EQ(Logins(), R"(Successful {"id":3})");
  EXPECT_EQ(std::count_if(clients.Newest().sent.begin(), clients.Newest().sent.end(),
                          [](const auto& s) { return s.route == UserController::ENTRY_ROUTE; }),
            static_cast<long>(entries + 1));
  // An answer without "token" left the stored credential and the type alone.
  EXPECT_EQ(Tokens(), R"({"Guest":"token:abc"})");

  // An explicit guest login prefers the stored token too; the device credential is not used while
  // a token for Guest is kept.
  User()->Login(LoginType::Guest);
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "token:abc");
}

TEST_F(UserLoginTest, AnOlderClientsPlainTokensFileLogsInOnceAndMovesIntoProtectedStorage) {
  const std::string plain = Cache::GetCachePath(UserController::TOKENS_KEY);
  // The file is laid down by hand before the service has run, so its folder has to exist first or
  // the write could not succeed.
  fs::create_directories(fs::path(plain).parent_path());
  FileUtil::WriteString(plain, R"({"Guest":"token:from-old"})");
  Connect();
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "token:from-old");
  EXPECT_FALSE(fs::exists(plain));
  // The text moves over unchanged and under the same key, so a later login reads it from protected
  // storage and no longer needs the plain file.
  EXPECT_EQ(ProtectedStorage::Get(UserController::TOKENS_KEY), R"({"Guest":"token:from-old"})");
}

// Each refusal ends in Errored, with the network not logined. Only 400 empties the credentials;
// after 500, 403, the text "200" or null the token stays for another try.
TEST_F(UserLoginTest, ARefusedLoginDropsTheTokenOnlyFor400AndAlwaysLeadsToTheLoginScene) {
  struct Case {
    const char* code;  // the answer's "code" member, as JSON text
    const char* tokensAfter;
  };
  for (const Case c : {Case{"400", "{}"}, Case{"500", R"({"Guest":"token:old"})"}, Case{"403", R"({"Guest":"token:old"})"},
                       Case{R"("200")", R"({"Guest":"token:old"})"}, Case{"null", R"({"Guest":"token:old"})"}}) {
    SCOPED_TRACE(c.code);
    // Each case needs a run of its own, because a dropped token, the probe count and the scene
    // reached would otherwise carry over into the next one.
    NewRun();
    StoreTokens(R"({"Guest": "token:old"})");
    User();
    Connect();
    // Discards the Processing of the automatic login, so that the check after the answer sees
    // Errored alone.
    Logins();
    Answer(UserController::LOGIN_ROUTE, R"({"code": )" + std::string(c.code) + R"(, "cmds": [{"type": "probe"}]})");
    EXPECT_EQ(Tokens(), c.tokensAfter);
    EXPECT_EQ(Logins(), "Errored null");
    EXPECT_FALSE(network->Logined());
    // The answer's commands run even though the login is refused, and they run once.
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(SceneAfterLoads(), "Login");
  }
}

TEST_F(UserLoginTest, AMalformedLoginAnswerWritesNoPartOfTheAccountAndNamesTheMember) {
  // The profile that LoggedIn leaves at the start of each case, and the expected one wherever a
  // case has a null user. Portrait is null because the social part gives no avatar; there are no
  // currency members because that answer has no currency part.
  constexpr const char* kBefore =
      R"({"id":7,"nickname":"n","sex":1,"portrait":null,"level":3,"experience":4,"nextExperience":5})";
  struct Case {
    const char* answer;   // JSON text; "null" for an answer that is no object
    const char* warning;  // the one warning line, as it begins after "UserController: "
    const char* state;    // of the login
    const char* user;     // "user" afterwards; null: as before
    const char* tokens;   // the stored credentials afterwards
  };
  // 2147483648 and -2147483649 each lie one step outside the int32 range. In the second case a
  // valid uid, nickname and cash stand beside the bad level, so a service that wrote members as it
  // read them would leave a changed "user" behind. A refused answer also keeps the old token T,
  // while a profile that is merely no object still lets T2 replace it.
  const Case cases[] = {
      // A number outside its field's range refuses the whole answer, the token included.
      {R"({"code": 200, "token": "T2", "playerInfo": {"uid": 1e300, "social": {"nickname": "x"}}})",
       R"(refused the answer's player information: "playerInfo.uid" 1e+300 lies outside)", "Errored", nullptr,
       R"({"Guest":"token:T"})"},
      {R"({"code": 200, "token": "T2", "playerInfo": {"uid": 8, "social": {"nickname": "x"},
          "currency": {"cash": 9}, "level": {"level": 2147483648}}})",
       R"(refused the answer's player information: "playerInfo.level.level" 2147483648 lies outside)", "Errored",
       nullptr, R"({"Guest":"token:T"})"},
      {R"({"code": 200, "playerInfo": {"uid": 8, "social": {"sex": -2147483649}}})",
       R"(refused the answer's player information: "playerInfo.social.sex" -2147483649 lies outside)", "Errored",
       nullptr, R"({"Guest":"token:T"})"},
      // A profile that is no object is left alone; the login goes on.
      {R"({"code": 200, "token": "T2", "playerInfo": "7"})", R"(the answer's "playerInfo" is text, not an object)",
       "Successful", nullptr, R"({"Guest":"token:T2"})"},
      {R"({"code": 200, "playerInfo": null})", R"(the answer's "playerInfo" is null, not an object)", "Successful",
       nullptr, R"({"Guest":"token:T"})"},
      {R"({"code": 200, "playerInfo": [7]})", R"(the answer's "playerInfo" is an array, not an object)", "Successful",
       nullptr, R"({"Guest":"token:T"})"},
      // An id that is no positive whole number is read as the typed read has it.
      {R"({"code": 200, "playerInfo": {"uid": 12.5}})",
       R"(the answer's "playerInfo.uid" 12.5 is not a positive whole number; the id is 12)", "Successful",
       R"({"id":12,"nickname":"n","sex":1,"portrait":null,"level":3,"experience":4,"nextExperience":5})",
       R"({"Guest":"token:T"})"},
      {R"({"code": 200, "playerInfo": {"uid": -3}})",
       R"(the answer's "playerInfo.uid" -3 is not a positive whole number; the id is -3)", "Successful",
       R"({"id":-3,"nickname":"n","sex":1,"portrait":null,"level":3,"experience":4,"nextExperience":5})",
       R"({"Guest":"token:T"})"},
      {R"({"code": 200, "playerInfo": {"uid": "7"}})",
       R"(the answer's "playerInfo.uid" "7" is not a positive whole number; the id is 0)", "Successful",
       R"({"id":0,"nickname":"n","sex":1,"portrait":null,"level":3,"experience":4,"nextExperience":5})",
       R"({"Guest":"token:T"})"},
      // A code that is no number, or none that any answer has, fails the login.
      {R"({"code": "200", "token": "T2", "playerInfo": {"uid": 9}})",
       R"(the answer of lobby.handler.login has the "code" "200", not a number; the login failed)", "Errored",
       nullptr, R"({"Guest":"token:T"})"},
      {R"({"code": 1e300, "playerInfo": {"uid": 9}})",
       R"(the answer of lobby.handler.login has the "code" 1e+300, outside every answer code; the login failed)",
       "Errored", nullptr, R"({"Guest":"token:T"})"},
      {"null", "the answer of lobby.handler.login is not an object; the login failed", "Errored", nullptr,
       R"({"Guest":"token:T"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    NewRun();
    LoggedIn(R"({"uid": 7, "social": {"nickname": "n", "sex": 1}, "level": {"level": 3, "exp": 4, "nextExp": 5}})");
    ASSERT_EQ(At("user"), kBefore);
    // Taken after the set-up login, so that the difference below counts only the warnings this
    // answer causes.
    const size_t warnings = log.Count(engine::LogLevel::Warning, "UserController: ");
    User()->Login(LoginType::Guest);
    const int index = Sent(UserController::LOGIN_ROUTE);
    // Stops here when no request went out, since -1 turned into size_t would be a huge index.
    ASSERT_GE(index, 0);
    clients.Newest().Answer(static_cast<size_t>(index),
                            std::string(c.answer) == "null" ? nullptr : ParseJsonObject(c.answer));
    Frames(1);  // the answer is handled in a frame hook: nothing may escape from it
    EXPECT_EQ(At("user"), c.user ? c.user : kBefore);
    EXPECT_EQ(Tokens(), c.tokens);
    // Processing carries the profile from before the login and the final state the one after it.
    // For uid 12.5 that is id 7 first and then id 12, with the nickname and the levels untouched.
    EXPECT_EQ(Logins(), std::string("Processing ") + kBefore + " | " + c.state + " " + (c.user ? c.user : kBefore));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, std::string("UserController: ") + c.warning), 1u) << AllLog();
    // The check before this one finds the expected warning once; this one makes sure that the
    // service gave no second, different warning for the same answer.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "UserController: ") - warnings, 1u) << AllLog();
    EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u) << AllLog();
  }
}

// The only token kept belongs to Wechat, but the automatic login looks under the type the
// preference gives. Guest has no token there, so nothing is sent and the player has to choose on
// the login scene.
TEST_F(UserLoginTest, AWechatTokenIsNotUsedWhileTheAutoLoginTypeIsGuest) {
  StoreTokens(R"({"Wechat": "token:w"})");
  Cache::SetString(UserController::AUTO_LOGIN_TYPE_KEY, "NoSuchType");  // reads as Guest
  User();
  Connect();
  EXPECT_EQ(Sent(UserController::LOGIN_ROUTE), -1);
  EXPECT_EQ(SceneAfterLoads(), "Login");
}

TEST_F(UserLoginTest, WechatAsksTheNativeHostOnlyWithoutAStoredToken) {
  Connect();
  // Empties what the host has been asked so far, so that the next Take shows only the calls Login
  // makes.
  host->Take();
  User()->Login(LoginType::Wechat);
  EXPECT_NE(host->Take().find("authorizeWechat()"), std::string::npos);
  // The login request waits for the host: nothing goes to the server until an authorization has
  // come back.
  EXPECT_EQ(Sent(UserController::LOGIN_ROUTE), -1);
  test::ScriptedHost::Send("OnWechatAuthorized", R"({"code": 0, "authorization": "wx-code-9"})");
  Frames(1);
  // The authorization goes to the server behind "wx:", so "wx-code-9" becomes "wx:wx-code-9".
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "wx:wx-code-9");
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "token": "wt"})");
  // What is kept is the server's token, filed under the login type, and not the authorization. The
  // answer needs no "playerInfo" for this.
  EXPECT_EQ(Tokens(), R"({"Wechat":"token:wt"})");
  EXPECT_EQ(User()->AutoLoginType(), LoginType::Wechat);
  EXPECT_EQ(AllLog().find("wx-code-9"), std::string::npos) << AllLog();

  // Now the stored token goes without the host.
  User()->Login(LoginType::Wechat);
  EXPECT_EQ(host->Take().find("authorizeWechat"), std::string::npos);
  EXPECT_EQ(JsonUtil::Get<std::string>(clients.Newest().sent[Sent(UserController::LOGIN_ROUTE)].message, "token"),
            "token:wt");
}

TEST_F(UserLoginTest, AWechatAuthorisationThatFailsOrIsCancelledRaisesItsState) {
  struct Case {
    int code;
    const char* logins;
    bool toLogin;
  };
  // Code -2 counts as a cancellation and leaves the player on the current scene; -100 and -4 count
  // as errors and lead to the login scene.
  for (const Case c : {Case{-2, "Canceled null", false}, Case{-100, "Errored null", true}, Case{-4, "Errored null", true}}) {
    SCOPED_TRACE(c.code);
    NewRun();
    Cache::SetString(UserController::AUTO_LOGIN_TYPE_KEY, "Wechat");
    StoreTokens(R"({"Wechat": "token:w"})");  // the auto-login keeps the scene where it is
    Connect();
    Answer(UserController::LOGIN_ROUTE, R"({"code": 200})");
    // Gives the scene changes that follow the login time to finish before the current scene is
    // noted below.
    Frames(20);
    Logins();
    // With the token still stored, Login would send it and not ask the host, and the authorisation
    // result would not be tested.
    StoreTokens("{}");
    const std::string before = Navigation::Instance()->CurrentSceneName();
    User()->Login(LoginType::Wechat);
    test::ScriptedHost::Send("OnWechatAuthorized", R"({"code": )" + std::to_string(c.code) + "}");
    Frames(1);
    // No Processing comes before the result, since no login request has been sent yet. The profile
    // is null because the earlier answer held no "playerInfo".
    EXPECT_EQ(Logins(), c.logins);
    EXPECT_EQ(SceneAfterLoads(), c.toLogin ? std::string("Login") : before);
  }
}

TEST_F(UserLoginTest, LogoutDropsOnlyTheAutoLoginTypesTokenAndClearsTheProfile) {
  // No auto-login type is set, so it reads as Guest: the connection logs in with "token:g", and
  // that is the entry Logout removes.
  StoreTokens(R"({"Guest": "token:g", "Wechat": "token:w"})");
  Connect();
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "playerInfo": {"uid": 5}})");
  Logins();
  User()->Logout();
  EXPECT_EQ(Tokens(), R"({"Wechat":"token:w"})");
  EXPECT_EQ(At("user"), "null");
  EXPECT_FALSE(User()->Logined());
  EXPECT_EQ(Logins(), "logouted");
  EXPECT_FALSE(network->Logined());
  // The login answer had no "token", so the type was not written then, and Logout does not write
  // it either.
  EXPECT_EQ(Cache::GetString(UserController::AUTO_LOGIN_TYPE_KEY), "");  // the preference itself stays as it was
  EXPECT_EQ(SceneAfterLoads(), "Login");
}

TEST_F(UserLoginTest, ATokenThatProtectedStorageCannotKeepIsDroppedNeverWrittenPlain) {
  // A key file others can read is refused, so nothing can be stored.
  ASSERT_TRUE(ProtectedStorage::Put("probe", "x"));
  // The Put above has to come first: it makes sure the key file exists, and changing the
  // permissions of a missing file would throw. The new mode is 0644.
  fs::permissions(fs::path(engine::Folders::DataFolder()) / ProtectedStorage::kKeyFileName, fs::perms::owner_read |
                      fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  Connect();
  User()->Login(LoginType::Guest);
  Answer(UserController::LOGIN_ROUTE, R"({"code": 200, "token": "srv-T2", "playerInfo": {"uid": 8}})");
  EXPECT_EQ(At("user.id"), "8");  // the login goes on
  // Failing to keep the token does not fail the login: this session is Successful, and only the
  // stored credential is lacking for a later start.
  EXPECT_EQ(Logins(), R"(Processing null | Successful {"id":8})");
  EXPECT_EQ(Tokens(), "null");
  EXPECT_FALSE(fs::exists(Cache::GetCachePath(UserController::TOKENS_KEY)));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "could not be kept"), 1u) << AllLog();
  EXPECT_EQ(AllLog().find("srv-T2"), std::string::npos);
  // Searches the contents of the files under the test's whole folder, so a copy under a name other
  // than that of the tokens file would be found too.
  for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(FileUtil::ReadString(entry.path().string()).value_or("").find("srv-T2"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace qemo
