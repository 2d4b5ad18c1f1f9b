/*
 * Copies a scene object in two passes. The first builds the new objects and components and records
 * in mapped_ which copy stands for which original; the second fills in the fields, when every
 * counterpart exists. The copied root stays inactive until both are done. The maps belong to one
 * copy, so each call of Instantiate uses a fresh Copier.
 */
#include "engine/runtime/instantiate.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

class Copier {
 public:
  explicit Copier(Runtime& runtime) : runtime_(runtime) {}

  GameObject* CopyTree(const GameObject& original, GameObject* parent) {
    GameObject* copy = runtime_.CreateObject(original.Name(), parent);
    if (!copy) return nullptr;
    copy->SetActive(false);  // nothing wakes before every field is set
    CopyNode(original, *copy);
    // Fields wait for the whole tree. If a component on the first child refers to one on the
    // second, copying its fields during the walk would find no mapping yet and leave the reference
    // on the original.
    for (const Pending& p : pending_) CopyFields(*p.from, *p.to);
    if (original.ActiveSelf() && !copy->IsDestroyed()) copy->SetActive(true);
    return copy;
  }

 private:
  struct Pending {
    const Component* from;
    Component* to;
  };

  void CopyNode(const GameObject& from, GameObject& to) {
    mapped_[&from] = &to;
    // Recorded before the children are walked, because the parent may lie inside the original.
    // Copying A under its own child B makes the copy a child of B; without this set, the walk
    // would reach it there and copy it again without end.
    made_.insert(&to);
    to.SetLayer(from.Layer());
    to.SetTag(from.Tag());
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    for (Component* c : from.Components()) {
      const ClassInfo* info = ClassRegistry::Of(*c);
      // A component left out gets no entry in mapped_, so references to it from the copied tree
      // keep pointing at the original.
      if (!info || !info->CanCreate()) {
        Log::Error("copy of " + from.Describe() + ": " + ClassNameOf(*c) +
                   " is not a registered class that can be made; it is left out");
        continue;
      }
      Component* made = to.AddComponent(info->Name());
      if (!made) continue;
      made->SetEnabled(c->Enabled());
      mapped_[c] = made;
      pending_.push_back({c, made});
    }
    for (GameObject* child : from.Children()) {
      // A copy made under a node of the original is not copied again.
      if (child->IsDestroyed() || made_.count(child)) continue;
      GameObject* childCopy = runtime_.CreateObject(child->Name(), &to);
      if (!childCopy) continue;
      childCopy->SetActive(child->ActiveSelf());
      CopyNode(*child, *childCopy);
    }
  }

  void CopyFields(const Component& from, Component& to) {
    // Climbs from the component's own class through its bases, so fields registered on a base
    // class are copied as well.
    for (const ClassInfo* info = ClassRegistry::Of(from); info; info = info->Base()) {
      for (const FieldInfo& field : info->Fields()) {
        // Each field is guarded by itself: one that fails is logged and the rest are still copied.
        Log::Guarded([&] { return "copy of field \"" + field.name + "\" of " + from.Describe(); }, [&] {
          if (field.getObject && field.setObject) {
            Object* target = field.getObject(from);
            // A target outside the tree is not in mapped_ and is kept as it is; so is null, which
            // is never a key.
            auto inside = mapped_.find(target);
            field.setObject(to, inside == mapped_.end() ? target : inside->second);
          } else if (field.copy) {
            field.copy(to, from);
          }
          // Runs after the field as a whole was copied, and replaces only the entries whose target
          // lies inside the copied tree.
          if (field.entries.count && field.entries.getObject && field.entries.setObject) {
            for (size_t i = 0; i < field.entries.count(from); ++i) {
              auto inside = mapped_.find(field.entries.getObject(from, i));
              if (inside != mapped_.end()) field.entries.setObject(to, i, inside->second);
            }
          }
        });
      }
    }
  }

  Runtime& runtime_;
  std::unordered_map<const Object*, Object*> mapped_;
  std::vector<Pending> pending_;
  std::unordered_set<const GameObject*> made_;
};

}  // namespace

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
  Runtime& runtime = original.runtime();
  if (original.IsDestroyed()) {
    Log::Error("cannot copy " + original.Describe() + ", which is destroyed");
    return nullptr;
  }
  if (parent && parent->IsDestroyed()) {
    Log::Error("cannot copy " + original.Describe() + " under " + parent->Describe() + ", which is destroyed");
    return nullptr;
  }
  return Copier(runtime).CopyTree(original, parent);
}

}  // namespace qemo::engine
