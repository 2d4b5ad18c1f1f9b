// The confirmation window that passes a given join back to the board.
#pragma once

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/label.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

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
