// The root of every engine class: identity, liveness and the routines it hosts.
#pragma once

#include <memory>
#include <string>

#include "engine/runtime/routine.h"

namespace qemo::engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True from the moment it is destroyed (objects and components: marked at once and
  // removed at the end of the frame).
  bool IsDestroyed() const { return life_->destroyed; }

  // Starts a routine hosted by this object: its first step runs now, and it stops when
  // this object is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // A number no other object of this run has had: lists tell their rows' requests apart by it.
  int InstanceId() const { return instanceId_; }

  // For log lines: the class and, for scene objects, where it sits.
  virtual std::string Describe() const;

 protected:
  // Marks this object destroyed and stops its routines; false when it already was.
  bool MarkDestroyed();

 private:
  template <class T>
  friend class Handle;
  struct Liveness {
    bool destroyed = false;
  };
  std::shared_ptr<Liveness> life_;
  int instanceId_;
};

// A reference that knows when its target is gone: empty once the target is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target) : target_(target), life_(target ? static_cast<const Object*>(target)->life_ : nullptr) {}

  T* Get() const { return life_ && !life_->destroyed ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsDestroyed() const { return Get() == nullptr; }
  // Whether this refers to that object, destroyed or not: an object that is being destroyed
  // still takes itself out of the lists that hold it.
  bool Refers(const Object* object) const { return object && life_ && life_ == object->life_; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<const Object::Liveness> life_;
};

// The registered name of the object's class, else its C++ name.
std::string ClassNameOf(const Object& object);

}  // namespace qemo::engine
