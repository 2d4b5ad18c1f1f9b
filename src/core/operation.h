// The record through which asynchronous work reports to its caller: the worker moves it
// through its states and fills in progress and result; the caller tests Done or gets the
// record in a callback. It raises no events and is used on the main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qemo {

enum class OperationState : int32_t { Pending = 0, Processing = 1, Successful = 2, Errored = 3, Canceled = 4 };

class Operation {
 public:
  // The input or description of the work.
  std::any Args;
  // The completed share from 0 to 1; not clamped.
  float Progress = 0;
  // The product, set before the end is reported.
  std::any Result;

  OperationState State() const;
  // Successful also sets Progress to 1; setting the current state again does nothing.
  void SetState(OperationState state);
  // Successful, Errored or Canceled.
  bool Done() const;
  // The result when it is text (std::string or const char*); "" for any other or none.
  std::string ResultText() const;

 private:
  OperationState _state = OperationState::Pending;
};

using OperationPtr = std::shared_ptr<Operation>;
// How asynchronous work hands its record to the caller.
using OperationCallback = std::function<void(const OperationPtr& operation)>;

}  // namespace qemo
