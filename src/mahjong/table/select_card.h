// The hand's side of tile selection, as far as the table model needs it: the listener that
// a seat hand finds on its hand area (its tag for selectable tiles, switched on and off
// with the seat's input), and the selection component each selectable tile carries (its
// raised flag and the layer of its floating copy), with the two shared events by which
// the areas mark the tiles of the selected face. Pointer input, rays and the discard come
// with the selection itself. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/static_event.h"

namespace qemo::mahjong {

class SelectObjectListener : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~SelectObjectListener() override;
  static void Bind(engine::ClassBinder<SelectObjectListener>& c);

  std::string TargetTag = "Mahjong";
};

class SelectCard : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~SelectCard() override;
  static void Bind(engine::ClassBinder<SelectCard>& c);

  bool IsSelect() const;
  void SetIsSelect(bool isSelect);

  int32_t ViewLayer = 0;

  // The id of the raised tile; raising OnSelectedCard whenever it changes.
  static std::optional<int32_t> SelectCode();
  static void SetSelectCode(std::optional<int32_t> code);
  static StaticEvent<std::optional<int32_t>>& OnSelectedCard();
  static StaticEvent<const Card&>& OnOutCard();

 private:
  bool _isSelect = false;
};

}  // namespace qemo::mahjong
