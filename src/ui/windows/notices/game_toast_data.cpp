/*
 * Builds toast records; the constructors without a duration leave the lifetime at the member's
 * default of 2 seconds.
 */
#include "ui/windows/notices/game_toast_data.h"

#include <utility>

#include "core/patch_slot.h"

#define PATCH_CLASS GameToastData

namespace qemo {

GameToastData::GameToastData() { PATCHABLE_VOID(GameToastData); }

GameToastData::GameToastData(std::string type, float duration, std::string content)
    : Type(std::move(type)), LifeTime(duration), Content(std::move(content)) {
  // The hook receives the members because the string parameters have already been moved from.
  PATCHABLE_VOID(GameToastData/3, Type, LifeTime, Content);
}

GameToastData::GameToastData(std::string content) : Content(std::move(content)) {
  PATCHABLE_VOID(GameToastData/1, Content);
}

GameToastData::GameToastData(std::string type, std::string content)
    : Type(std::move(type)), Content(std::move(content)) {
  PATCHABLE_VOID(GameToastData/2, Type, Content);
}

}  // namespace qemo
