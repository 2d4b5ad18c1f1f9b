/*
 * Fills a label with the build's version and the installed resource version, looking for the label
 * on its own object if none was assigned.
 */
#include "launch/ui_version_code_setter.h"

#include <string>

#include "content/resource_controller.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "services/configuration.h"

#define PATCH_CLASS UIVersionCodeSetter

namespace qemo {

void UIVersionCodeSetter::Bind(engine::ClassBinder<UIVersionCodeSetter>& c) {
  c.Field("VersionCodeLabel", &UIVersionCodeSetter::VersionCodeLabel).Method("UpdateText", &UIVersionCodeSetter::UpdateText);
}

void UIVersionCodeSetter::Start() {
  PATCHABLE_VOID(Start);
  // Comes before UpdateText, which only warns and returns when there is no label.
  if (!VersionCodeLabel) VersionCodeLabel = gameObject()->GetComponent<engine::Label>();
  UpdateText();
}

void UIVersionCodeSetter::UpdateText() {
  PATCHABLE_VOID(UpdateText);
  engine::Label* label = VersionCodeLabel.Get();
  if (!label) {
    engine::Log::Warning("UIVersionCodeSetter: " + Describe() + " has no label");
    return;
  }
  // A resource version of 12 ends the text in ".r12"; before any update it is ".r0".
  label->SetText("Ver." + DataUtil::ToVersionString(Configuration::VERSION_CODE) + ".r" +
                 std::to_string(ResourceController::Instance()->VersionCode()));
}

}  // namespace qemo
