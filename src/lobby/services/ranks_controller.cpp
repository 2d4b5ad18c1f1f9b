/*
 * Answers one root-store key by asking the lobby server for a leaderboard page and merging the
 * answer into four store paths per leaderboard. The stored page number ties the two halves
 * together: OnGet derives the page to ask for from it, and OnGetResponded compares the answer's
 * page with it before touching anything. An accepted page writes the player's own row, the rows,
 * the bottom flag and last the page number, and only then come the event and the answer's
 * commands.
 */
#include "lobby/services/ranks_controller.h"

#include <string>

#include "content/navigation.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS RanksController

namespace qemo {

namespace {

// A whole number of the server's answer; one that no 32-bit number holds reads as 0, with
// a warning naming the member.
int32_t Whole(const JsonObjectPtr& answer, const char* member) {
  try {
    return JsonUtil::Get<int32_t>(answer, member);
  } catch (const JsonOverflowError&) {
    // Find cannot give null here: only a member that exists can be out of range.
    engine::Log::Warning(std::string("RanksController: the answer of ") + RanksController::GET_LIST_ROUTE +
                         " has the \"" + member + "\" " + WriteJson(*answer->Find(member)) +
                         ", outside every whole number; read as 0");
    return 0;
  }
}

std::string Path(std::string_view key, const char* member) {
  // Key "k" and member "page" give "ranks.k.page".
  return std::string(RanksController::RANKS_PREFIX) + std::string(key) + "." + member;
}

}  // namespace

std::string RanksController::PagePath(std::string_view key) {
  PATCHABLE_STATIC(PagePath, key);
  return Path(key, "page");
}

std::string RanksController::PlayersPath(std::string_view key) {
  PATCHABLE_STATIC(PlayersPath, key);
  return Path(key, "players");
}

std::string RanksController::MyPath(std::string_view key) {
  PATCHABLE_STATIC(MyPath, key);
  return Path(key, "my");
}

std::string RanksController::BottomPath(std::string_view key) {
  PATCHABLE_STATIC(BottomPath, key);
  return Path(key, "bottom");
}

RanksController::RanksController() {
  PATCHABLE_VOID(RanksController);
  InitApi();
}

// The registered callback captures this, so it has to go with the object.
RanksController::~RanksController() { Root()->Unregister(this); }

void RanksController::InitApi() {
  PATCHABLE_VOID(InitApi);
  Root()->Register(this, GET, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGet(sender, e); }, 0);
}

void RanksController::OnGet(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGet, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const std::string key = JsonUtil::Get<std::string>(context, "key");
  // The key is a step of the store paths: without one there is no leaderboard to keep.
  if (key.empty()) {
    engine::Log::Warning(std::string("RanksController: ") + GET + " without a \"key\" text; nothing is asked");
    return;
  }
  const int32_t identity = JsonUtil::GetIdentity(context);
  // Presence decides, not the value: a "game" that is there is used even when its text is empty,
  // and only an absent one falls back to the current scene's id.
  const std::string game = context && context->Contains("game") ? JsonUtil::Get<std::string>(context, "game")
                                                                 : Navigation::Instance()->CurrentSceneContextSceneId();
  int32_t date = 0;
  try {
    // When this throws, date keeps the 0 set above, which means today.
    date = JsonUtil::Get<int32_t>(context, "date");
  } catch (const JsonOverflowError&) {
    engine::Log::Warning(std::string("RanksController: ") + GET + " has a \"date\" outside every day; today is asked");
  }
  // With page 2 stored, "nextPage" asks for 3. The stored number moves only when an answer is
  // accepted, so two calls in quick succession ask for the same page.
  const int32_t page = JsonUtil::Get<bool>(context, "nextPage") ? Root()->GetInt(PagePath(key)) + 1 : 1;
  JsonObjectPtr message = MakeObject({{"game", game}, {"rankKey", key}, {"timeOffset", date}, {"pageIndex", page}});
  NetworkController::Instance()->Request(
      GET_LIST_ROUTE, message,
      [this, identity, key, page](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // The page asked for travels with the callback, as the handler does not read a page number
        // from the answer.
        OnGetResponded(identity, key, page, answer);
      },
      true, true, true);
}

void RanksController::OnGetResponded(int32_t identity, const std::string& key, int32_t page,
                                     const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnGetResponded, identity, key, page, answer);
  if (!JsonUtil::Ok(answer)) {
    CommandController::Instance()->ProcessMessage(answer, "cmds");
    return;
  }
  // A second answer for a page already filled (two continuations sent at once) would
  // append its rows again.
  const int32_t stored = Root()->GetInt(PagePath(key));
  // With 1 stored, two calls both ask for 2; the first answer stores 2, and the second fails the
  // test since 2 is not 3. A late page 3 is dropped likewise once page 1 has been loaded anew.
  // Page 1 always passes, as it starts the list over.
  if (page != 1 && page != stored + 1) {
    engine::Log::Info("RanksController: page " + std::to_string(page) + " of \"" + key + "\" dropped after page " +
                      std::to_string(stored));
    return;
  }
  WriteMy(key, answer);
  const JsonArrayPtr rows = Rows(answer);
  JsonArrayPtr players = Root()->GetArray(PlayersPath(key));
  if (page == 1 || !players) {
    // Stored as a copy, because later pages are appended to the stored array while rows goes out
    // with the event; sharing one array would make the listener's page grow.
    Root()->Set(PlayersPath(key), JsonValue(JsonUtil::Copy(rows)));
    // Read back so that the count below is taken from the array the store holds.
    players = Root()->GetArray(PlayersPath(key));
  } else {
    players->insert(players->end(), rows->begin(), rows->end());
  }
  // With a total of 25 and pages of 10, the counts 10 and 20 leave this false and 25 makes it
  // true. A total read as 0 makes it true at once. The cast keeps the comparison signed.
  const bool bottom = static_cast<int64_t>(players ? players->size() : 0) >= Whole(answer, "total");
  Root()->Set(BottomPath(key), bottom);
  // Set before the event, so that a listener asking for "nextPage" from within it gets the page
  // after this one.
  Root()->Set(PagePath(key), page);
  Do(GOT, MakeObject({{"identity", identity}, {"page", page}, {"bottom", bottom}, {"players", JsonValue(rows)}}));
  CommandController::Instance()->ProcessMessage(answer, "cmds");
}

void RanksController::WriteMy(const std::string& key, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(WriteMy, key, answer);
  UserController* user = UserController::Instance();
  // Only the score and the rank number come from the answer; the rest is the local user's data at
  // this moment. The whole row is replaced with each accepted page.
  Root()->Set(MyPath(key), JsonValue(MakeObject({{"uid", user->Id()},
                                                 {"nickname", user->Nickname()},
                                                 {"avatar", user->Portrait()},
                                                 {"score", Whole(answer, "selfScore")},
                                                 {"number", Whole(answer, "selfRankNumber")}})));
}

JsonArrayPtr RanksController::Rows(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(Rows, answer);
  JsonArrayPtr rows = MakeArray();
  const JsonValue* records = answer ? answer->Find("rankRecords") : nullptr;
  // An absent or null list is an ordinary empty page and gives no warning; only a value of another
  // type does.
  if (!records || records->IsNull()) return rows;
  const JsonArrayPtr list = records->Array();
  if (!list) {
    engine::Log::Warning(std::string("RanksController: the \"rankRecords\" of ") + GET_LIST_ROUTE +
                         " is no array; the page has no rows");
    return rows;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    // Leaving out everything else lets readers of the stored rows rely on each being an object.
    if ((*list)[i].Object()) {
      rows->push_back((*list)[i]);
    } else {
      engine::Log::Warning(std::string("RanksController: \"rankRecords\"[") + std::to_string(i) + "] of " +
                           GET_LIST_ROUTE + " is no row object; left out");
    }
  }
  return rows;
}

}  // namespace qemo
