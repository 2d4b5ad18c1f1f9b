/*
 * Lists the current scene's coin-room levels as cells and sends joins to the board. SetWindowData
 * loads the scene's configuration from the store, removes earlier cells and has CreateItem build
 * and fill a new one per entry. A tapped cell joins with its own id, while the quick game sends
 * the same request without one. The confirmation window is separate: it keeps a join it was given
 * and passes it on unchanged when submitted. The join requests all go to the store path
 * BOARD_JOIN_ROOM.
 */
#include "lobby/windows/ui_golden_rooms.h"

#include <any>
#include <cstdio>
#include <exception>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/helpers/game_helper.h"

namespace qemo {

namespace {

constexpr const char* MAHJONG_SCENE_ID = "qemo";
constexpr const char* POKER_SCENE_ID = "sy";

std::string SceneId() { return Navigation::Instance()->CurrentSceneContextSceneId(); }

}  // namespace

// PATCH_CLASS names the class whose methods follow. It is undefined and defined again before each
// of the next two classes, since a macro may not be redefined with another body while it is still
// defined.
#define PATCH_CLASS UIGoldenCoinRoomInfo

ENGINE_CLASS(UIGoldenCoinRoomInfo, engine::Component, "Qemo.UIGoldenCoinRoomInfo");

UIGoldenCoinRoomInfo::~UIGoldenCoinRoomInfo() = default;

void UIGoldenCoinRoomInfo::Bind(engine::ClassBinder<UIGoldenCoinRoomInfo>& c) {
  c.Field("Title", &UIGoldenCoinRoomInfo::Title)
      .Field("Antes", &UIGoldenCoinRoomInfo::Antes)
      .Field("Range", &UIGoldenCoinRoomInfo::Range)
      .Field("Bonus", &UIGoldenCoinRoomInfo::Bonus)
      .Field("BG", &UIGoldenCoinRoomInfo::BG)
      .Field("Mark", &UIGoldenCoinRoomInfo::Mark)
      .Method("OnClick", &UIGoldenCoinRoomInfo::OnClick);
}

std::string UIGoldenCoinRoomInfo::AmountText(int64_t n) {
  PATCHABLE_STATIC(AmountText, n);
  // The limit is inclusive: 99999 prints as it is, 100000 becomes "10万" and 150000 becomes "15万".
  // Negative values also take this branch and print in plain decimal.
  if (n <= 99999) return std::to_string(n);
  char text[32];
  // The division is done in float, which holds about seven significant digits, and %.7g prints no
  // more than that: 1234567 gives "123.4567万". The cast to double only fits the variadic call.
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(static_cast<float>(n) / 10000.0f));
  return std::string(text) + "万";
}

void UIGoldenCoinRoomInfo::SetData(const JsonObjectPtr& data) {
  PATCHABLE_VOID(SetData, data);
  _data = data;
  // Read here, so that an id that is no level's id leaves the cell out instead of failing a tap.
  _id = JsonUtil::Get<int32_t>(data, "id");
  static constexpr const char* kTitles[] = {"Golden_Title1", "Golden_Title2", "Golden_Title3"};
  static constexpr const char* kBoxes[] = {"Golden_BoxG", "Golden_BoxC", "Golden_BoxB"};
  const int32_t level = JsonUtil::Get<int32_t>(data, "level");
  // The array index is level - 1, so level 3 takes Golden_Title3 and Golden_BoxB. Any other level
  // keeps the template's sprites and the rest of the cell is still filled.
  if (level >= 1 && level <= 3) {
    if (engine::Sprite* title = Title.Get()) title->SetSpriteName(kTitles[level - 1]);
    if (engine::Sprite* bg = BG.Get()) bg->SetSpriteName(kBoxes[level - 1]);
  }
  if (engine::Label* antes = Antes.Get()) antes->SetText(AmountText(JsonUtil::Get<int64_t>(data, "baseScore")));
  const int64_t minScore = JsonUtil::Get<int64_t>(data, "minScore");
  const int64_t maxScore = JsonUtil::Get<int64_t>(data, "maxScore");
  if (engine::Label* range = Range.Get()) {
    // The scores are read as 64-bit values and compared with the 32-bit limit after widening, so
    // only exactly 2147483647 counts as no maximum. A minimum of 200000 then reads "20万以上".
    range->SetText(maxScore == NO_MAX_SCORE ? AmountText(minScore) + "以上"
                                            : AmountText(minScore) + "-" + AmountText(maxScore));
  }
  engine::GameObject* mark = Mark.Get();
  // The two branches read different keys: bonusCount in this scene, hasJoker elsewhere. The joker
  // branch writes the label either way; this one writes it only from a count of 1, when the mark
  // is shown too.
  if (SceneId() == MAHJONG_SCENE_ID) {
    const int32_t bonusCount = JsonUtil::Get<int32_t>(data, "bonusCount");
    if (mark) mark->SetActive(bonusCount > 0);
    if (engine::Label* bonus = Bonus.Get(); bonus && bonusCount >= 1) {
      bonus->SetText(std::to_string(bonusCount) + "马场");
    }
  } else {
    const bool hasJoker = JsonUtil::Get<bool>(data, "hasJoker");
    if (mark) mark->SetActive(hasJoker);
    if (engine::Label* bonus = Bonus.Get()) bonus->SetText(hasJoker ? "有鬼牌" : "无鬼牌");
  }
}

void UIGoldenCoinRoomInfo::OnClick() {
  PATCHABLE_VOID(OnClick);
  Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}, {"id", _id}}));
}

#undef PATCH_CLASS
#define PATCH_CLASS UIShowGoldenRoomsWindow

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
  // Configuration is loaded for these two scenes only. If there is none, the call ends before the
  // cells are cleared, so cells from an earlier call stay on screen.
  if (sceneId == MAHJONG_SCENE_ID || sceneId == POKER_SCENE_ID)
    _data = Store::Root()->GetObject(std::string(ResourceKeys::RESOURCE_PATH) + "." + sceneId);
  if (!_data) {
    engine::Log::Info(std::string(ResourceKeys::RESOURCE_PATH) + "." + sceneId + " is null");
    return;
  }
  // Shown anew, the window lists the levels once: the cells of an earlier call go first.
  for (const auto& room : _Rooms) {
    // A handle whose cell is already gone yields null and is skipped; the clear after the loop
    // drops the handles in both cases.
    if (UIGoldenCoinRoomInfo* cell = room.Get()) {
      cell->gameObject()->SetActive(false);
      engine::Runtime::Current()->Destroy(cell->gameObject());
    }
  }
  _Rooms.clear();
  JsonArrayPtr configs = JsonUtil::GetArray(_data, "goldRoomConfigs");
  if (!configs) engine::Log::Warning("UIShowGoldenRoomsWindow: resource." + sceneId + " has no goldRoomConfigs");
  // The levels are the server's data: an entry that is no level is left out with a log line.
  for (size_t i = 0; configs && i < configs->size(); ++i) {
    const JsonObjectPtr entry = (*configs)[i].Object();
    if (!entry) {
      engine::Log::Warning("UIShowGoldenRoomsWindow: goldRoomConfigs[" + std::to_string(i) + "] is no object");
      continue;
    }
    CreateItem(entry);
  }
  // One layout pass after the last cell covers removed, added and left-out levels alike.
  if (engine::Grid* container = Container.Get()) container->Reposition();
}

void UIShowGoldenRoomsWindow::CreateItem(const JsonObjectPtr& data) {
  PATCHABLE_VOID(CreateItem, data);
  engine::Grid* container = Container.Get();
  UIGoldenCoinRoomInfo* cell =
      GameHelper::CreateChild<UIGoldenCoinRoomInfo>(container ? container->gameObject() : nullptr, Template.Get());
  if (!cell) return;
  // SetData may throw on bad level data. Catching it here, per cell, keeps one bad entry from
  // stopping the levels after it.
  try {
    cell->SetData(data);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("UIShowGoldenRoomsWindow: a level is left out: ") + e.what());
    // The cell was created before its data was read, so it has to be taken out again. Returning
    // before the emplace keeps _Rooms to cells that were filled completely.
    cell->gameObject()->SetActive(false);
    engine::Runtime::Current()->Destroy(cell->gameObject());
    return;
  }
  _Rooms.emplace_back(cell);
}

void UIShowGoldenRoomsWindow::OnClickQuickGame() {
  PATCHABLE_VOID(OnClickQuickGame);
  // No "id" key is sent, which is the difference from a cell's OnClick.
  Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}}));
}

std::vector<UIGoldenCoinRoomInfo*> UIShowGoldenRoomsWindow::Rooms() const {
  PATCHABLE(Rooms);
  std::vector<UIGoldenCoinRoomInfo*> rooms;
  for (const auto& room : _Rooms) {
    // Cells destroyed in the meantime are left out, so the result can be shorter than _Rooms. The
    // pointers are not owning; don't keep them past the next SetWindowData, which destroys the
    // cells.
    if (UIGoldenCoinRoomInfo* cell = room.Get()) rooms.push_back(cell);
  }
  return rooms;
}

#undef PATCH_CLASS
#define PATCH_CLASS UIShowRoomInfoWindow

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
  // Cleared first, so that unusable data leaves Submit with nothing to send instead of the join
  // from an earlier call.
  data = nullptr;
  // JSON takes precedence: if the argument holds JSON that is no object, data becomes null and the
  // operation branch is not tried.
  if (const JsonValue* json = info.Json()) {
    data = json->Object();
  } else if (const OperationPtr* operation = info.AnyAs<OperationPtr>(); operation && *operation) {
    // The pointer form of any_cast returns null on another type instead of throwing. The result
    // must hold exactly a JsonObjectPtr to be accepted.
    if (const auto* result = std::any_cast<JsonObjectPtr>(&(*operation)->Result)) data = *result;
  }
  if (!data) engine::Log::Warning("UIShowRoomInfoWindow: the window data is no join");
}

void UIShowRoomInfoWindow::Submit() {
  PATCHABLE_VOID(Submit);
  // Without a valid join, a press does nothing.
  if (!data) return;
  Do(StorePath::BOARD_JOIN_ROOM, data);
}

}  // namespace qemo

#undef PATCH_CLASS
