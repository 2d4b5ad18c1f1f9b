/*
 * Turns a store request for the activities into a server request carrying the cached list's
 * version, and the answer into a cache entry, a store value and an event. The asker's identity
 * travels through the callback into the event, so that askers can tell their answers apart.
 */
#include "lobby/services/activities_controller.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/cache.h"

#define PATCH_CLASS ActivitiesController

namespace qemo {

ActivitiesController::ActivitiesController() {
  PATCHABLE_VOID(ActivitiesController);
  Root()->Register(
      this, GET_ACTIVITIES, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGetActivities(sender, e); }, 0);
}

ActivitiesController::~ActivitiesController() { Root()->Unregister(this); }

void ActivitiesController::ShowActivities() {
  PATCHABLE_VOID(ShowActivities);
  Do(SHOW_ACTIVITIES);
}

void ActivitiesController::OnGetActivities(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetActivities, sender, e.Context);
  const int32_t identity = JsonUtil::GetIdentity(e.Context.Object());
  // The callback keeps this very object, so the answer is matched with the list whose "ver" was
  // sent, even if the cache changes meanwhile.
  JsonObjectPtr cached = Cache::GetJsonObject(ACTIVITIES_ROUTE);
  NetworkController::Instance()->Request(
      ACTIVITIES_ROUTE, MakeObject({{"ver", JsonUtil::Get<int32_t>(cached, "ver")}}),
      [this, identity, cached](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        OnActivitiesResponded(identity, cached, answer);
      },
      true, true, true);
}

void ActivitiesController::OnActivitiesResponded(int32_t identity, const JsonObjectPtr& cached,
                                                 const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnActivitiesResponded, identity, cached, answer);
  JsonObjectPtr current = answer;
  const bool ok = JsonUtil::Ok(answer);
  const bool cacheCurrent = JsonUtil::IsCode(answer, CACHE_CURRENT_CODE);
  if (ok || cacheCurrent) {
    if (cacheCurrent && cached) {
      // If version 7 is cached and a 201 brings "ver" 8, the cached list is kept and stored again
      // as 8; without a "ver" it stays 7.
      if (answer->Contains("ver")) cached->Set("ver", answer->Get("ver"));
      current = cached;
    }
    // A 201 with nothing cached holds no list worth keeping: its "ver" would claim one.
    if (ok || cached) Cache::SetJsonObject(ACTIVITIES_ROUTE, current);
    JsonArrayPtr activities = JsonUtil::GetArray(current, "activities");
    if (!activities) activities = MakeArray();
    // Set before the event, so that a listener reading the path finds the new list. A missing list
    // becomes an empty array.
    Set(ACTIVITIES_PATH, JsonValue(activities));
    Do(GOT_ACTIVITIES, MakeObject({{"identity", identity}, {"activities", JsonValue(activities)}}));
  }
  // Outside the condition: the commands of an answer with any other code run too.
  CommandController::Instance()->ProcessMessage(current, "cmds");
}

}  // namespace qemo
