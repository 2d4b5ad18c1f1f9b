#include "core/operation.h"

#include "core/patch_slot.h"

namespace qemo {

OperationState Operation::State() const {
  PATCHABLE(Operation, State, this);
  return _state;
}

void Operation::SetState(OperationState state) {
  PATCHABLE_VOID(Operation, SetState, this, state);
  if (state == _state) return;
  _state = state;
  if (state == OperationState::Successful) Progress = 1;
}

bool Operation::Done() const {
  PATCHABLE(Operation, Done, this);
  return _state == OperationState::Successful || _state == OperationState::Errored ||
         _state == OperationState::Canceled;
}

std::string Operation::ResultText() const {
  PATCHABLE(Operation, ResultText, this);
  if (const auto* text = std::any_cast<std::string>(&Result)) return *text;
  if (const auto* text = std::any_cast<const char*>(&Result)) return *text ? *text : "";
  return "";
}

}  // namespace qemo
