// The activities service: fetches the list of running activities (the promotions of the
// activities window) from the lobby server, with a local cache of the whole last answer
// that the server validates by its version ("ver"). Main thread only.
#pragma once

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class ActivitiesController : public SingletonStore<ActivitiesController> {
 public:
  // API key {"identity"}.
  static constexpr const char* GET_ACTIVITIES = "activity.get.activities";
  // Event on code 200 or 201: {"identity", "activities": array}.
  static constexpr const char* GOT_ACTIVITIES = "activity.got.activities";
  // Event without context: the lobby opens the activities window.
  static constexpr const char* SHOW_ACTIVITIES = "activity.show.activities";
  // The entries of the latest answer, at the root.
  static constexpr const char* ACTIVITIES_PATH = "activity.activities";
  // The route; also the cache key of the last answer.
  static constexpr const char* ACTIVITIES_ROUTE = "lobby.handler.getActivities";
  // The server's code for "the cached list is current".
  static constexpr int32_t CACHE_CURRENT_CODE = 201;

  ~ActivitiesController() override;

  void ShowActivities();
  void OnGetActivities(Store* sender, ObserverCallbackEventArgs& e);
  // The answer to a request sent with the cached answer of its time (null: none). A 201
  // puts the cached answer, its "ver" updated, in the received one's place, its "cmds"
  // included; a 201 with nothing cached stands as received and is not cached.
  void OnActivitiesResponded(int32_t identity, const JsonObjectPtr& cached, const JsonObjectPtr& answer);

 private:
  friend class SingletonStore<ActivitiesController>;
  ActivitiesController();
};

}  // namespace qemo
