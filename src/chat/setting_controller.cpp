#include "chat/setting_controller.h"

#include "core/patch_slot.h"
#include "engine/platform/preferences.h"

namespace qemo {

#define PATCH_CLASS SettingController

namespace {

int g_initCount = 0;

}  // namespace

void SettingController::Init() {
  PATCHABLE_STATIC_VOID(Init);
  ++g_initCount;
}

int SettingController::InitCount() {
  PATCHABLE_STATIC(InitCount);
  return g_initCount;
}

bool SettingController::HandsModelEnable() {
  PATCHABLE_STATIC(HandsModelEnable);
  return engine::Preferences::GetInt(HANDS_MODEL_ENABLE_KEY, 1) != 0;
}

void SettingController::SetHandsModelEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetHandsModelEnable, enable);
  engine::Preferences::SetInt(HANDS_MODEL_ENABLE_KEY, enable ? 1 : 0);
}

}  // namespace qemo
