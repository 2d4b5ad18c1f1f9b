/*
 * Keeps a badge's icon in step with a count in the root store and reports clicks back to that
 * store. Enabling starts the watch, each new value goes through OnValueUpdated to SetIconActive,
 * and disabling ends the watch. A click does not touch the icon; it changes only when a new value
 * arrives.
 */
#include "ui/binding/store/ui_badge_icon.h"

#include <string>

#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIBadgeIcon

namespace qemo {

UIBadgeIcon::~UIBadgeIcon() = default;

void UIBadgeIcon::Bind(engine::ClassBinder<UIBadgeIcon>& c) {
  c.Field("Icon", &UIBadgeIcon::Icon)
      .Field("Key", &UIBadgeIcon::Key)
      .Method("OnValueUpdated", &UIBadgeIcon::OnValueUpdated)
      .Method("OnClick", &UIBadgeIcon::OnClick);
}

void UIBadgeIcon::Start() { PATCHABLE_VOID(Start); }

void UIBadgeIcon::Update() { PATCHABLE_VOID(Update); }

void UIBadgeIcon::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Key is read here, so a later change to it takes effect at the next enable. With Key "mail" the
  // watched path is BADGES followed by ".mail.value".
  Store::Root()->Updated(this, std::string(StorePath::BADGES) + "." + Key + ".value",
                         [this](Store*, ObserverCallbackEventArgs& e) {
                           engine::Log::Guarded([this] { return Describe() + ".OnValueUpdated"; },
                                                [&] { OnValueUpdated(e.Context.Json()); });
                         });
}

void UIBadgeIcon::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIBadgeIcon::OnValueUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnValueUpdated, value);
  if (value.IsNull()) {
    SetIconActive(false);
    return;
  }
  // Only a 32-bit integer is accepted. For any other kind the throw leaves the icon as it was; the
  // watch callback guards against it, but a direct caller gets the exception.
  const int32_t* count = value.If<int32_t>();
  if (!count) {
    throw JsonInvalidTypeError(std::string("a 32-bit integer was expected, not ") + JsonKindName(value.kind()));
  }
  SetIconActive(*count > 0);
}

void UIBadgeIcon::SetIconActive(bool active) {
  PATCHABLE_VOID(SetIconActive, active);
  if (engine::Sprite* icon = Icon.Get()) icon->gameObject()->SetActive(active);
}

void UIBadgeIcon::OnClick() {
  PATCHABLE_VOID(OnClick);
  JsonObjectPtr context = MakeObject();
  context->Add("identity", JsonValue(DataUtil::GenerateIdentity()));
  context->Add("key", JsonValue(Key));
  Store::Root()->Do(StorePath::BADGE_TRIGGER, context);
}

}  // namespace qemo
