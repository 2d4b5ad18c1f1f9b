/*
 * Loads the download QR image into a widget and hands either the download link or a picture to the
 * platform bridge for sharing. Start triggers the load, whose callback records state and progress
 * in the window; the Share routine polls that state frame by frame before choosing what to send.
 * ShareDownloadUrl is static and needs no window, only the root store's URLs and the current
 * scene.
 */
#include "lobby/windows/ui_qr_code_window.h"

#include <any>
#include <utility>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/resources/texture.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "services/cache.h"
#include "store/store.h"

#define PATCH_CLASS UIQRCodeWindow

namespace qemo {

UIQRCodeWindow::~UIQRCodeWindow() = default;

void UIQRCodeWindow::Bind(engine::ClassBinder<UIQRCodeWindow>& c) {
  c.Field("QRTexture", &UIQRCodeWindow::QRTexture)
      .Method("OnClickShare", &UIQRCodeWindow::OnClickShare)
      .Method("OnClickShareImage", &UIQRCodeWindow::OnClickShareImage);
}

void UIQRCodeWindow::ShareDownloadUrl(Bridge::Callback callback) {
  PATCHABLE_STATIC_VOID(ShareDownloadUrl, callback);
  Store* root = Store::Root();
  const bool poker = Navigation::Instance()->CurrentSceneContextSceneId() == POKER_SCENE_ID;
  const std::string image = root->GetString(poker ? ResourceKeys::SY_ICON_URL_PATH : ResourceKeys::ICON_URL_PATH);
  Bridge::Instance()->ShareUrl(SHARE_TITLE, SHARE_TEXT, root->GetString(ResourceKeys::DOWNLOAD_URL_PATH), image,
                               std::move(callback));
}

std::string UIQRCodeWindow::QRCode_URL() const {
  PATCHABLE(QRCode_URL);
  return Store::Root()->GetString(ResourceKeys::DOWNLOAD_QR_URL_PATH);
}

void UIQRCodeWindow::Start() {
  PATCHABLE_VOID(Start);
  SetQRCode();
}

void UIQRCodeWindow::SetQRCode() {
  PATCHABLE_VOID(SetQRCode);
  // The callback captures a handle instead of this, because the load can finish after the window
  // is gone.
  engine::Handle<UIQRCodeWindow> self(this);
  Cache::GetWwwTexture(QRCode_URL(), [self](const OperationPtr& operation) {
    // The window may be closed before the image arrives.
    UIQRCodeWindow* window = self.Get();
    if (!window || !operation) return;
    // State and progress are stored before the success check, so a failed load is recorded too and
    // ends the wait in Share.
    window->_state = operation->State();
    window->_progress = operation->Progress;
    if (operation->State() != OperationState::Successful) return;
    // The pointer form of any_cast gives null for a result of another type instead of throwing,
    // and the widget is then left alone.
    const auto* texture = std::any_cast<engine::TexturePtr>(&operation->Result);
    if (engine::TextureWidget* widget = window->QRTexture.Get(); widget && texture) widget->SetMainTexture(*texture);
  });
}

void UIQRCodeWindow::OnClickShare() {
  PATCHABLE_VOID(OnClickShare);
  ShareDownloadUrl();
}

void UIQRCodeWindow::OnClickShareImage() {
  PATCHABLE_VOID(OnClickShareImage);
  StartRoutine(Share());
}

engine::Routine UIQRCodeWindow::Share() {
  PATCHABLE_ROUTINE(Share);
  while (_state == OperationState::Processing) co_await engine::NextFrame{};
  const engine::TextureWidget* widget = QRTexture.Get();
  // The choice rests on the texture the widget holds, not on _state: after a failed load with no
  // texture set, the main camera's picture is shared instead.
  if (widget && widget->MainTexture()) {
    Bridge::Instance()->ShareImage(widget->MainTexture(), {});
  } else if (engine::Camera* camera = engine::Camera::Main()) {
    Bridge::Instance()->ShareImage(camera, {});
  } else {
    engine::Log::Warning("UIQRCodeWindow: no QR image and no main camera to share");
  }
}

}  // namespace qemo
