/*
 * Tracks the state of one piece of work and reads its result back as text.
 */
#include "core/operation.h"

#include "core/patch_slot.h"

#define PATCH_CLASS Operation

namespace qemo {

OperationState Operation::State() const {
  PATCHABLE(State);
  return _state;
}

void Operation::SetState(OperationState state) {
  PATCHABLE_VOID(SetState, state);
  // A repeated Successful returns here, so Progress is not forced back to 1.
  if (state == _state) return;
  _state = state;
  if (state == OperationState::Successful) Progress = 1;
}

bool Operation::Done() const {
  PATCHABLE(Done);
  return _state == OperationState::Successful || _state == OperationState::Errored ||
         _state == OperationState::Canceled;
}

std::string Operation::ResultText() const {
  PATCHABLE(ResultText);
  if (const auto* text = std::any_cast<std::string>(&Result)) return *text;
  // A null pointer becomes "", since a std::string must not be built from null.
  if (const auto* text = std::any_cast<const char*>(&Result)) return *text ? *text : "";
  return "";
}

}  // namespace qemo
