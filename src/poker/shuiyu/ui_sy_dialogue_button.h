// One call button of "大话水鱼": its click sends "board.call" for the seat it addresses,
// {"uid": that seat's uid, "value": the call}. The show, hide and never-believe buttons
// always send their own call; a Positive or Negative answer sends the call that answers
// the addressed seat's last call (and no "value" when that seat has none to answer).
// Main thread only.
#pragma once

#include <cstdint>
#include <array>
#include <optional>

#include "core/data_util.h"
#include "engine/runtime/class_registry.h"
#include "poker/shuiyu/sy_dialogue_state.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::poker {

class UISyDialogueButton : public UIStoreComponent {
 public:
  enum class SyDialogueButtonType : int32_t { ShowCard = 0, HideCard = 1, AlwaysDontBelieve = 2, Positive = 3, Negative = 4 };

  static void Bind(engine::ClassBinder<UISyDialogueButton>& c);

  void OnClick();
  // The call a button of that type sends to a seat in that call state; none for an answer
  // to a state that asks for none.
  static std::optional<int32_t> ValueOf(SyDialogueButtonType type, SyDialogueState state);

  SyDialogueButtonType ButtonType = SyDialogueButtonType::ShowCard;
  // The seat addressed; 0 for the viewing player's own calls.
  int32_t Index = 0;
};

}  // namespace qemo::poker

namespace qemo {

template <>
struct EnumValues<poker::UISyDialogueButton::SyDialogueButtonType> {
  using T = poker::UISyDialogueButton::SyDialogueButtonType;
  static constexpr std::array values{T::ShowCard, T::HideCard, T::AlwaysDontBelieve, T::Positive, T::Negative};
};

}  // namespace qemo
