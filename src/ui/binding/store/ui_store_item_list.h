// Rows of child scopes built from a JSON array of objects: each row is a copy of the
// template scope whose store holds its element as the local value "item", so the
// components inside bind to "item.<field>". It waits until its store says "IsLoaded".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/scroll_view.h"
#include "ui/binding/store/ui_store.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UIStoreItemList : public UIStoreComponent {
 public:
  static constexpr const char* IS_LOADED_KEY = "IsLoaded";
  static constexpr const char* ITEM_KEY = "item";

  ~UIStoreItemList() override;
  static void Bind(engine::ClassBinder<UIStoreItemList>& c);

  // The rows of the last array replace those of earlier ones. An element that is not an
  // object raises JsonInvalidTypeError; the rows before it stay.
  void OnUpdated(const JsonValue& value);
  // Shows Loading until "IsLoaded" is true on the store, then watches Key.
  engine::Routine Updated();

  std::string Key;
  engine::Handle<engine::Grid> Container;
  engine::Handle<UIStore> Template;
  bool ScrollViewEnable = false;
  int32_t ScrollviewThreshold = 6;
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::GameObject> Loading;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void ClearRows();
  void Layout();

  std::vector<engine::Handle<engine::GameObject>> _rows;
  engine::RoutineHandle _waiting;
};

}  // namespace qemo
