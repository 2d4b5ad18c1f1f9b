// The download window: the download QR image (loaded once the window starts), a button
// sharing the download link and a routine sharing the QR image itself, or a shot of the
// screen when there is no image.
#pragma once

#include <string>

#include "core/operation.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/texture_widget.h"
#include "services/bridge.h"

namespace qemo {

class UIQRCodeWindow : public engine::Component {
 public:
  // The game's download link as it is shared, with its title and text.
  static constexpr const char* SHARE_TITLE =
      "TavrinLindar麻将：Lindar首款3D麻将，最正宗的打法，还有经典水鱼玩法，安全无外挂，活动福利送不停";
  static constexpr const char* SHARE_TEXT = "好友约牌，规则自定！随打随进，不用等待！";
  static constexpr const char* POKER_SCENE_ID = "sy";

  ~UIQRCodeWindow() override;
  static void Bind(engine::ClassBinder<UIQRCodeWindow>& c);

  // Shares the download link ("DownloadUrl") with the poker lobby's icon ("SyIconUrl")
  // in scene id "sy", else the game's ("IconUrl").
  static void ShareDownloadUrl(Bridge::Callback callback = {});

  std::string QRCode_URL() const;
  // Loads the QR image; run before the first frame.
  void SetQRCode();
  // The share-link button's target.
  void OnClickShare();
  // Waits while the image loads, then shares it (or a shot of the main camera).
  engine::Routine Share();
  // The share-image control's target: starts Share.
  void OnClickShareImage();

  OperationState State() const { return _state; }
  float Progress() const { return _progress; }

  // Set in the template.
  engine::Handle<engine::TextureWidget> QRTexture;

 protected:
  void Start() override;

 private:
  OperationState _state = OperationState::Pending;
  float _progress = 0;
};

}  // namespace qemo
