// The player's profile under "user": the typed accessors and the writers from the
// server's player information and currency updates.
#include <optional>
#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "store/store_path.h"

// Maps the profile values to fixed store paths, so the store is the one place they live and a
// getter returns what was last written there. ProcessPlayerInfo spreads one server object over the
// setters, group by group, and passes that object on to ProcessCurrency, which can also apply
// relative changes. The currency setters write on each call, while the level setters compare with
// the stored value first.
#define PATCH_CLASS UserController

namespace qemo {

namespace {

// None becomes a JSON null, while an empty text stays a text; the string getters give "" for a
// missing value, so they do not show the difference.
JsonValue TextOrNull(const std::optional<std::string>& text) { return text ? JsonValue(*text) : JsonValue(); }

std::optional<std::string> Text(const JsonObjectPtr& object, const char* key) {
  return JsonUtil::Get<std::optional<std::string>>(object, key);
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

// Leaves the submitted flag alone; a caller that changes the number has to update the flag as
// well, as ProcessPlayerInfo does.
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

// The currencies are doubles, which hold whole amounts exactly up to 2^53, far beyond the int32_t
// limit of 2,147,483,647.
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
  // With 5 stored, SetLevel(5) leaves the store untouched and SetLevel(6) writes. A missing level
  // reads as 0, so SetLevel(0) does not create the value.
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
  // No age is worked out: the answer follows the flag alone, and turns false again if the server
  // later sends an empty card number.
  return IdentitySubmitted();
}

void UserController::ProcessCurrency(const JsonObjectPtr& message, bool isDelta) {
  PATCHABLE_VOID(ProcessCurrency, message, isDelta);
  const JsonObjectPtr currency = JsonUtil::GetObject(message, "currency");
  if (!currency) return;
  struct Bucket {
    const char* key;
    double (UserController::*get)() const;
    void (UserController::*set)(double);
  };
  // Pairs each server key with its accessors, as the names do not match the store paths: "cash" is
  // kept under goldCoins and "PkCard" under pkCards. The spelling and case of the keys are the
  // server's.
  static constexpr Bucket kBuckets[] = {
      {"cash", &UserController::GoldCoins, &UserController::SetGoldCoins},
      {"luck", &UserController::Lucks, &UserController::SetLucks},
      {"PkCard", &UserController::PkCards, &UserController::SetPkCards},
      {"practiceScore", &UserController::PracticeScore, &UserController::SetPracticeScore},
  };
  for (const Bucket& bucket : kBuckets) {
    const JsonValue* value = currency->Find(bucket.key);
    // An absent currency keeps its amount and gives no warning, so a message may carry just the
    // ones that changed.
    if (!value) continue;
    if (!DataUtil::IsNumeric(*value)) {
      // Read as 0 it would wipe the player's amount.
      engine::Log::Warning(std::string("UserController: the currency \"") + bucket.key + "\" is no number; ignored");
      continue;
    }
    double amount = JsonUtil::ReadAs<double>(*value);
    // With 100 stored and 50 received, a delta stores 150 and an absolute update stores 50. A
    // currency not stored yet counts as 0, so a first delta of 50 gives 50.
    if (isDelta) amount += (this->*bucket.get)();
    (this->*bucket.set)(amount);
  }
}

void UserController::ProcessPlayerInfo(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(ProcessPlayerInfo, answer);
  const JsonObjectPtr info = JsonUtil::GetObject(answer, "playerInfo");
  if (!info) return;
  SetId(JsonUtil::Get<int32_t>(info, "uid"));
  // Without a "social" object the name, sex and portrait stay as they are.
  if (const JsonObjectPtr social = JsonUtil::GetObject(info, "social")) {
    SetNickname(Text(social, "nickname"));
    SetSex(JsonUtil::Get<int32_t>(social, "sex"));
    SetPortrait(Text(social, "avatar"));
  }
  if (const JsonObjectPtr identity = JsonUtil::GetObject(info, "identity")) {
    // Contains tells a key that was not sent from one sent empty: the first keeps the stored
    // number and flag, the second clears both.
    if (identity->Contains("idCard")) {
      SetIdentity(Text(identity, "idCard"));
      // Reads back the number just stored, so it must follow SetIdentity; before it, the flag
      // would reflect the previous number. A null "idCard" is stored as null, reads as "", and
      // makes the flag false.
      SetIdentitySubmitted(!Identity().empty());
    }
    if (identity->Contains("phone")) SetPhone(Text(identity, "phone"));
  }
  // Takes info and not answer, because "currency" lies inside "playerInfo". These are totals,
  // hence false: treated as a delta, a stored 100 and a received 100 would become 200.
  ProcessCurrency(info, false);
  if (const JsonObjectPtr level = JsonUtil::GetObject(info, "level")) {
    // These setters skip equal values, so player information that repeats the same level and
    // experience causes no store writes here.
    SetLevel(JsonUtil::Get<int32_t>(level, "level"));
    SetExperience(JsonUtil::Get<int32_t>(level, "exp"));
    SetNextExperience(JsonUtil::Get<int32_t>(level, "nextExp"));
  }
}

}  // namespace qemo
