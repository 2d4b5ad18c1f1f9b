/*
 * Turns the market's three root-store keys into lobby requests. Each handler reads what it needs
 * from the context, hands it to the answer's callback through the capture list, and there writes
 * the store, raises its event and runs the answer's commands, in that order. A shelf request first
 * loads the kept shelf, so that its version can go out with the message and the same object can
 * serve if the server finds it current. Order history grows by a cursor taken from the last stored
 * record.
 */
#include "lobby/services/market_controller.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/cache.h"

#define PATCH_CLASS MarketController

namespace qemo {

namespace {

// Whole values as integers (never with an exponent), others in their shortest form.
std::string DecimalText(double value) {
  // Below 9.0e15, just under 2^53, a double holds every whole number exactly and the cast to
  // int64_t cannot overflow. 1700000000000.0 thus gives "1700000000000", where the shortest form
  // would be "1.7e+12".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char buffer[32];
  // to_chars writes no terminating zero, so the text is built from the two pointers. The shortest
  // form of a double takes at most 24 characters, which the buffer holds.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

void RunCommands(const JsonObjectPtr& answer) { CommandController::Instance()->ProcessMessage(answer, "cmds"); }

}  // namespace

MarketController::MarketController() {
  PATCHABLE_VOID(MarketController);
  Root()->Register(this, GET_SHELF, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetShelf(sender, e); }, 0);
  Root()->Register(this, BUY, [this](Store* sender, ObserverCallbackEventArgs& e) { OnBuy(sender, e); }, 0);
  Root()->Register(this, GET_TRANSACTIONS,
                   [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetTransactions(sender, e); }, 0);
}

// The registered callbacks capture this, so they must leave the root store before the object is
// gone.
MarketController::~MarketController() { Root()->Unregister(this); }

void MarketController::OnGetShelf(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetShelf, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const std::string type = JsonUtil::Get<std::string>(context, "type");
  JsonObjectPtr message = MakeObject({{"type", type}});
  // Formed before "ver" joins the message: one entry per market type, whatever the version.
  const std::string cacheKey = GetCacheKey(GET_SHELF_ROUTE, message);
  // The callback holds this same object, so the shelf used on a "still current" answer is the one
  // whose version was sent, even if the cache changes in between.
  const JsonObjectPtr cached = LoadCache(cacheKey);
  message->Set("ver", ShelfVersion(cached));
  NetworkController::Instance()->Request(
      GET_SHELF_ROUTE, message,
      [this, identity, type, cacheKey, cached](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        JsonObjectPtr shelf;
        // Needed beside shelf, since a null shelf is also a valid outcome: a 201 with nothing kept
        // still sets the path and raises the event, while any other code does neither.
        bool got = false;
        if (JsonUtil::Ok(answer)) {
          shelf = JsonUtil::GetObject(answer, "shelf");
          // A 200 without a shelf is kept as an empty object, whose version reads as 0 at the next
          // request.
          if (!shelf) shelf = MakeObject();
          SaveCache(cacheKey, shelf);
          got = true;
        } else if (JsonUtil::CacheOk(answer)) {
          shelf = cached;
          got = true;
        }
        if (got) {
          // Written before the event, so that a listener reading the path finds the new shelf.
          Root()->Set(SHELF_PATH_PREFIX + type, shelf ? JsonValue(shelf) : JsonValue());
          Do(GOT_SHELF, MakeObject({{"identity", identity}, {"shelf", shelf ? JsonValue(shelf) : JsonValue()}}));
        }
        RunCommands(answer);
      },
      true, true, true);
}

void MarketController::OnBuy(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBuy, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) {
    engine::Log::Warning("MarketController: market.buy needs an object context; nothing bought");
    return;
  }
  // Takes "identity" out of the context itself; what remains is sent as the message, so no further
  // member may be added here that the server should not see.
  const int32_t identity = JsonUtil::ExtractIdentity(context);
  NetworkController::Instance()->Request(
      BUY_ROUTE, context,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // The event carries no code: a listener learns that the answer came, not whether the
        // purchase went through.
        Do(BOUGHT, MakeObject({{"identity", identity}}));
        RunCommands(answer);
      },
      true, true, true);
}

void MarketController::OnGetTransactions(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetTransactions, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const std::string type = JsonUtil::Get<std::string>(context, "type");
  const bool next = JsonUtil::Get<bool>(context, "next");
  const std::string path = TRANSACTIONS_PATH_PREFIX + type;
  const JsonArrayPtr stored = GetArray(path);
  JsonObjectPtr message = MakeObject({{"type", type}});
  // The last stored record is the cursor: with "a" and "b" stored, "lastId" is "b". Without stored
  // records the message has no cursor and asks for the first page.
  if (next && stored && !stored->empty()) {
    message->Set("lastId", JsonUtil::Get<std::string>(stored->back().Object(), "_id"));
  }
  NetworkController::Instance()->Request(
      GET_ORDER_HISTORIES_ROUTE, message,
      [this, identity, next, path, stored](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          const JsonArrayPtr page = ProcessTransactions(answer);
          if (next && stored) {
            // In place: the event, not a store notice, tells of the new page.
            stored->insert(stored->end(), page->begin(), page->end());
          } else {
            Set(path, JsonValue(page));
          }
          Do(GOT_TRANSACTIONS, MakeObject({{"identity", identity}, {"transactions", JsonValue(page)}}));
        }
        RunCommands(answer);
      },
      true, true, true);
}

std::string MarketController::GetCacheKey(const std::string& route, const JsonObjectPtr& message) {
  PATCHABLE_STATIC(GetCacheKey, route, message);
  // For a type "x" the shelf's key is lobby.market.getShelf{"type":"x"}.
  return message ? route + WriteJson(JsonValue(message)) : route;
}

JsonObjectPtr MarketController::LoadCache(const std::string& cacheKey) {
  PATCHABLE_STATIC(LoadCache, cacheKey);
  return Cache::GetJsonObject(cacheKey);
}

void MarketController::SaveCache(const std::string& cacheKey, const JsonObjectPtr& shelf) {
  PATCHABLE_STATIC_VOID(SaveCache, cacheKey, shelf);
  Cache::SetJsonObject(cacheKey, shelf);
}

JsonArrayPtr MarketController::ProcessTransactions(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(ProcessTransactions, answer);
  JsonArrayPtr results = JsonUtil::GetArray(answer, "results");
  if (!results) return MakeArray();
  for (size_t i = 0; i < results->size(); ++i) {
    const JsonObjectPtr record = (*results)[i].Object();
    // Such an element is only passed over, not taken out, so readers of the list must still expect
    // it.
    if (!record) {
      engine::Log::Warning("MarketController: lobby.market.getOrderHistories results[" + std::to_string(i) +
                           "] is no object");
      continue;
    }
    const double createTime = JsonUtil::Get<double>(record, "createTime");
    // The records are changed in place, so this may run only once per answer: a second pass would
    // find no "createTime" and write "0" over the date.
    record->Remove("createTime");
    record->Set("createDate", DecimalText(createTime));
  }
  return results;
}

int32_t MarketController::ShelfVersion(const JsonObjectPtr& shelf) {
  PATCHABLE_STATIC(ShelfVersion, shelf);
  // Caught here so that an unusable version still lets the request go out.
  try {
    return JsonUtil::Get<int32_t>(shelf, "version");
  } catch (const JsonOverflowError&) {
    engine::Log::Warning("MarketController: the kept shelf's version is out of range; asking with 0");
    return 0;
  }
}

}  // namespace qemo
