/*
 * Holds one join between the opening of the window and the player's confirmation. SetWindowData
 * extracts the join object from either form of argument, and Submit sends it under the board's
 * join key.
 */
#include "lobby/windows/ui_show_room_info_window.h"

#include <any>

#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store_path.h"

#define PATCH_CLASS UIShowRoomInfoWindow

namespace qemo {

ENGINE_CLASS(UIShowRoomInfoWindow, UIStoreComponent, "Qemo.UIShowRoomInfoWindow");

UIShowRoomInfoWindow::~UIShowRoomInfoWindow() = default;

void UIShowRoomInfoWindow::Bind(engine::ClassBinder<UIShowRoomInfoWindow>& c) {
  c.Field("RoomOwner", &UIShowRoomInfoWindow::RoomOwner)
      .Field("RoomID", &UIShowRoomInfoWindow::RoomID)
      .Field("Round", &UIShowRoomInfoWindow::Round)
      .Field("GameRules", &UIShowRoomInfoWindow::GameRules)
      .Field("Bouns", &UIShowRoomInfoWindow::Bouns)
      .Method("SetWindowData", &UIShowRoomInfoWindow::SetWindowData)
      .Method("Submit", &UIShowRoomInfoWindow::Submit);
}

void UIShowRoomInfoWindow::SetWindowData(const engine::Argument& info) {
  PATCHABLE_VOID(SetWindowData, info);
  // Reset first, so that unusable window data cannot leave an earlier join for Submit to send.
  data = nullptr;
  if (const JsonValue* json = info.Json()) {
    data = json->Object();
  } else if (const OperationPtr* operation = info.AnyAs<OperationPtr>(); operation && *operation) {
    // The pointer form of any_cast gives null for a result of another type, where the reference
    // form would throw.
    if (const auto* result = std::any_cast<JsonObjectPtr>(&(*operation)->Result)) data = *result;
  }
  if (!data) engine::Log::Warning("UIShowRoomInfoWindow: the window data is no join");
}

void UIShowRoomInfoWindow::Submit() {
  PATCHABLE_VOID(Submit);
  if (!data) return;
  Do(StorePath::BOARD_JOIN_ROOM, data);
}

}  // namespace qemo
