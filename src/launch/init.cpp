/*
 * Shows the launch's progress on one label and one bar, fed by two kinds of store events, and
 * starts the application object. Network state changes and resource operations both write the same
 * label, so the later event decides what is read. Both subscriptions are made in OnEnable with
 * this component as their owner and are dropped together in OnDisable.
 */
#include "launch/init.h"

#include <any>
#include <string>

#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "launch/app.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_login_scene.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "store/store.h"

#define PATCH_CLASS Init

namespace qemo {

ENGINE_CLASS(Init, engine::Component, "Qemo.Init");

Init::~Init() = default;

void Init::Bind(engine::ClassBinder<Init>& c) {
  c.Field("Content", &Init::Content)
      .Field("Progress", &Init::Progress)
      .Method("GuestAllowed", &Init::GuestAllowed)
      .Method("GetProtocol", &Init::GetProtocol);
}

void Init::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::ProgressBar* bar = Progress.Get()) bar->SetValue(0);
  Store* root = Store::Root();
  root->Updated(this, NetworkController::STATE_PATH,
                [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateChanged(sender, e); });
  root->Register(
      this, ResourceKeys::INITING,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnResourceIniting(sender, e); }, 0);
}

void Init::Start() {
  PATCHABLE_VOID(Start);
  App::Instantiate();
}

void Init::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // The handlers capture this, so they must not stay registered once the component is gone.
  Store::Root()->Unregister(this);
}

bool Init::GuestAllowed() {
  PATCHABLE(GuestAllowed);
  return Store::Root()->GetBool(ResourceKeys::GUEST_LOGIN_PATH);
}

void Init::GetProtocol() {
  PATCHABLE_VOID(GetProtocol);
  Store::Root()->Do(UserController::SHOW_AGREEMENT);
}

void Init::OnNetworkStateChanged(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateChanged, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // The path holds no state yet, so the label keeps its text.
  if (value.IsNull()) return;
  engine::Label* label = Content.Get();
  if (!label) return;
  switch (DataUtil::ParseEnum<NetworkState>(JsonUtil::ReadAs<int32_t>(value))) {
    case NetworkState::Closed:
      label->SetText(CLOSED_TEXT);
      break;
    case NetworkState::Connecting:
      label->SetText(CONNECTING_TEXT);
      break;
    case NetworkState::Errored:
      label->SetText(ERRORED_TEXT);
      break;
    // Leaves the earlier text, such as the connecting one, in place until a resource operation
    // replaces it.
    case NetworkState::Connected:
      break;
  }
}

void Init::OnResourceIniting(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnResourceIniting, sender, e.Context);
  const OperationPtr operation = e.Context.Operation();
  if (!operation) return;
  if (engine::Label* label = Content.Get()) {
    // any_cast gives a pointer only when Args holds exactly a JsonObjectPtr. With another type or
    // a null object the label is blanked rather than left with an outdated text.
    const auto* args = std::any_cast<JsonObjectPtr>(&operation->Args);
    label->SetText(args && *args ? JsonUtil::Get<std::string>(*args, "content") : std::string());
  }
  // Set apart from the label, so either widget may be missing from the scene.
  if (engine::ProgressBar* bar = Progress.Get()) bar->SetValue(operation->Progress);
}

}  // namespace qemo
