// Patch slots for routines: the first statement of a routine of our own classes.
//
//   engine::Routine Foo::Blink(int times) {
//     PATCHABLE_ROUTINE(Blink, times);
//     ...
//   }
//
// Keys as for every operation (core/patch_slot.h). With a body installed the routine runs
// the body with `this` and its arguments, then the routine the body returns, if any (a
// RoutineResult: ToScript(RoutineResult{...})), and ends: a script body that only does
// its work at once returns nothing.
#pragma once

#include <memory>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/routine.h"

namespace qemo::engine {

// A routine handed back from a patch body.
struct RoutineResult {
  std::shared_ptr<Routine> routine;
};

// The routine a body returned; an empty one (done at once) for anything else.
inline Routine RoutineOfPatch(const ScriptValue& result) {
  if (const auto* host = result.If<ScriptHost>()) {
    if (const auto* r = std::any_cast<RoutineResult>(&host->value); r && r->routine) return std::move(*r->routine);
  }
  return Routine();
}

}  // namespace qemo::engine

#define QEMO_PATCHABLE_ROUTINE_(self, Method, ...)                                                    \
  do {                                                                                                \
    QEMO_PATCH_HEAD_(Method __VA_OPT__(, ) __VA_ARGS__) {                                             \
      auto qemo_patch_args_ = ::qemo::ScriptArgs(__VA_ARGS__);                                        \
      ::qemo::engine::Routine qemo_patch_routine_ =                                                   \
          ::qemo::engine::RoutineOfPatch((*qemo_patch_body_)(::qemo::ToScript(self), qemo_patch_args_)); \
      co_await qemo_patch_routine_;                                                                   \
      co_return;                                                                                      \
    }                                                                                                 \
  } while (0)

#define PATCHABLE_ROUTINE(Method, ...) QEMO_PATCHABLE_ROUTINE_(this, Method __VA_OPT__(, ) __VA_ARGS__)
#define PATCHABLE_STATIC_ROUTINE(Method, ...) QEMO_PATCHABLE_ROUTINE_(nullptr, Method __VA_OPT__(, ) __VA_ARGS__)
