// Gold rooms: the list of the coin-room levels that the server configures for the current
// game (one cell per level: stake, coin range, special rule), each cell entering its
// level through the board's join key, and the confirmation window that passes a given
// join back to the board.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/sprite.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UIGoldenCoinRoomInfo : public engine::Component {
 public:
  // The largest 32-bit int: a level without an upper limit.
  static constexpr int32_t NO_MAX_SCORE = 2147483647;

  ~UIGoldenCoinRoomInfo() override;
  static void Bind(engine::ClassBinder<UIGoldenCoinRoomInfo>& c);

  void SetData(const JsonObjectPtr& data);
  // Joins the gold room of this level.
  void OnClick();
  // n in decimal, or above 99,999 n / 10,000 followed by "万".
  static std::string AmountText(int64_t n);
  const JsonObjectPtr& Data() const { return _data; }

  // Set in the template.
  engine::Handle<engine::Sprite> Title;
  engine::Handle<engine::Label> Antes;
  engine::Handle<engine::Label> Range;
  engine::Handle<engine::Label> Bonus;
  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::GameObject> Mark;

 private:
  JsonObjectPtr _data;
  int32_t _id = 0;
};

class UIShowGoldenRoomsWindow : public engine::Component {
 public:
  ~UIShowGoldenRoomsWindow() override;
  static void Bind(engine::ClassBinder<UIShowGoldenRoomsWindow>& c);

  // Builds one cell per level of the current scene's configuration; the window data is not read.
  void SetWindowData(const engine::Argument& data);
  void CreateItem(const JsonObjectPtr& data);
  // A gold-room match without a level.
  void OnClickQuickGame();
  std::vector<UIGoldenCoinRoomInfo*> Rooms() const;

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::Grid> Container;
  engine::Handle<UIGoldenCoinRoomInfo> Template;

 private:
  std::vector<engine::Handle<UIGoldenCoinRoomInfo>> _Rooms;
  JsonObjectPtr _data;
};

class UIShowRoomInfoWindow : public UIStoreComponent {
 public:
  ~UIShowRoomInfoWindow() override;
  static void Bind(engine::ClassBinder<UIShowRoomInfoWindow>& c);

  // A join context as a JSON object, or an operation whose result is one.
  void SetWindowData(const engine::Argument& info);
  // Passes the kept join to the board.
  void Submit();
  const JsonObjectPtr& Data() const { return data; }

  // Set in the template; the window writes none of them.
  engine::Handle<engine::Label> RoomOwner;
  engine::Handle<engine::Label> RoomID;
  engine::Handle<engine::Label> Round;
  engine::Handle<engine::Label> GameRules;
  engine::Handle<engine::Label> Bouns;

 private:
  JsonObjectPtr data;
};

}  // namespace qemo
