/*
 * Switches a target object on or off by a boolean in the store of the component's scope. Enabling
 * picks the path once, through WatchedPath, and starts the watch; each value then goes through
 * OnUpdated to SetTargetActive.
 */
#include "ui/binding/store/ui_set_active_by_bool.h"

#include <string>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UISetActiveByBool

namespace qemo {

ENGINE_CLASS(UISetActiveByBool, UIStoreComponent, "Qemo.UISetActiveByBool");

UISetActiveByBool::~UISetActiveByBool() = default;

void UISetActiveByBool::Bind(engine::ClassBinder<UISetActiveByBool>& c) {
  c.Field("Key", &UISetActiveByBool::Key)
      .Field("GetEnvironmentVariable", &UISetActiveByBool::GetEnvironmentVariable)
      .Field("DefaultHide", &UISetActiveByBool::DefaultHide)
      .Field("Contrary", &UISetActiveByBool::Contrary)
      .Field("Target", &UISetActiveByBool::Target)
      .Method("OnUpdated", &UISetActiveByBool::OnUpdated);
}

void UISetActiveByBool::Start() { PATCHABLE_VOID(Start); }

void UISetActiveByBool::Update() { PATCHABLE_VOID(Update); }

void UISetActiveByBool::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (Key.empty()) return;
  Watch(WatchedPath(), "OnUpdated", [this](const JsonValue& value) { OnUpdated(value); });
}

std::string UISetActiveByBool::WatchedPath() const {
  PATCHABLE(WatchedPath);
  if (!GetEnvironmentVariable) return Key;
  const std::string resource = std::string(ResourceKeys::RESOURCE_PATH) + ".";
  // With Key "shop.open" and scene id "7" the scene path is "resource.7.shop.open", and the
  // fallback "resource.shop.open". A scene entry holding null still wins over the fallback, and
  // DefaultHide then decides.
  const std::string scenePath = resource + Navigation::Instance()->CurrentSceneContextSceneId() + "." + Key;
  const Store* store = GetStore();
  if (store && hasKey(store, scenePath)) return scenePath;
  return resource + Key;
}

bool UISetActiveByBool::hasKey(const Store* store, const std::string& path) {
  PATCHABLE_STATIC(hasKey, store, path);
  if (!store) return false;
  // Splits at the last separator: "resource.7.shop.open" looks for "open" in the object at
  // "resource.7.shop". A path without a separator has no container and counts as absent.
  const size_t dot = path.rfind(Store::MEMBER_ACCESS_OPERATOR);
  if (dot == std::string::npos) return false;
  const JsonObjectPtr container = store->GetObject(path.substr(0, dot));
  return container && container->Contains(path.substr(dot + 1));
}

void UISetActiveByBool::OnUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUpdated, value);
  if (value.IsNull()) {
    // Contrary plays no part here; it only turns around a boolean that is present.
    SetTargetActive(!DefaultHide);
    return;
  }
  const bool* flag = value.If<bool>();
  if (!flag) throw JsonInvalidTypeError(std::string("a boolean was expected, not ") + JsonKindName(value.kind()));
  // With Contrary set, false shows the target and true hides it.
  SetTargetActive(*flag != Contrary);
}

void UISetActiveByBool::SetTargetActive(bool active) {
  PATCHABLE_VOID(SetTargetActive, active);
  if (engine::GameObject* target = Target.Get()) target->SetActive(active);
}

}  // namespace qemo
