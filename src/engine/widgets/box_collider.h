// What makes a widget's object catch taps, and a box that rays hit (Physics::Raycast):
// centred at `Center` with edges `Size`, in the object's local frame. Switched off (the
// component disabled), taps on its object do nothing and rays pass through it.
#pragma once

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class BoxCollider : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~BoxCollider() override;
  static void Bind(ClassBinder<BoxCollider>& c);

  bool RefusesTaps() const override { return !Enabled(); }

  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 center) { center_ = center; }
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size) { size_ = size; }

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

}  // namespace qemo::engine
