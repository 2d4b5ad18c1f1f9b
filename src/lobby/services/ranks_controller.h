// The leaderboards: fetched page by page from the lobby server and kept in the root store
// per leaderboard key, with the player's own standing and the paging state. A later page
// is appended to the stored rows in place, without a change notice; "rank.got" is the only
// notice and carries that page alone. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class RanksController : public SingletonStore<RanksController> {
 public:
  // API key: {"identity", "key", "date" (0 today, -1 yesterday), "nextPage", "game"?}.
  static constexpr const char* GET = "rank.get";
  // Event for every accepted page: {"identity", "page", "bottom", "players": this page's rows}.
  static constexpr const char* GOT = "rank.got";
  static constexpr const char* GET_LIST_ROUTE = "lobby.rank.getList";

  // Under "ranks.{key}": "page" (the last page accepted), "players" (the rows of every
  // accepted page), "my" (the player's own row {"uid", "nickname", "avatar", "score",
  // "number"}), "bottom" (the stored rows reach the answer's "total").
  static constexpr const char* RANKS_PREFIX = "ranks.";
  static std::string PagePath(std::string_view key);
  static std::string PlayersPath(std::string_view key);
  static std::string MyPath(std::string_view key);
  static std::string BottomPath(std::string_view key);

  ~RanksController() override;

  void InitApi();
  // Sends the request for page 1, or with "nextPage" the page after the stored one.
  void OnGet(Store* sender, ObserverCallbackEventArgs& e);
  // An answer with code 200 is taken only for page 1 or the page after the stored one;
  // another is dropped whole, its commands not run. Any other code runs only its commands.
  void OnGetResponded(int32_t identity, const std::string& key, int32_t page, const JsonObjectPtr& answer);

 private:
  friend class SingletonStore<RanksController>;
  RanksController();

  void WriteMy(const std::string& key, const JsonObjectPtr& answer);
  // The answer's rows: its "rankRecords" without the members that are no row objects.
  static JsonArrayPtr Rows(const JsonObjectPtr& answer);
};

}  // namespace qemo
