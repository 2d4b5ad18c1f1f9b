/*
 * Maintains the object tree, where each parent owns its children and the runtime's root list owns
 * the rest. SetActive and SetParent end in UpdateActiveInHierarchy, which stores the combined flag
 * and passes changes down to components and children. World transforms are not stored but computed
 * from the ancestors at each call. Both forms of AddComponent hand ownership to Attach.
 */
#include "engine/runtime/game_object.h"

#include <algorithm>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// Empty parts are dropped, so "/a//b/" gives a and b. The parts are views into the caller's text
// and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

GameObject::GameObject(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  // Reads the parent's stored flag, so parents must be updated before their children. An unchanged
  // result ends the walk there, as with a child that is itself inactive.
  const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (active == activeInHierarchy_) return;
  activeInHierarchy_ = active;
  // Callbacks may change the lists; objects are only freed at the end of the frame.
  std::vector<Component*> components;
  for (const auto& c : components_) components.push_back(c.get());
  for (Component* c : components) c->Sync();
  for (GameObject* child : Children()) child->UpdateActiveInHierarchy();
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

std::vector<GameObject*> GameObject::Children() const {
  std::vector<GameObject*> children;
  children.reserve(children_.size());
  for (const auto& child : children_) children.push_back(child.get());
  return children;
}

// The caller must hold the result, or the object and its whole subtree are freed. The active flag
// is left as it was, for the caller to update.
std::unique_ptr<GameObject> GameObject::Detach() {
  auto& siblings = parent_ ? parent_->children_ : runtime_.roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
  if (it == siblings.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the object.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldTransform) {
  if (parent == parent_) return;
  if (removed_ || (parent && parent->removed_)) {
    Log::Error("SetParent of " + Describe() + " refused: the object or the parent is gone");
    return;
  }
  // Starts at the new parent itself, so an object can't become its own parent either. A cycle
  // would make the walks up the tree endless.
  for (const GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("SetParent of " + Describe() + " refused: " + parent->Describe() + " is its own descendant");
      return;
    }
  }
  // Read while the old parent is still linked, since world values come from the current ancestors.
  const Vector3 worldPosition = WorldPosition();
  const Quaternion worldRotation = WorldRotation();
  const Vector3 worldScale = WorldScale();
  std::unique_ptr<GameObject> self = Detach();
  parent_ = parent;
  (parent ? parent->children_ : runtime_.roots_).push_back(std::move(self));
  // Under an unrotated parent at x 10 with scale 2, an object at world x 14 with scale 1 gets
  // local x (14 - 10) / 2 = 2 and local scale 0.5.
  if (keepWorldTransform) {
    localRotation_ = parent ? parent->WorldRotation().Inverse() * worldRotation : worldRotation;
    localScale_ = parent ? Vector3::Divide(worldScale, parent->WorldScale()) : worldScale;
    SetWorldPosition(worldPosition);
  }
  UpdateActiveInHierarchy();
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* current = this;
  // An empty path has no parts and returns this object itself.
  for (std::string_view name : SplitPath(path)) {
    const GameObject* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->name_ == name) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

Vector3 GameObject::WorldPosition() const {
  if (!parent_) return localPosition_;
  return parent_->WorldPosition() + parent_->WorldRotation() * Vector3::Scale(parent_->WorldScale(), localPosition_);
}

void GameObject::SetWorldPosition(Vector3 p) {
  if (!parent_) {
    localPosition_ = p;
    return;
  }
  localPosition_ =
      Vector3::Divide(parent_->WorldRotation().Inverse() * (p - parent_->WorldPosition()), parent_->WorldScale());
}

Quaternion GameObject::WorldRotation() const {
  return parent_ ? parent_->WorldRotation() * localRotation_ : localRotation_;
}

Vector3 GameObject::WorldScale() const {
  return parent_ ? Vector3::Scale(parent_->WorldScale(), localScale_) : localScale_;
}

bool GameObject::Attach(std::unique_ptr<Component> component) {
  if (IsDestroyed()) {
    Log::Error("cannot add " + ClassNameOf(*component) + " to destroyed " + Describe());
    return false;
  }
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  runtime_.components_.push_back(raw);
  // Comes last, since Awake may run inside it and can already find the component on its object.
  // True means attached, even when a callback has destroyed it.
  raw->Sync();
  return true;
}

Component* GameObject::AddComponent(std::string_view className) {
  std::unique_ptr<Object> made = ClassRegistry::Create(className);
  if (!made) return nullptr;
  auto* component = dynamic_cast<Component*>(made.get());
  if (!component) {
    Log::Error("class \"" + std::string(className) + "\" is not a component");
    return nullptr;
  }
  // Released only once the cast has succeeded; until then made frees an object of the wrong class.
  made.release();
  return Attach(std::unique_ptr<Component>(component)) ? component : nullptr;
}

std::vector<Component*> GameObject::Components() const {
  std::vector<Component*> components;
  for (const auto& c : components_) {
    if (!c->IsDestroyed()) components.push_back(c.get());
  }
  return components;
}

std::string GameObject::Describe() const { return "'" + Path() + "'"; }

}  // namespace qemo::engine
