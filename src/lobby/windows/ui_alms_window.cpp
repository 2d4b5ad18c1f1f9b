/*
 * Claims the alms coins for the player, either directly or once a share has succeeded. The host
 * passes button keys to HandleData, which starts the claim or the share; both ways end in the same
 * GET_ALMS action, told apart by its "tag".
 */
#include "lobby/windows/ui_alms_window.h"

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "lobby/services/user_controller.h"
#include "services/bridge.h"
#include "store/store.h"

#define PATCH_CLASS UIAlmsWindow

namespace qemo {

void UIAlmsWindow::Bind(LogicBinder<UIAlmsWindow>& c) {
  c.Method("InitSceneObject", &UIAlmsWindow::InitSceneObject)
      .Method("HandleData", &UIAlmsWindow::HandleData)
      .Method("OnDestroy", &UIAlmsWindow::OnDestroy);
}

void UIAlmsWindow::InitSceneObject(engine::GameObject* window) {
  PATCHABLE_VOID(InitSceneObject, window);
  _window = window;
}

// Keys other than the two are ignored, and the data go back unchanged in every case.
JsonValue UIAlmsWindow::HandleData(std::string sender, JsonValue data, std::string key) {
  PATCHABLE(HandleData, sender, data, key);
  if (key == SHARE) {
    Share();
  } else if (key == GET_REWARD) {
    // Tag 0 marks a claim without sharing; the share's callback sends 1.
    Store::Root()->Do(UserController::GET_ALMS, MakeObject({{"tag", 0}}));
  }
  return data;
}

void UIAlmsWindow::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  Store::Root()->Unregister(this);
}

void UIAlmsWindow::Share() {
  PATCHABLE_VOID(Share);
  Store* root = Store::Root();
  const std::string link = ResourceController::Instance()->GetEnvironmentVariable<std::string>(DOWNLOAD_URL);
  // The scene open at the moment of sharing decides only the icon; title, text and link are the
  // same for both.
  const bool poker = Navigation::Instance()->CurrentSceneContextSceneId() == SY_SCENE_ID;
  const std::string image = root->GetString(poker ? ResourceKeys::SY_ICON_URL_PATH : ResourceKeys::ICON_URL_PATH);
  // The claim needs nothing of this object, which may be gone when the share ends.
  Bridge::Instance()->ShareUrl(SHARE_TITLE, SHARE_TEXT, link, image, [](const OperationPtr& operation) {
    if (operation && operation->State() == OperationState::Successful) {
      Store::Root()->Do(UserController::GET_ALMS, MakeObject({{"tag", 1}}));
    }
  });
}

}  // namespace qemo
