// One registration with a dispatcher, and what its handlers receive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/context.h"
#include "engine/runtime/routine.h"

namespace qemo {

class Store;

// Shared by every handler of one dispatch, so a handler sees what earlier ones did.
struct ObserverCallbackEventArgs {
  std::string Key;
  ::qemo::Context Context;
  bool Handled = false;
};

using ObserverCallback = std::function<void(Store* sender, ObserverCallbackEventArgs& args)>;
// A handler that returns a routine; the dispatch goes on when the routine has finished
// (an empty routine: in the next frame).
using ObserverRoutineCallback = std::function<engine::Routine(Store* sender, ObserverCallbackEventArgs& args)>;

// Compared by identity only: two observers with equal fields are different observers.
struct Observer {
  const void* Registrant = nullptr;
  std::string Key;
  ObserverCallback Callback;
  ObserverRoutineCallback RoutineCallback;
  int32_t Priority = 0;
  bool IsCallbackOnce = false;
};

using ObserverPtr = std::shared_ptr<Observer>;

}  // namespace qemo
