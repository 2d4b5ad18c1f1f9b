// "KickUserWindow", the card of a seated player: id, name, avatar, first info text and
// owner mark, and in a private room outside replays the button asking the server to
// remove the player. The server decides whether the kick is allowed.
#pragma once

#include <cstdint>

#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/texture_widget.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UIKickUserWindow : public UIStoreComponent {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIKickUserWindow() override;
  static void Bind(engine::ClassBinder<UIKickUserWindow>& c);

  // The board seat index.
  void SetWindowData(const engine::Argument& data);
  void OnClickKick();
  int32_t Index() const { return _index; }

  // Set in the window template; Position and RoomOwner may be absent.
  engine::Handle<engine::Label> Nickname;
  engine::Handle<engine::Label> UID;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Label> Position;
  engine::Handle<engine::GameObject> RoomOwner;
  engine::Handle<engine::GameObject> Button;

 private:
  std::string Seat() const;

  int32_t _index = 0;
};

}  // namespace qemo

#undef PATCH_CLASS
