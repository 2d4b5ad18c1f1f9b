/*
 * Gives every object its id and its shared life record, and hands its routines to the current
 * runtime. Being destroyed is a flag in that record, set once, which also stops the object's
 * routines.
 */
#include "engine/runtime/object.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// Objects are made on the main thread and on workers (web requests hold objects too).
std::atomic<int> nextInstanceId{1};

}  // namespace

// Relaxed order is enough: the ids only have to differ between threads, and no other data is
// published through the counter.
Object::Object()
    : life_(std::make_shared<Liveness>()), instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() { MarkDestroyed(); }

bool Object::MarkDestroyed() {
  if (life_->destroyed) return false;
  // Set before the routines are stopped, so a repeated call, such as the one from the destructor,
  // returns false at once and does not stop them again.
  life_->destroyed = true;
  if (Runtime* runtime = Runtime::Current()) runtime->Routines().StopAll(*this);
  return true;
}

RoutineHandle Object::StartRoutine(Routine routine) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    Log::Error("no runtime to run a routine of " + Describe());
    return RoutineHandle();
  }
  return runtime->Routines().Start(*this, std::move(routine));
}

void Object::StopRoutine(const RoutineHandle& routine) {
  if (Runtime* runtime = Runtime::Current()) runtime->Routines().Stop(routine);
}

void Object::StopAllRoutines() {
  if (Runtime* runtime = Runtime::Current()) runtime->Routines().StopAll(*this);
}

std::string Object::Describe() const { return ClassNameOf(*this); }

std::string ClassNameOf(const Object& object) {
  if (const ClassInfo* info = ClassRegistry::Of(object)) return info->Name();
  // An unregistered class is named by its C++ type. If demangling fails, the mangled name is used.
  const char* mangled = typeid(object).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy into
  // name; freeing null does nothing.
  std::free(demangled);
  return name;
}

}  // namespace qemo::engine
