/*
 * Keeps a map from key to mask while enabled: OnEnable collects and hides the masks, then listens
 * on the root store, and OnDisable undoes both. The handlers run from store messages and switch
 * the mask objects on and off through the map. Showing one mask leaves the others as they are, so
 * several can be up together. The map holds handles, so a mask destroyed meanwhile is passed over.
 */
#include "ui/windows/notices/ui_mask_controller.h"

#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/widgets/label.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "store/store_path.h"
#include "ui/windows/notices/ui_mask.h"

#define PATCH_CLASS UIMaskController

namespace qemo {

ENGINE_CLASS(UIMaskController, engine::Component, "Qemo.UIMaskController");

namespace {
}  // namespace

UIMaskController::~UIMaskController() = default;

void UIMaskController::Bind(engine::ClassBinder<UIMaskController>& c) { c.Method("HideAll", &UIMaskController::HideAll); }

void UIMaskController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The search takes inactive objects too, since masks hidden here earlier have to be found again
  // on the next enable.
  for (UIMask* mask : gameObject()->GetComponentsInChildren<UIMask>(true)) {
    // Keys are unique per controller; a second mask under a key is hidden and left out.
    if (!Masks.emplace(mask->Key, mask).second) {
      engine::Log::Warning("a second mask with the key \"" + mask->Key + "\" under " + Describe() + " is ignored");
    }
    mask->gameObject()->SetActive(false);
  }
  // Without masks there is nothing to switch, so no handler is registered.
  if (Masks.empty()) return;
  Store* root = Store::Root();
  root->Register(this, SHOW_MASK, [this](Store* s, ObserverCallbackEventArgs& e) { OnShowMask(s, e); });
  root->Register(this, HIDE_MASK, [this](Store* s, ObserverCallbackEventArgs& e) { OnHideMask(s, e); });
  root->Updated(this, NetworkController::STATE_PATH, [this](Store* s, ObserverCallbackEventArgs& e) { OnNetworkStateChanged(s, e); });
  root->Register(this, StorePath::BOARD_INFO_SHOWED, [this](Store* s, ObserverCallbackEventArgs& e) { OnBoardAnswered(s, e); });
  root->Register(this, StorePath::BOARD_CREATED_ROOM, [this](Store* s, ObserverCallbackEventArgs& e) { OnBoardAnswered(s, e); });
}

void UIMaskController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // One call drops all five handlers, which capture this and must not run once the object is gone.
  Store::Root()->Unregister(this);
  Masks.clear();
}

void UIMaskController::OnShowMask(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowMask, sender, e.Context);
  if (e.Context.IsNull()) return;
  JsonObjectPtr context = e.Context.Object();
  if (!context) {
    engine::Log::Warning(std::string(SHOW_MASK) + " needs an object {\"key\", \"text\"}");
    return;
  }
  auto it = Masks.find(JsonUtil::Get<std::string>(context, "key"));
  // A key that is not in the map is passed over without a warning, as other controllers can listen
  // to the same message on the root store.
  if (it == Masks.end()) return;
  UIMask* mask = it->second.Get();
  if (!mask) return;
  mask->gameObject()->SetActive(true);
  if (engine::Label* content = mask->Content.Get()) content->SetText(JsonUtil::Get<std::string>(context, "text"));
}

void UIMaskController::OnHideMask(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnHideMask, sender, e.Context);
  if (e.Context.IsNull()) {
    HideAll();
    return;
  }
  const std::string* key = e.Context.Json().String();
  if (!key) {
    engine::Log::Warning(std::string(HIDE_MASK) + " takes a mask key or nothing");
    return;
  }
  // An empty key means all masks, just like a null context.
  if (key->empty()) {
    HideAll();
    return;
  }
  auto it = Masks.find(*key);
  if (it == Masks.end()) return;
  if (UIMask* mask = it->second.Get()) mask->gameObject()->SetActive(false);
}

void UIMaskController::OnNetworkStateChanged(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateChanged, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // A missing value says nothing about the connection, so the masks stay as they are.
  if (value.IsNull()) return;
  if (DataUtil::ParseEnum<NetworkState>(JsonUtil::ReadAs<int32_t>(value)) != NetworkState::Connected) HideAll();
}

// Both board answers come here, and their content plays no part.
void UIMaskController::OnBoardAnswered(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBoardAnswered, sender, e.Context);
  HideAll();
}

void UIMaskController::HideAll() {
  PATCHABLE_VOID(HideAll);
  for (auto& [key, handle] : Masks) {
    if (UIMask* mask = handle.Get()) mask->gameObject()->SetActive(false);
  }
}

}  // namespace qemo
