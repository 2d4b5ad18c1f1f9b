// The market service: the shelf of a market type from the lobby server, backed by a local
// copy that the server validates by its version; purchases; the pages of the player's
// order history. It never starts a native payment itself: that comes only as the server's
// "pay" command among an answer's commands, as do rewards and currency changes.
//
// Every answer runs its "cmds" after the service's own handling, whatever its code. An
// answer that never comes raises nothing. Main thread only.
#pragma once

#include <string>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class MarketController : public SingletonStore<MarketController> {
 public:
  // API keys, registered on the root store.
  // {"identity", "type"}.
  static constexpr const char* GET_SHELF = "market.get.shelf";
  // {"identity", "slotId", "costId", "amount", "type"}: all but "identity" go to the server.
  static constexpr const char* BUY = "market.buy";
  // {"identity", "type", "next"}: "next" false asks for the first page.
  static constexpr const char* GET_TRANSACTIONS = "market.get.transactions";
  // Events, raised from the service's store and heard on the root.
  // {"identity", "shelf"} on a 200 or 201 answer; "shelf" null for a 201 with nothing kept.
  static constexpr const char* GOT_SHELF = "market.got.shelf";
  // {"identity"} on every purchase answer, before its commands run.
  static constexpr const char* BOUGHT = "market.bought";
  // {"identity", "transactions": the page just received} on a 200 answer.
  static constexpr const char* GOT_TRANSACTIONS = "market.got.transactions";
  // Root paths, each followed by the market type: the current shelf, the order records so
  // far (first page first; later pages are appended in place, announced by the event only).
  static constexpr const char* SHELF_PATH_PREFIX = "market.";
  static constexpr const char* TRANSACTIONS_PATH_PREFIX = "transactions.";

  static constexpr const char* GET_SHELF_ROUTE = "lobby.market.getShelf";
  static constexpr const char* BUY_ROUTE = "lobby.market.buy";
  static constexpr const char* GET_ORDER_HISTORIES_ROUTE = "lobby.market.getOrderHistories";

  ~MarketController() override;

  void OnGetShelf(Store* sender, ObserverCallbackEventArgs& e);
  void OnBuy(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetTransactions(Store* sender, ObserverCallbackEventArgs& e);

  // The route followed by the message's compact JSON text; the route alone for no message.
  static std::string GetCacheKey(const std::string& route, const JsonObjectPtr& message);
  // The kept shelf; null when nothing (or nothing readable) is kept under the key.
  static JsonObjectPtr LoadCache(const std::string& cacheKey);
  static void SaveCache(const std::string& cacheKey, const JsonObjectPtr& shelf);
  // The answer's "results" (a new empty array without them), each record's "createTime"
  // replaced by "createDate": its milliseconds as decimal text ("0" when missing).
  static JsonArrayPtr ProcessTransactions(const JsonObjectPtr& answer);
  // A kept shelf's "version"; 0 when it has none or it is no whole number within range.
  static int32_t ShelfVersion(const JsonObjectPtr& shelf);

 private:
  friend class SingletonStore<MarketController>;
  MarketController();
};

}  // namespace qemo
