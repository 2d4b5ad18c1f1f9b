// One kind button of the decision board: it holds the declarations of its kind; a tap
// sends the only one, or opens the choice row when there are several.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::mahjong {

class UIMahjongActionBoard;

class UIMahjongDesitionButton : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIMahjongDesitionButton>& c);

  void AddData(const JsonObjectPtr& declaration);
  void ClearData();
  // Button target.
  void OnClick();
  const std::vector<JsonObjectPtr>& Data() const { return _data; }

  engine::Handle<UIMahjongActionBoard> Board;

 private:
  std::vector<JsonObjectPtr> _data;
};

}  // namespace qemo::mahjong
