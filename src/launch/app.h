// The persistent application object: on its first frame it sets the frame rate and the
// screen, makes the native bridge, asks the gate where to connect and makes the services;
// for the whole run it asks before quitting when Escape is pressed.
#pragma once

#include <memory>

#include "engine/runtime/class_registry.h"
#include "services/message_box.h"
#include "store/undead_behaviour.h"

namespace qemo {

class App : public UndeadBehaviour<App> {
 public:
  static constexpr int TARGET_FRAME_RATE = 30;
  static constexpr const char* QUIT_TEXT = "退出游戏？";
  static constexpr const char* QUIT_BUTTON_TEXT = "退出";
  static constexpr const char* CANCEL_BUTTON_TEXT = "取消";

  // Escape shows the quit box, or closes the one it showed last.
  void ConfirmQuit();

  // The quit box while it is remembered as open.
  std::shared_ptr<MessageBox> _quitConfirmation;

 protected:
  void Start() override;
  // The location reports and the remote log, after the services they read.
  void MakeReportServices();
  void Update() override;
};

}  // namespace qemo
