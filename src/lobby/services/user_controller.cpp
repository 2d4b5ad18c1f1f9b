/*
 * Runs the player's account: it logs in with a kept token or a fresh credential, holds the profile
 * in the store and answers the account keys raised on the root store. A connection update starts
 * AutoLogin; RequestLogin leads to OnLoginResponded, which writes the profile, keeps the new
 * token, tells the observers and enters the lobby. Credentials live in the cache as one object
 * keyed by login type, apart from the profile. Currency commands and profile answers meet in
 * ProcessCurrency, so both follow the same rules.
 */
#include "lobby/services/user_controller.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "services/bridge.h"
#include "services/configuration.h"
#include "store/store_path.h"

#define PATCH_CLASS UserController

namespace qemo {

namespace {

// The result is the name under which GetToken and SetToken file a credential, so renaming an enum
// entry would orphan tokens already cached. A value missing from the name table is filed as Guest.
const char* TypeName(LoginType type) {
  for (const auto& [member, name] : EnumNames<LoginType>::names) {
    if (member == type) return name;
  }
  return "Guest";
}

}  // namespace

UserController::UserController() {
  PATCHABLE_VOID(UserController);
  Root()->Updated(
      this, NetworkController::STATE_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateUpdated(sender, e); }, 0);
  RegisterKeys();
  // Currency commands reach the same method the profile uses. The hook captures this object, so it
  // has to be cleared before the object is gone, as the destructor does.
  CommandController::Instance()->ProcessCurrency = [this](const JsonObjectPtr& message, bool isDelta) {
    ProcessCurrency(message, isDelta);
  };
}

UserController::~UserController() {
  // The command interpreter was made first and goes after this service.
  Root()->Unregister(this);
  CommandController::Instance()->ProcessCurrency = nullptr;
}

// ---- Login.

void UserController::Login(LoginType type) {
  PATCHABLE_VOID(Login, type);
  // A kept token spares the player a new authorization. A token the server refused with code 400
  // has been removed by OnLoginResponded, so the next call takes the other branch.
  if (std::optional<std::string> token = GetToken(type); token && !token->empty()) {
    RequestLogin(type, *token);
  } else {
    GetAuthorizationAndLogin(type);
  }
}

// True means that a request was sent, not that the login succeeded; the outcome comes later
// through OnLogined. False means there was no usable token, and the caller then shows the login
// page.
bool UserController::AutoLogin() {
  PATCHABLE(AutoLogin);
  const LoginType type = AutoLoginType();
  std::optional<std::string> token = GetToken(type);
  if (!token || token->empty()) return false;
  RequestLogin(type, *token);
  return true;
}

void UserController::Logout() {
  PATCHABLE_VOID(Logout);
  Navigation::Instance()->NavigateToLogin(true);
  // Takes away the token of the automatic login type alone; a token kept for the other type stays.
  // Without this step the next connection would log the player straight back in.
  RemoveToken(AutoLoginType());
  // The user goes before the event, so observers of the logout already find Logined false.
  SetUser(nullptr);
  OnLogouted();
}

// There is no separate flag: the player counts as logged in while an object stands at USER_PATH,
// which SetUser with null takes away.
bool UserController::Logined() const {
  PATCHABLE(Logined);
  return User() != nullptr;
}

JsonObjectPtr UserController::User() const {
  PATCHABLE(User);
  return GetObject(USER_PATH);
}

void UserController::SetUser(const JsonObjectPtr& user) {
  PATCHABLE_VOID(SetUser, user);
  Set(USER_PATH, user ? JsonValue(user) : JsonValue());
}

LoginType UserController::AutoLoginType() const {
  PATCHABLE(AutoLoginType);
  // Guest is the fallback until ProcessToken has stored a type, so a first start looks for a guest
  // token.
  return Cache::GetEnum(AUTO_LOGIN_TYPE_KEY, LoginType::Guest);
}

void UserController::SetAutoLoginType(LoginType type) {
  PATCHABLE_VOID(SetAutoLoginType, type);
  Cache::SetEnum(AUTO_LOGIN_TYPE_KEY, type);
}

// ---- Stored credentials.

std::optional<std::string> UserController::GetToken(LoginType type) const {
  PATCHABLE(GetToken, type);
  return JsonUtil::Get<std::optional<std::string>>(GetTokens(), TypeName(type));
}

void UserController::SetToken(LoginType type, const std::string& token) {
  PATCHABLE_VOID(SetToken, type, token);
  // The whole object is read, changed and written back, so that the token of the other login type
  // survives.
  JsonObjectPtr tokens = GetTokens();
  tokens->Set(TypeName(type), JsonValue(token));
  SetTokens(tokens);
}

void UserController::RemoveToken(LoginType type) {
  PATCHABLE_VOID(RemoveToken, type);
  JsonObjectPtr tokens = GetTokens();
  if (tokens->Remove(TypeName(type))) SetTokens(tokens);
}

JsonObjectPtr UserController::GetTokens() const {
  PATCHABLE(GetTokens);
  JsonObjectPtr tokens = Cache::GetJsonObject(TOKENS_KEY);
  // Callers get an object even when nothing is cached, so SetToken and RemoveToken can change it
  // without a null check.
  return tokens ? tokens : MakeObject();
}

void UserController::SetTokens(const JsonObjectPtr& tokens) {
  PATCHABLE_VOID(SetTokens, tokens);
  // Protected storage only; the cache logs a failure and writes nothing else.
  Cache::SetJsonObject(TOKENS_KEY, tokens);
}

// ---- The login road.

void UserController::GetAuthorizationAndLogin(LoginType type) {
  PATCHABLE_VOID(GetAuthorizationAndLogin, type);
  switch (type) {
    case LoginType::Guest:
      GetAuthorizationFromGuestAndLogin();
      break;
    case LoginType::Wechat:
      GetAuthorizationFromWechatAndLogin();
      break;
  }
}

void UserController::GetAuthorizationFromGuestAndLogin() {
  PATCHABLE_VOID(GetAuthorizationFromGuestAndLogin);
  // The credential comes from the device id alone, so a guest needs no dialog and the same device
  // id gives the same credential again.
  RequestLogin(LoginType::Guest, GUEST_CREDENTIAL_PREFIX + DataUtil::GetDeviceId());
}

void UserController::GetAuthorizationFromWechatAndLogin() {
  PATCHABLE_VOID(GetAuthorizationFromWechatAndLogin);
  // A missing operation counts as Errored. A state other than Successful is passed on as it is,
  // and OnLogined opens the login page for Errored alone.
  Bridge::Instance()->AuthorizeWechat([this](const OperationPtr& operation) {
    if (operation && operation->State() == OperationState::Successful) {
      RequestLogin(LoginType::Wechat, WECHAT_CREDENTIAL_PREFIX + operation->ResultText());
    } else {
      OnLogined(operation ? operation->State() : OperationState::Errored);
    }
  });
}

void UserController::RequestLogin(LoginType type, const std::string& authorizationOrToken) {
  PATCHABLE_VOID(RequestLogin, type, authorizationOrToken);
  OnLogined(OperationState::Processing);
  JsonObjectPtr message = MakeObject();
  JsonUtil::Append(message, "token", authorizationOrToken);
  JsonUtil::Append(message, "client", NetworkController::GetClientInfo());
  JsonUtil::Append(message, "deviceId", DataUtil::GetDeviceId());
  JsonUtil::Append(message, "scene", Navigation::Instance()->CurrentSceneName());
  NetworkController::Instance()->Request(
      LOGIN_ROUTE, message,
      [this, type](const NetworkRequestPtr&, const JsonObjectPtr& answer) { OnLoginResponded(type, answer); }, false,
      true, true);
}

void UserController::OnLoginResponded(LoginType type, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnLoginResponded, type, answer);
  const std::optional<int32_t> code = LoginAnswerCode(answer);
  // An optional without a value equals neither 200 nor 400, so an unreadable answer fails the
  // login but leaves the kept token for another try. Code 400 alone drops it.
  if (code == 200) {
    // The profile decides first: a refused one keeps the server token out of store too.
    if (ProcessPlayerInfo(answer)) {
      ProcessToken(type, answer);
      // Observers hear of the login once the profile has been handled and before the lobby is
      // asked for; raising the next key runs OnEnterLobby.
      OnLogined(OperationState::Successful);
      Do(StorePath::USER_ENTER_LOBBY, MakeObject({{"sceneId", ""}}));
    } else {
      OnLogined(OperationState::Errored);
    }
  } else {
    if (code == 400) RemoveToken(type);
    OnLogined(OperationState::Errored);
  }
  RunCommands(answer);
}

std::optional<int32_t> UserController::LoginAnswerCode(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(LoginAnswerCode, answer);
  if (!answer) {
    engine::Log::Warning(std::string("UserController: the answer of ") + LOGIN_ROUTE +
                         " is not an object; the login failed");
    return std::nullopt;
  }
  const JsonValue* code = answer->Find("code");
  if (!code || !DataUtil::IsNumeric(*code)) {
    engine::Log::Warning(std::string("UserController: the answer of ") + LOGIN_ROUTE + " has " +
                         (code ? "the \"code\" " + WriteJson(*code) + ", not a number" : std::string("no \"code\"")) +
                         "; the login failed");
    return std::nullopt;
  }
  // A number can still be too large: 5000000000 does not fit 32 bits, the typed read throws, and
  // the answer counts as having no code.
  try {
    return JsonUtil::ReadAs<int32_t>(*code);
  } catch (const JsonOverflowError&) {
    engine::Log::Warning(std::string("UserController: the answer of ") + LOGIN_ROUTE + " has the \"code\" " +
                         WriteJson(*code) + ", outside every answer code; the login failed");
    return std::nullopt;
  }
}

void UserController::ProcessToken(LoginType type, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(ProcessToken, type, answer);
  std::optional<std::string> token = JsonUtil::Get<std::optional<std::string>>(answer, "token");
  if (!token) return;
  // Stored with its prefix, so that Login and AutoLogin can send it unchanged.
  const std::string credential = TOKEN_CREDENTIAL_PREFIX + *token;
  SetToken(type, credential);
  SetAutoLoginType(type);
  // SetTokens reports nothing back, so reading the token again is how a failed write is noticed.
  // The current login goes on; the next start is what suffers.
  if (GetToken(type) != credential) {
    engine::Log::Warning(std::string("UserController: the server token of ") + TypeName(type) +
                         " could not be kept; the next start asks for a login again");
  }
}

void UserController::OnLogined(OperationState state) {
  PATCHABLE_VOID(OnLogined, state);
  // A new operation for each report, so an observer that keeps one does not see it change later.
  // Its Result is the user stored at that moment, which for Processing is still the earlier one or
  // null.
  auto operation = std::make_shared<Operation>();
  operation->SetState(state);
  operation->Result = User();
  Do(StorePath::USER_LOGINED, Context(operation));
  // An error leads back to the login page from here, after the observers were told, so the failing
  // paths need not navigate themselves.
  if (state == OperationState::Errored) Navigation::Instance()->NavigateToLogin(true);
}

void UserController::OnLogouted() {
  PATCHABLE_VOID(OnLogouted);
  Do(StorePath::USER_LOGOUTED);
}

void UserController::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // A state that is no number is ignored. An update to Connected lands in AutoLogin, so a
  // connection made again also logs in again.
  if (!DataUtil::IsNumeric(value)) return;
  if (JsonUtil::ReadAs<int32_t>(value) != static_cast<int32_t>(NetworkState::Connected)) return;
  if (!AutoLogin()) Navigation::Instance()->NavigateToLogin(true);
}

// The player's profile under "user": the typed accessors and the writers from the
// server's player information and currency updates.
namespace {

JsonValue TextOrNull(const std::optional<std::string>& text) { return text ? JsonValue(*text) : JsonValue(); }

std::optional<std::string> Text(const JsonObjectPtr& object, const char* key) {
  return JsonUtil::Get<std::optional<std::string>>(object, key);
}

// The typed read of a 32-bit field, which rounds; a number outside the range is not
// thrown but named in refused (the first one found), and reads as 0.
int32_t WholeNumber(const JsonObjectPtr& object, const char* key, const char* member, std::string& refused) {
  // With "exp" 3000000000, above 2147483647, the read throws, refused names playerInfo.level.exp
  // with that number, and 0 is returned. The caller must test refused before using the results,
  // since 0 is also a valid value.
  try {
    return JsonUtil::Get<int32_t>(object, key);
  } catch (const JsonOverflowError&) {
    if (refused.empty()) refused = std::string("\"") + member + "\" " + WriteJson(*object->Find(key));
    return 0;
  }
}

// True for 12, false for 0, -3 and 12.5, whose truncated value 12 differs from it.
// ProcessPlayerInfo uses it for a warning and still writes the id it read.
bool IsPlayerId(const JsonValue* uid) {
  if (!uid || !DataUtil::IsNumeric(*uid)) return false;
  const double number = uid->NumberAsDouble();
  return number > 0 && std::trunc(number) == number;
}

// Objects have no branch, because the caller asks after the value turned out not to be one; what
// is left at the end is a number.
std::string KindOf(const JsonValue& value) {
  if (value.IsNull()) return "null";
  if (value.IsArray()) return "an array";
  if (value.IsString()) return "text";
  if (value.IsBool()) return "a boolean";
  return "a number";
}

}  // namespace

int32_t UserController::Id() const {
  PATCHABLE(Id);
  return GetInt(StorePath::USER_ID);
}

void UserController::SetId(int32_t id) {
  PATCHABLE_VOID(SetId, id);
  Set(StorePath::USER_ID, id);
}

std::string UserController::Nickname() const {
  PATCHABLE(Nickname);
  return GetString(NICKNAME_PATH);
}

void UserController::SetNickname(const std::optional<std::string>& nickname) {
  PATCHABLE_VOID(SetNickname, nickname);
  Set(NICKNAME_PATH, TextOrNull(nickname));
}

int32_t UserController::Sex() const {
  PATCHABLE(Sex);
  return GetInt(SEX_PATH);
}

void UserController::SetSex(int32_t sex) {
  PATCHABLE_VOID(SetSex, sex);
  Set(SEX_PATH, sex);
}

std::string UserController::Portrait() const {
  PATCHABLE(Portrait);
  return GetString(PORTRAIT_PATH);
}

void UserController::SetPortrait(const std::optional<std::string>& portrait) {
  PATCHABLE_VOID(SetPortrait, portrait);
  Set(PORTRAIT_PATH, TextOrNull(portrait));
}

std::string UserController::Identity() const {
  PATCHABLE(Identity);
  return GetString(IDENTITY_PATH);
}

void UserController::SetIdentity(const std::optional<std::string>& identity) {
  PATCHABLE_VOID(SetIdentity, identity);
  Set(IDENTITY_PATH, TextOrNull(identity));
}

bool UserController::IdentitySubmitted() const {
  PATCHABLE(IdentitySubmitted);
  return GetBool(StorePath::USER_IDENTITY_SUBMITTED);
}

void UserController::SetIdentitySubmitted(bool submitted) {
  PATCHABLE_VOID(SetIdentitySubmitted, submitted);
  Set(StorePath::USER_IDENTITY_SUBMITTED, submitted);
}

std::string UserController::Phone() const {
  PATCHABLE(Phone);
  return GetString(PHONE_PATH);
}

void UserController::SetPhone(const std::optional<std::string>& phone) {
  PATCHABLE_VOID(SetPhone, phone);
  Set(PHONE_PATH, TextOrNull(phone));
}

double UserController::GoldCoins() const {
  PATCHABLE(GoldCoins);
  return GetDouble(GOLD_COINS_PATH);
}

void UserController::SetGoldCoins(double value) {
  PATCHABLE_VOID(SetGoldCoins, value);
  Set(GOLD_COINS_PATH, value);
}

double UserController::Lucks() const {
  PATCHABLE(Lucks);
  return GetDouble(LUCKS_PATH);
}

void UserController::SetLucks(double value) {
  PATCHABLE_VOID(SetLucks, value);
  Set(LUCKS_PATH, value);
}

double UserController::PkCards() const {
  PATCHABLE(PkCards);
  return GetDouble(PK_CARDS_PATH);
}

void UserController::SetPkCards(double value) {
  PATCHABLE_VOID(SetPkCards, value);
  Set(PK_CARDS_PATH, value);
}

double UserController::PracticeScore() const {
  PATCHABLE(PracticeScore);
  return GetDouble(PRACTICE_SCORE_PATH);
}

void UserController::SetPracticeScore(double value) {
  PATCHABLE_VOID(SetPracticeScore, value);
  Set(PRACTICE_SCORE_PATH, value);
}

int32_t UserController::Level() const {
  PATCHABLE(Level);
  return GetInt(LEVEL_PATH);
}

void UserController::SetLevel(int32_t level) {
  PATCHABLE_VOID(SetLevel, level);
  // Writes a changed value alone, so a profile that repeats the level does not touch the store
  // path. SetExperience and SetNextExperience do the same.
  if (Level() != level) Set(LEVEL_PATH, level);
}

int32_t UserController::Experience() const {
  PATCHABLE(Experience);
  return GetInt(EXPERIENCE_PATH);
}

void UserController::SetExperience(int32_t experience) {
  PATCHABLE_VOID(SetExperience, experience);
  if (Experience() != experience) Set(EXPERIENCE_PATH, experience);
}

int32_t UserController::NextExperience() const {
  PATCHABLE(NextExperience);
  return GetInt(NEXT_EXPERIENCE_PATH);
}

void UserController::SetNextExperience(int32_t nextExperience) {
  PATCHABLE_VOID(SetNextExperience, nextExperience);
  if (NextExperience() != nextExperience) Set(NEXT_EXPERIENCE_PATH, nextExperience);
}

bool UserController::Adult() const {
  PATCHABLE(Adult);
  return IdentitySubmitted();
}

// Sets the amounts, or adds to them when isDelta is true. With 100 gold coins and "cash" -30, a
// delta stores 70, while an absolute message stores -30 itself. A currency the message does not
// name keeps its amount.
void UserController::ProcessCurrency(const JsonObjectPtr& message, bool isDelta) {
  PATCHABLE_VOID(ProcessCurrency, message, isDelta);
  const JsonObjectPtr currency = JsonUtil::GetObject(message, "currency");
  if (!currency) return;
  // Ties a name in the message to one amount's getter and setter, so a further currency needs a
  // row and no new branch.
  struct Bucket {
    const char* key;
    double (UserController::*get)() const;
    void (UserController::*set)(double);
  };
  static constexpr Bucket kBuckets[] = {
      {"cash", &UserController::GoldCoins, &UserController::SetGoldCoins},
      {"luck", &UserController::Lucks, &UserController::SetLucks},
      {"PkCard", &UserController::PkCards, &UserController::SetPkCards},
      {"practiceScore", &UserController::PracticeScore, &UserController::SetPracticeScore},
  };
  for (const Bucket& bucket : kBuckets) {
    const JsonValue* value = currency->Find(bucket.key);
    if (!value) continue;
    if (!DataUtil::IsNumeric(*value)) {
      // Read as 0 it would wipe the player's amount.
      engine::Log::Warning(std::string("UserController: the currency \"") + bucket.key + "\" is no number; ignored");
      continue;
    }
    double amount = JsonUtil::ReadAs<double>(*value);
    if (isDelta) amount += (this->*bucket.get)();
    (this->*bucket.set)(amount);
  }
}

// False means refused with nothing written. True also covers a missing profile and one that is no
// object, so OnLoginResponded does not fail the login over those.
bool UserController::ProcessPlayerInfo(const JsonObjectPtr& answer) {
  PATCHABLE(ProcessPlayerInfo, answer);
  const JsonValue* member = answer ? answer->Find("playerInfo") : nullptr;
  if (!member) return true;
  const JsonObjectPtr info = member->Object();
  if (!info) {
    engine::Log::Warning("UserController: the answer's \"playerInfo\" is " + KindOf(*member) +
                         ", not an object; the profile is left as it is");
    return true;
  }
  // The whole numbers are read before anything is written: one outside its field's range
  // refuses the whole profile, so that no account is ever written in part.
  const JsonObjectPtr social = JsonUtil::GetObject(info, "social");
  // Either group may be missing; the numbers read from it are then not written, since the writes
  // below stand under the same null checks.
  const JsonObjectPtr level = JsonUtil::GetObject(info, "level");
  std::string refused;
  const int32_t id = WholeNumber(info, "uid", "playerInfo.uid", refused);
  const int32_t sex = WholeNumber(social, "sex", "playerInfo.social.sex", refused);
  const int32_t levelNumber = WholeNumber(level, "level", "playerInfo.level.level", refused);
  const int32_t experience = WholeNumber(level, "exp", "playerInfo.level.exp", refused);
  const int32_t nextExperience = WholeNumber(level, "nextExp", "playerInfo.level.nextExp", refused);
  if (!refused.empty()) {
    engine::Log::Warning("UserController: refused the answer's player information: " + refused +
                         " lies outside the range of its field; nothing of it is written");
    return false;
  }
  if (!IsPlayerId(info->Find("uid"))) {
    const JsonValue* uid = info->Find("uid");
    engine::Log::Warning("UserController: the answer's \"playerInfo.uid\" " +
                         (uid ? WriteJson(*uid) : std::string("is missing and")) +
                         " is not a positive whole number; the id is " + std::to_string(id));
  }
  SetId(id);
  // A present group is taken whole: a nickname missing from it is written as null and so clears
  // the old one. A missing group changes nothing.
  if (social) {
    SetNickname(Text(social, "nickname"));
    SetSex(sex);
    SetPortrait(Text(social, "avatar"));
  }
  if (const JsonObjectPtr identity = JsonUtil::GetObject(info, "identity")) {
    // Here members are checked one by one, so an answer with a phone alone leaves the identity
    // number and its submitted mark untouched.
    if (identity->Contains("idCard")) {
      SetIdentity(Text(identity, "idCard"));
      // Derived from the text just stored, so that the mark follows the number.
      SetIdentitySubmitted(!Identity().empty());
    }
    if (identity->Contains("phone")) SetPhone(Text(identity, "phone"));
  }
  // The profile states totals, hence false; passing true would add the whole balance again at each
  // login.
  ProcessCurrency(info, false);
  if (level) {
    SetLevel(levelNumber);
    SetExperience(experience);
    SetNextExperience(nextExperience);
  }
  return true;
}

// The account keys on the root store: pages in the browser, the identity form, feedback,
// entering and going back to the lobby, alms and share rewards.
namespace {

constexpr const char* SCENE_VERSION_KEY = "sceneVersion";

// Every account call waits for the login and the connection and is resent after errors.
void Send(const std::string& route, JsonObjectPtr message, NetworkRequest::RespondedCallback responded) {
  NetworkController::Instance()->Request(route, std::move(message), std::move(responded), true, true, true);
}

}  // namespace

void UserController::RegisterKeys() {
  PATCHABLE_VOID(RegisterKeys);
  struct Key {
    const char* key;
    void (UserController::*handler)(Store*, ObserverCallbackEventArgs&);
  };
  static constexpr Key kKeys[] = {
      {SHOW_AGREEMENT, &UserController::OnShowAgreement},
      {SHOW_LIVE800, &UserController::OnShowLive800},
      {SUBMIT_IDENTITY, &UserController::OnSubmitIdentity},
      {SUBMIT_FEEDBACK, &UserController::OnSubmitFeedback},
      {StorePath::USER_ENTER_LOBBY, &UserController::OnEnterLobby},
      {StorePath::USER_GO_BACK_LOBBY, &UserController::OnGoBackLobby},
      {GET_ALMS, &UserController::OnGetAlms},
      {GET_SHARE_REWARDS, &UserController::OnGetShareRewards},
  };
  for (const Key& k : kKeys) {
    // The handler pointer is copied into the closure, which outlives the loop. This object is the
    // owner under which the destructor unregisters the keys.
    Root()->Register(
        this, k.key, [this, handler = k.handler](Store* sender, ObserverCallbackEventArgs& e) { (this->*handler)(sender, e); },
        0);
  }
}

// Shared last step of the login, identity and feedback answers, and part of the lobby answer. It
// runs for failed ones too, so the server can react to a refusal by command.
void UserController::RunCommands(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(RunCommands, answer);
  CommandController::Instance()->ProcessMessage(answer, "cmds");
}

void UserController::OnShowAgreement(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowAgreement, sender, e.Context);
  // The browser hook may be empty; the key then does nothing.
  if (auto& open = CommandController::Instance()->OpenBrowser) open(Configuration::USER_AGREEMENT_URL);
}

void UserController::OnShowLive800(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowLive800, sender, e.Context);
  const std::string url = Root()->GetString(ResourceKeys::LIVE800_PATH);
  if (url.empty()) return;
  if (auto& open = CommandController::Instance()->OpenBrowser) open(url);
}

void UserController::OnSubmitIdentity(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSubmitIdentity, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  // Taken out of the caller's form, so that the texts do not linger there.
  JsonObjectPtr message = MakeObject();
  // The form's "name" and "id" become "realName" and "idCard". The caller's object lacks both
  // afterwards, so a second try needs a newly filled form.
  JsonUtil::Append(message, "realName", JsonUtil::Extract<JsonValue>(context, "name"));
  JsonUtil::Append(message, "idCard", JsonUtil::Extract<JsonValue>(context, "id"));
  Send(IDENTITY_ROUTE, message, [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    // The answer can carry the profile, which sets the identity and its submitted mark the same
    // way as at login.
    if (JsonUtil::Ok(answer)) ProcessPlayerInfo(answer);
    RunCommands(answer);
  });
}

void UserController::OnSubmitFeedback(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSubmitFeedback, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  JsonObjectPtr message = MakeObject({{"content", JsonUtil::Get<JsonValue>(context, "content")}});
  Send(FEEDBACK_ROUTE, message, [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    // The event carries the caller's own context, by which it can know its request. On failure
    // there is no event, and the answer's commands still run.
    if (JsonUtil::Ok(answer)) Do(SUBMITTED_FEEDBACK, context);
    RunCommands(answer);
  });
}

void UserController::OnEnterLobby(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnEnterLobby, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const std::optional<std::string> sceneId = JsonUtil::Get<std::optional<std::string>>(context, "sceneId");
  JsonObjectPtr message = MakeObject();
  JsonUtil::Append(message, "sceneId", sceneId ? JsonValue(*sceneId) : JsonValue());
  JsonUtil::Append(message, "scene", Navigation::Instance()->CurrentSceneName());
  JsonUtil::Append(message, "commonVersion", 0);
  JsonUtil::Append(message, "sceneVersion",
                   ResourceController::Instance()->GetEnvironmentVariable<int32_t>(sceneId.value_or(""),
                                                                                   SCENE_VERSION_KEY));
  const std::string lobbyContext = JsonUtil::Get<std::string>(context, "context");
  if (!lobbyContext.empty()) JsonUtil::Append(message, "context", lobbyContext);
  Send(ENTRY_ROUTE, message, [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    // Order matters to observers: entered comes on success alone, then the commands run, then
    // answered comes for success and failure alike, so a waiting display can end there.
    if (JsonUtil::Ok(answer)) Do(StorePath::USER_ENTERED_LOBBY, context);
    RunCommands(answer);
    Do(StorePath::USER_ENTER_LOBBY_ANSWERED, context);
  });
}

void UserController::OnGoBackLobby(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGoBackLobby, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  // The key may be raised without a context; a new identity object is used then, since the scene
  // id needs a place.
  if (!context) context = JsonUtil::CreateIdentity();
  // Written into the caller's own object, replacing a scene id it had; OnEnterLobby then sends it
  // and hands the same object to its events.
  context->Set("sceneId", JsonValue(Navigation::Instance()->CurrentSceneContextSceneId()));
  Do(StorePath::USER_ENTER_LOBBY, context);
}

void UserController::OnGetAlms(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetAlms, sender, e.Context);
  JsonObjectPtr message = MakeObject({{"tag", JsonUtil::Get<int32_t>(e.Context.Object(), "tag")}});
  // The server's gift shows through its own pushes; the answer itself carries nothing.
  Send(ALMS_ROUTE, message, [](const NetworkRequestPtr&, const JsonObjectPtr&) {});
}

void UserController::OnGetShareRewards(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetShareRewards, sender, e.Context);
  // The request has no message. The answer is raised as it came, failed or not, and its commands
  // are not run here, so observers must check the code themselves.
  Send(SHARE_REWARDS_ROUTE, nullptr,
       [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { Do(GOT_SHARE_REWARDS, answer); });
}

}  // namespace qemo
