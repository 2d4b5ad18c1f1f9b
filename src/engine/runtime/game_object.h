// A scene object: a named node of the object tree with an active flag, layer, tag,
// transform and the components that give it behaviour. Objects are made and owned by the
// Runtime; a parent owns its children.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

class Runtime;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Runtime& runtime() const { return runtime_; }

  // Activation: its own flag, and whether it and all its ancestors are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // Marked by Runtime::DontDestroyOnLoad.
  bool IsPersistent() const { return persistent_; }

  // Tree.
  GameObject* Parent() const { return parent_; }
  GameObject* Root();
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  std::vector<GameObject*> Children() const;
  // Null makes it a root object. Keeping the world transform recomputes the local one.
  // Making an object its own descendant is refused with a logged error.
  void SetParent(GameObject* parent, bool keepWorldTransform = true);
  // A descendant by relative path ("GameRoot/WindowController"), active or not; the first
  // child of each name is taken.
  GameObject* FindChild(std::string_view path) const;
  // Names from the root down, joined by '/'.
  std::string Path() const;

  // Transform. Rotations as quaternions or Euler degrees; world values combine the parents'.
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 WorldPosition() const;
  void SetWorldPosition(Vector3 p);
  Quaternion WorldRotation() const;
  // The product of the scales up the tree (exact without rotated, non-uniform parents).
  Vector3 WorldScale() const;

  // Components. Adding to a destroyed object is refused (null).
  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>();
    T* raw = component.get();
    return Attach(std::move(component)) ? raw : nullptr;
  }
  // By registered class name; null, with a logged error, when there is none or it is
  // not a component.
  Component* AddComponent(std::string_view className);
  // Destroyed components are left out.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) return p;
    }
    return nullptr;
  }
  // On this object or its nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* p = o->GetComponent<T>()) return p;
    }
    return nullptr;
  }
  // On this object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren<T>(found, includeInactive);
    return found;
  }
  std::vector<Component*> Components() const;

  std::string Describe() const override;

 private:
  friend class Runtime;
  GameObject(Runtime& runtime, std::string name);

  bool Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy();
  // Takes this object out of its parent's (or the runtime's root) list.
  std::unique_ptr<GameObject> Detach();
  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) found.push_back(p);
    }
    for (const auto& child : children_) child->CollectInChildren<T>(found, includeInactive);
  }

  Runtime& runtime_;
  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool removed_ = false;  // out of the tree; freed at the end of the frame
  int layer_ = 0;
  std::string tag_ = "Untagged";
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
};

}  // namespace qemo::engine
