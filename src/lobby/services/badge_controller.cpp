/*
 * Keeps badge records in the store, where two inputs change them: a server command writes a whole
 * record, and a click sets its value to 0. Both find the record through PathOf.
 */
#include "lobby/services/badge_controller.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store_path.h"

#define PATCH_CLASS BadgeController

namespace qemo {

BadgeController::BadgeController() {
  PATCHABLE_VOID(BadgeController);
  Root()->Register(
      this, StorePath::BADGE_TRIGGER, [this](Store* sender, ObserverCallbackEventArgs& e) { OnTrigger(sender, e); }, 0);
}

BadgeController::~BadgeController() { Root()->Unregister(this); }

std::string BadgeController::PathOf(const std::string& key) {
  PATCHABLE_STATIC(PathOf, key);
  return std::string(StorePath::BADGES) + "." + key;
}

void BadgeController::ProcessCommand(const JsonObjectPtr& command) {
  PATCHABLE_VOID(ProcessCommand, command);
  const std::string key = JsonUtil::GetDicValue<std::string>(command, "key");
  // An empty key would give a path ending in a dot, which belongs to no badge.
  if (key.empty()) {
    engine::Log::Warning("badge command: no \"key\"; nothing changed");
    return;
  }
  const std::string path = PathOf(key);
  int32_t value = JsonUtil::GetDicValue<int32_t>(command, "value");
  // With 3 stored and a command value of 2, "valueType" 1 gives 5, while 0 gives 2.
  if (JsonUtil::GetDicValue<int32_t>(command, "valueType") != 0) value += Get<int32_t>(path + ".value");
  // All five members are written, so one missing from the command goes to 0, or false for "hold",
  // instead of keeping its old value.
  Update(path, MakeObject({{"key", key},
                           {"value", value},
                           {"style", JsonUtil::GetDicValue<int32_t>(command, "style")},
                           {"overflowCount", JsonUtil::GetDicValue<int32_t>(command, "overflowCount")},
                           {"hold", JsonUtil::GetDicValue<int32_t>(command, "hold") != 0}}));
}

void BadgeController::OnTrigger(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnTrigger, sender, e.Context);
  const std::string path = PathOf(JsonUtil::Get<std::string>(e.Context.Object(), "key"));
  if (Get<bool>(path + ".hold")) return;
  // Only the value changes; style, overflow count and hold stay for the next command.
  Set(path + ".value", JsonValue(int32_t{0}));
}

}  // namespace qemo
