// The account service: signs the player in once the connection is up (with the stored
// server token of the auto-login type, else through the login scene's buttons), keeps the
// player's profile and currencies under the root path "user" (null or absent: logged
// out), and answers the account keys (agreement and customer-service pages, identity,
// feedback, alms, share rewards, entering and going back to the lobby).
//
// Credentials: "guest:" + device id and "wx:" + WeChat authorisation code are sent once;
// only the server's answer "token:" + token is kept, per login type, in the protected
// "Tokens" object of the cache. A token that cannot be kept is dropped with a warning,
// never written anywhere else. No credential reaches a log line.
//
// Main thread only: every answer, observer and native result arrives there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/operation.h"
#include "services/cache.h"
#include "store/store.h"

namespace qemo {

enum class LoginType : int32_t { Guest = 0, Wechat = 1 };

template <>
struct EnumNames<LoginType> {
  static constexpr std::array names{std::pair{LoginType::Guest, "Guest"}, std::pair{LoginType::Wechat, "Wechat"}};
};

class UserController : public SingletonStore<UserController> {
 public:
  static constexpr const char* USER_PATH = "user";
  static constexpr const char* AUTO_LOGIN_TYPE_KEY = "AutoLoginType";
  static constexpr const char* TOKENS_KEY = "Tokens";
  static constexpr const char* GUEST_CREDENTIAL_PREFIX = "guest:";
  static constexpr const char* WECHAT_CREDENTIAL_PREFIX = "wx:";
  static constexpr const char* TOKEN_CREDENTIAL_PREFIX = "token:";
  // The profile under "user" (its id is StorePath::USER_ID); the identity-card number and
  // the phone are never shown in the clear.
  static constexpr const char* NICKNAME_PATH = "user.nickname";
  static constexpr const char* SEX_PATH = "user.sex";
  static constexpr const char* PORTRAIT_PATH = "user.portrait";
  static constexpr const char* IDENTITY_PATH = "user.identity";
  static constexpr const char* PHONE_PATH = "user.phone";
  static constexpr const char* LEVEL_PATH = "user.level";
  static constexpr const char* EXPERIENCE_PATH = "user.experience";
  static constexpr const char* NEXT_EXPERIENCE_PATH = "user.nextExperience";
  // The currencies under "user".
  static constexpr const char* GOLD_COINS_PATH = "user.goldCoins";
  static constexpr const char* LUCKS_PATH = "user.lucks";
  static constexpr const char* PK_CARDS_PATH = "user.pkCards";
  static constexpr const char* PRACTICE_SCORE_PATH = "user.practiceScore";

  // Routes of the lobby server.
  static constexpr const char* LOGIN_ROUTE = "lobby.handler.login";
  static constexpr const char* ENTRY_ROUTE = "lobby.handler.entry";
  static constexpr const char* IDENTITY_ROUTE = "lobby.handler.updateIdCardInfo";
  static constexpr const char* FEEDBACK_ROUTE = "lobby.feedback.sendFeedback";
  static constexpr const char* ALMS_ROUTE = "lobby.helpcash.give";
  static constexpr const char* SHARE_REWARDS_ROUTE = "lobby.shareRewards.share";

  // API keys, registered on the root store.
  static constexpr const char* SHOW_AGREEMENT = "user.show.agreement";
  static constexpr const char* SHOW_LIVE800 = "user.show.live800";
  static constexpr const char* SUBMIT_IDENTITY = "user.submit.identity";
  static constexpr const char* SUBMIT_FEEDBACK = "user.submit.feedback";
  static constexpr const char* GET_ALMS = "user.get.alms";
  static constexpr const char* GET_SHARE_REWARDS = "user.get.shareRewards";
  // Events, raised from the service's store and heard on the root.
  static constexpr const char* SUBMITTED_FEEDBACK = "user.submitted.feedback";
  static constexpr const char* GOT_SHARE_REWARDS = "user.got.shareRewards";
  // The layers below also name the id, the login and logout, entering and going back to the
  // lobby and the identity flag: those are StorePath::USER_….

  ~UserController() override;

  // ---- Login.
  // The stored token of that type, else a fresh guest or WeChat credential.
  void Login(LoginType type);
  // False, doing nothing, when the auto-login type has no stored credential.
  bool AutoLogin();
  // The login scene, the auto-login type's credential dropped, "user" null, "user.logouted".
  void Logout();
  bool Logined() const;
  // The live object at "user"; null when logged out.
  JsonObjectPtr User() const;
  void SetUser(const JsonObjectPtr& user);
  // The preference "AutoLoginType" by name; Guest when missing or unknown.
  LoginType AutoLoginType() const;
  void SetAutoLoginType(LoginType type);

  // ---- Profile. Getters give 0, false or "" when the value is missing.
  int32_t Id() const;
  void SetId(int32_t id);
  std::string Nickname() const;
  // None writes null.
  void SetNickname(const std::optional<std::string>& nickname);
  int32_t Sex() const;
  void SetSex(int32_t sex);
  std::string Portrait() const;
  void SetPortrait(const std::optional<std::string>& portrait);
  // The identity-card number.
  std::string Identity() const;
  void SetIdentity(const std::optional<std::string>& identity);
  bool IdentitySubmitted() const;
  void SetIdentitySubmitted(bool submitted);
  std::string Phone() const;
  void SetPhone(const std::optional<std::string>& phone);
  double GoldCoins() const;
  void SetGoldCoins(double value);
  double Lucks() const;
  void SetLucks(double value);
  // Room cards.
  double PkCards() const;
  void SetPkCards(double value);
  double PracticeScore() const;
  void SetPracticeScore(double value);
  // The three level setters write only a value that differs from the stored one.
  int32_t Level() const;
  void SetLevel(int32_t level);
  int32_t Experience() const;
  void SetExperience(int32_t experience);
  int32_t NextExperience() const;
  void SetNextExperience(int32_t nextExperience);
  // The online-time limit exempts adults: those who submitted identity data.
  bool Adult() const;

  // message["currency"]: "cash", "luck", "PkCard", "practiceScore", each present one read
  // as a double (added to the stored value when isDelta) and stored. A present value that
  // is no number is skipped with a warning. No "currency" object: nothing.
  void ProcessCurrency(const JsonObjectPtr& message, bool isDelta);
  // The profile from answer["playerInfo"]; nothing without it or when it is no object.
  // False, writing nothing, when a whole number in it lies outside its field's range:
  // every field is read before the first is written. Malformed parts are logged.
  bool ProcessPlayerInfo(const JsonObjectPtr& answer);

 private:
  friend class SingletonStore<UserController>;
  UserController();

  // ---- Stored credentials.
  std::optional<std::string> GetToken(LoginType type) const;
  void SetToken(LoginType type, const std::string& token);
  void RemoveToken(LoginType type);
  // An empty object when missing or unreadable.
  JsonObjectPtr GetTokens() const;
  void SetTokens(const JsonObjectPtr& tokens);

  // ---- The login road.
  void GetAuthorizationAndLogin(LoginType type);
  void GetAuthorizationFromGuestAndLogin();
  void GetAuthorizationFromWechatAndLogin();
  void RequestLogin(LoginType type, const std::string& authorizationOrToken);
  void OnLoginResponded(LoginType type, const JsonObjectPtr& answer);
  // The answer's "code" as a number; none, with a warning, for an answer that is no
  // object or a "code" that is missing, not a number or out of range.
  static std::optional<int32_t> LoginAnswerCode(const JsonObjectPtr& answer);
  void ProcessToken(LoginType type, const JsonObjectPtr& answer);
  // Raises "user.logined" with a new Operation in that state whose Result is "user"
  // (a JsonObjectPtr, null when logged out); Errored also leads to the login scene.
  void OnLogined(OperationState state);
  void OnLogouted();
  void OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e);

  // ---- Account keys.
  void RegisterKeys();
  void OnShowAgreement(Store* sender, ObserverCallbackEventArgs& e);
  void OnShowLive800(Store* sender, ObserverCallbackEventArgs& e);
  void OnSubmitIdentity(Store* sender, ObserverCallbackEventArgs& e);
  void OnSubmitFeedback(Store* sender, ObserverCallbackEventArgs& e);
  void OnEnterLobby(Store* sender, ObserverCallbackEventArgs& e);
  void OnGoBackLobby(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetAlms(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetShareRewards(Store* sender, ObserverCallbackEventArgs& e);
  void RunCommands(const JsonObjectPtr& answer);
};

}  // namespace qemo
