/*
 * Fills a grid with one cell per gold-room level of the current game. SetWindowData looks up the
 * configuration in the store by scene id, removes the cells of the previous call and hands each
 * object in goldRoomConfigs to CreateItem, which makes the cell and keeps a handle to it in
 * _Rooms. The next call clears through those handles, and Rooms reads them. The quick-game button
 * does not depend on the list.
 */
#include "lobby/windows/ui_show_golden_rooms_window.h"

#include <exception>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIShowGoldenRoomsWindow

namespace qemo {

namespace {

// The ids are also the last part of the store path, so they must match the keys under
// RESOURCE_PATH exactly.
constexpr const char* MAHJONG_SCENE_ID = "qemo";
constexpr const char* POKER_SCENE_ID = "sy";

std::string SceneId() { return Navigation::Instance()->CurrentSceneContextSceneId(); }

}  // namespace

ENGINE_CLASS(UIShowGoldenRoomsWindow, engine::Component, "Qemo.UIShowGoldenRoomsWindow");

UIShowGoldenRoomsWindow::~UIShowGoldenRoomsWindow() = default;

void UIShowGoldenRoomsWindow::Bind(engine::ClassBinder<UIShowGoldenRoomsWindow>& c) {
  c.Field("ScrollView", &UIShowGoldenRoomsWindow::ScrollView)
      .Field("Container", &UIShowGoldenRoomsWindow::Container)
      .Field("Template", &UIShowGoldenRoomsWindow::Template)
      .Method("SetWindowData", &UIShowGoldenRoomsWindow::SetWindowData)
      .Method("OnClickQuickGame", &UIShowGoldenRoomsWindow::OnClickQuickGame);
}

void UIShowGoldenRoomsWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const std::string sceneId = SceneId();
  if (sceneId == MAHJONG_SCENE_ID || sceneId == POKER_SCENE_ID)
    _data = Store::Root()->GetObject(std::string(ResourceKeys::RESOURCE_PATH) + "." + sceneId);
  if (!_data) {
    // Returning before the clean-up below leaves the cells of an earlier call in place.
    engine::Log::Info(std::string(ResourceKeys::RESOURCE_PATH) + "." + sceneId + " is null");
    return;
  }
  // Shown anew, the window lists the levels once: the cells of an earlier call go first.
  for (const auto& room : _Rooms) {
    if (UIGoldenCoinRoomInfo* cell = room.Get()) {
      // Switched off first, so that the cell is out of sight even if Destroy takes effect later.
      cell->gameObject()->SetActive(false);
      engine::Runtime::Current()->Destroy(cell->gameObject());
    }
  }
  _Rooms.clear();
  JsonArrayPtr configs = JsonUtil::GetArray(_data, "goldRoomConfigs");
  if (!configs) engine::Log::Warning("UIShowGoldenRoomsWindow: resource." + sceneId + " has no goldRoomConfigs");
  // The levels are the server's data: an entry that is no level is left out with a log line.
  for (size_t i = 0; configs && i < configs->size(); ++i) {
    // With the entries [object, 5, object] two cells are made and the warning names index 1.
    const JsonObjectPtr entry = (*configs)[i].Object();
    if (!entry) {
      engine::Log::Warning("UIShowGoldenRoomsWindow: goldRoomConfigs[" + std::to_string(i) + "] is no object");
      continue;
    }
    CreateItem(entry);
  }
  if (engine::Grid* container = Container.Get()) container->Reposition();
}

void UIShowGoldenRoomsWindow::CreateItem(const JsonObjectPtr& data) {
  PATCHABLE_VOID(CreateItem, data);
  engine::Grid* container = Container.Get();
  UIGoldenCoinRoomInfo* cell =
      GameHelper::CreateChild<UIGoldenCoinRoomInfo>(container ? container->gameObject() : nullptr, Template.Get());
  if (!cell) return;
  // The exception is caught per cell, so one bad level does not stop the loop in SetWindowData,
  // and the half-filled cell never reaches _Rooms.
  try {
    cell->SetData(data);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("UIShowGoldenRoomsWindow: a level is left out: ") + e.what());
    cell->gameObject()->SetActive(false);
    engine::Runtime::Current()->Destroy(cell->gameObject());
    return;
  }
  _Rooms.emplace_back(cell);
}

void UIShowGoldenRoomsWindow::OnClickQuickGame() {
  PATCHABLE_VOID(OnClickQuickGame);
  Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}}));
}

std::vector<UIGoldenCoinRoomInfo*> UIShowGoldenRoomsWindow::Rooms() const {
  PATCHABLE(Rooms);
  // The raw pointers are for immediate use: the next SetWindowData destroys these cells.
  std::vector<UIGoldenCoinRoomInfo*> rooms;
  for (const auto& room : _Rooms) {
    if (UIGoldenCoinRoomInfo* cell = room.Get()) rooms.push_back(cell);
  }
  return rooms;
}

}  // namespace qemo
