/*
 * Builds game objects with their components from JSON trees, in three stages: create everything
 * under inactive roots, resolve the references between objects, then activate the roots. The order
 * matters because a reference may name an object that comes later in the tree, and components
 * should wake with their fields set. One builder carries the pending references and roots through
 * the stages, and a scene shares it among all its roots. Bad data is logged and skipped where it
 * is found, so the rest of the tree is still built.
 */
#include "engine/resources/scene_data.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// An object with this member stands for a reference: {"$ref": "Panel/Button:Image"} names a
// component, {"$ref": "Panel/Button"} the game object itself.
constexpr std::string_view kRefKey = "$ref";

// Words for error messages, with the article where one is needed so that they fit after "not".
std::string KindName(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "a bool";
    case JsonKind::String: return "text";
    case JsonKind::Object: return "an object";
    case JsonKind::Array: return "an array";
    default: return "a number";
  }
}

// Builds trees inactive, then sets references and activates them.
class Builder {
 public:
  explicit Builder(Runtime& runtime) : runtime_(runtime) {}

  // Creates one tree and queues its references, but leaves the root inactive whatever the data
  // says. Finish must follow once all trees of the batch are built. Null means that nothing was
  // built and nothing queued.
  GameObject* BuildRoot(const JsonValue& tree, GameObject* parent) {
    const JsonObject* node = tree.ObjectRaw();
    if (!node) {
      Log::Error("scene data: a node must be an object, not " + KindName(tree));
      return nullptr;
    }
    GameObject* root = runtime_.CreateObject(NodeName(*node, "a root"), parent);
    if (!root) return nullptr;
    root->SetActive(false);  // nothing wakes before every field is set
    // The wanted state is only noted here; Finish applies it.
    roots_.push_back({root, ReadBool(*node, "active", true, *root)});
    BuildNode(*node, *root, *root, 1);
    return root;
  }

  // Call once, after the last BuildRoot. All references of all roots are set before the first root
  // is activated, so code that runs on waking finds the other trees complete too.
  void Finish() {
    for (const PendingRef& ref : refs_) Resolve(ref);
    for (const Root& root : roots_) {
      // Activating an earlier root can run code that destroys a later one, hence the check just
      // before each activation.
      if (root.active && !root.object->IsDestroyed()) root.object->SetActive(true);
    }
  }

 private:
  struct Root {
    GameObject* object;
    bool active;
  };
  // A reference waiting for the whole tree to exist. The pointers are not owned; the objects and
  // the field description must still be there when Finish runs.
  struct PendingRef {
    GameObject* root;
    Component* component;
    const FieldInfo* field;
    std::string path;
    size_t entry = kNoEntry;  // the list entry whose target this is
  };
  // The largest size_t can't be a list index, so it marks a reference that fills the field itself.
  static constexpr size_t kNoEntry = static_cast<size_t>(-1);

  // A missing name is allowed and gives the default silently; a name of the wrong kind gives the
  // same default with an error.
  static std::string NodeName(const JsonObject& node, std::string_view where) {
    const JsonValue* name = node.Find("name");
    if (!name) return "GameObject";
    if (const std::string* text = name->String()) return *text;
    Log::Error("scene data: the name of " + std::string(where) + " must be text, not " + KindName(*name));
    return "GameObject";
  }

  static bool ReadBool(const JsonObject& node, std::string_view key, bool fallback, const Object& where) {
    const JsonValue* value = node.Find(key);
    if (!value) return fallback;
    if (const bool* b = value->If<bool>()) return *b;
    Log::Error("scene data: \"" + std::string(key) + "\" of " + where.Describe() + " must be a bool, not " +
               KindName(*value));
    return fallback;
  }

  // Returns true only when out was written. A missing key is no error, while a wrong length or a
  // non-number is logged; in both cases the object keeps the value it had.
  static bool ReadVector(const JsonObject& node, std::string_view key, const GameObject& where, Vector3& out) {
    const JsonValue* value = node.Find(key);
    if (!value) return false;
    const JsonArray* items = value->ArrayRaw();
    bool fits = items && items->size() == 3;
    // Stops at the first entry that is not a number; when the length is wrong, no entry is read.
    for (size_t i = 0; fits && i < 3; ++i) fits = (*items)[i].IsNumber();
    if (!fits) {
      Log::Error("scene data: \"" + std::string(key) + "\" of " + where.Describe() + " must be [x, y, z]");
      return false;
    }
    out = {static_cast<float>((*items)[0].NumberAsDouble()), static_cast<float>((*items)[1].NumberAsDouble()),
           static_cast<float>((*items)[2].NumberAsDouble())};
    return true;
  }

  // Fills one object and recurses into its children. root is passed down unchanged because
  // references are looked up from the top of the tree; depth is 1 for the root and grows by one
  // per level.
  void BuildNode(const JsonObject& node, GameObject& object, GameObject& root, int depth) {
    if (const JsonValue* layer = node.Find("layer")) {
      // A value that can't be converted throws; catching it here costs only the layer, not the
      // rest of the node.
      try {
        object.SetLayer(FromJson<int>(*layer));
      } catch (const std::exception& e) {
        Log::Error("scene data: \"layer\" of " + object.Describe() + ": " + e.what());
      }
    }
    if (const JsonValue* tag = node.Find("tag")) {
      if (const std::string* text = tag->String()) object.SetTag(*text);
      else Log::Error("scene data: \"tag\" of " + object.Describe() + " must be text");
    }
    Vector3 v;
    if (ReadVector(node, "position", object, v)) object.SetLocalPosition(v);
    if (ReadVector(node, "rotation", object, v)) object.SetLocalEulerAngles(v);
    if (ReadVector(node, "scale", object, v)) object.SetLocalScale(v);

    if (const JsonValue* components = node.Find("components")) {
      if (const JsonArray* list = components->ArrayRaw()) {
        for (const JsonValue& item : *list) AddComponent(item, object, root);
      } else {
        Log::Error("scene data: \"components\" of " + object.Describe() + " must be an array");
      }
    }

    const JsonValue* children = node.Find("children");
    if (!children) return;
    const JsonArray* list = children->ArrayRaw();
    if (!list) {
      Log::Error("scene data: \"children\" of " + object.Describe() + " must be an array");
      return;
    }
    // Bounds the recursion. If the limit were 3, root, child and grandchild would be built, and a
    // grandchild with children would be reported and cut off there. An object at the limit without
    // children is no error.
    if (!list->empty() && depth >= SceneData::kMaxDepth) {
      // Reported once per builder, so a wide tree that is too deep in many places doesn't flood
      // the log.
      if (!depthReported_) {
        Log::Error("scene data: " + object.Describe() + " is " + std::to_string(depth) +
                   " levels deep; its children are not built");
        depthReported_ = true;
      }
      return;
    }
    for (const JsonValue& item : *list) {
      const JsonObject* childNode = item.ObjectRaw();
      if (!childNode) {
        Log::Error("scene data: a child of " + object.Describe() + " must be an object, not " + KindName(item));
        continue;
      }
      GameObject* child = runtime_.CreateObject(NodeName(*childNode, "a child of " + object.Describe()), &object);
      if (!child) continue;
      // Can be applied at once, unlike the root's state: the root above is still inactive, so an
      // active child doesn't wake yet.
      child->SetActive(ReadBool(*childNode, "active", true, *child));
      BuildNode(*childNode, *child, root, depth + 1);
    }
  }

  // Adds one component and sets its fields. Without a usable class nothing is added; after that, a
  // bad field costs only itself and the component stays.
  void AddComponent(const JsonValue& item, GameObject& object, GameObject& root) {
    const JsonObject* entry = item.ObjectRaw();
    const JsonValue* classValue = entry ? entry->Find("class") : nullptr;
    const std::string* className = classValue ? classValue->String() : nullptr;
    if (!className) {
      Log::Error("scene data: a component of " + object.Describe() + " needs {\"class\": text}");
      return;
    }
    // Checked first so that an unknown class gets a message naming both the class and the object.
    if (!ClassRegistry::Find(*className)) {
      Log::Error("scene data: no class \"" + *className + "\" for a component of " + object.Describe());
      return;
    }
    Component* component = object.AddComponent(*className);  // logs when it is not a component
    if (!component) return;
    component->SetEnabled(ReadBool(*entry, "enabled", true, *component));
    const JsonValue* fields = entry->Find("fields");
    if (!fields) return;
    const JsonObject* members = fields->ObjectRaw();
    if (!members) {
      Log::Error("scene data: \"fields\" of " + component->Describe() + " must be an object");
      return;
    }
    const ClassInfo* info = ClassRegistry::Of(*component);
    for (const auto& [name, value] : *members) {
      // Without class information each member is reported as an unknown field.
      const FieldInfo* field = info ? info->FindField(name) : nullptr;
      if (!field) {
        Log::Error("scene data: " + component->Describe() + " has no field \"" + name + "\"");
        continue;
      }
      // References are told by their form before the ordinary setter sees them. They can't be set
      // yet, since the target may belong to a part of the tree that is still to be built.
      if (const JsonObject* ref = value.ObjectRaw(); ref && ref->Contains(kRefKey)) {
        const std::string* path = ref->Find(kRefKey)->String();
        if (!path) {
          Log::Error("scene data: the reference of \"" + name + "\" on " + component->Describe() + " must be text");
        } else if (!field->setObject) {
          Log::Error("scene data: field \"" + name + "\" of " + component->Describe() + " does not hold an object");
        } else {
          refs_.push_back({&root, component, field, *path});
        }
        continue;
      }
      // Only fields whose entries can hold objects take this way; other arrays go to the ordinary
      // setter.
      if (field->entries.setObject && value.IsArray()) {
        SetEntryList(*field, value, *component, root, name);
        continue;
      }
      try {
        field->set(*component, value);
      } catch (const std::exception& e) {
        Log::Error("scene data: field \"" + name + "\" of " + component->Describe() + ": " + e.what());
      }
    }
  }

  // A list whose entries name their targets by reference: the list is set with the
  // targets left empty, then each reference is resolved with the others.
  void SetEntryList(const FieldInfo& field, const JsonValue& value, Component& component, GameObject& root,
                    const std::string& name) {
    // Each item adds exactly one entry, in order, so index i means the same place in the data and
    // in the list that is set. For [{"target": {"$ref": "A"}}, {"target": null}] the first entry
    // gets an empty target and a pending reference with entry 0, and the second is passed on as it
    // is.
    JsonArrayPtr entries = MakeArray();
    // Kept apart from refs_ until the list has been set, because the references point at its
    // entries.
    std::vector<PendingRef> refs;
    const JsonArray& items = *value.ArrayRaw();
    for (size_t i = 0; i < items.size(); ++i) {
      const JsonObject* entry = items[i].ObjectRaw();
      const JsonValue* target = entry ? entry->Find("target") : nullptr;
      const JsonObject* ref = target ? target->ObjectRaw() : nullptr;
      if (!ref || !ref->Contains(kRefKey)) {
        entries->push_back(items[i]);
        continue;
      }
      // The tree is read-only input, so the target is emptied in a copy of the entry and the
      // source keeps its reference.
      auto copy = std::make_shared<JsonObject>(*entry);
      copy->Set("target", JsonValue());
      entries->push_back(JsonValue(copy));
      if (const std::string* path = ref->Find(kRefKey)->String()) {
        refs.push_back({&root, &component, &field, *path, i});
      } else {
        Log::Error("scene data: the reference of entry " + std::to_string(i) + " of \"" + name + "\" on " +
                   component.Describe() + " must be text");
      }
    }
    try {
      field.set(component, JsonValue(entries));
    } catch (const std::exception& e) {
      Log::Error("scene data: field \"" + name + "\" of " + component.Describe() + ": " + e.what());
      return;
    }
    // Reached only when the list was accepted; after a failure there would be no entries for these
    // references to fill.
    refs_.insert(refs_.end(), refs.begin(), refs.end());
  }

  // Finds the target and sets it. The path is followed from the root of the component's own tree,
  // so a reference can't reach into another root of the scene.
  static void Resolve(const PendingRef& ref) {
    const std::string where = "reference \"" + ref.path + "\" of field \"" + ref.field->name + "\" on " +
                              ref.component->Describe();
    std::string_view objectPath = ref.path;
    std::string_view className;
    // The last colon separates the class: "Panel/Button:Image" gives "Panel/Button" and "Image",
    // and "A:B:Image" gives "A:B" and "Image". Without a colon the target is the game object.
    const size_t colon = objectPath.rfind(':');
    if (colon != std::string_view::npos) {
      className = objectPath.substr(colon + 1);
      objectPath = objectPath.substr(0, colon);
    }
    GameObject* object = ref.root->FindChild(objectPath);
    if (!object) {
      Log::Error("scene data: " + where + ": no such object in the template");
      return;
    }
    Object* target = object;
    if (colon != std::string_view::npos) {
      const ClassInfo* info = ClassRegistry::Find(className);
      // Cleared so that an unknown class and a missing component end in the same error below,
      // instead of the game object being set.
      target = nullptr;
      if (info) {
        for (Component* c : object->Components()) {
          const ClassInfo* own = ClassRegistry::Of(*c);
          // A derived class also matches, so a reference may name a base class. The first match in
          // component order wins.
          if (own && own->IsA(className)) {
            target = c;
            break;
          }
        }
      }
      if (!target) {
        Log::Error("scene data: " + where + ": " + object->Describe() + " has no component \"" +
                   std::string(className) + "\"");
        return;
      }
    }
    // The setter may refuse the target by throwing; the field then stays unresolved and the
    // remaining references go on.
    try {
      if (ref.entry == kNoEntry) ref.field->setObject(*ref.component, target);
      else ref.field->entries.setObject(*ref.component, ref.entry, target);
    } catch (const std::exception& e) {
      Log::Error("scene data: " + where + ": " + e.what());
    }
  }

  Runtime& runtime_;
  std::vector<Root> roots_;
  std::vector<PendingRef> refs_;
  bool depthReported_ = false;
};

}  // namespace

GameObject* SceneData::Instantiate(const JsonValue& tree, GameObject* parent) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    Log::Error("scene data: no runtime to build a template in");
    return nullptr;
  }
  Builder builder(*runtime);
  GameObject* root = builder.BuildRoot(tree, parent);
  // Harmless after a failed build: with no roots and no references queued it does nothing.
  builder.Finish();
  return root;
}

std::vector<GameObject*> SceneData::InstantiateScene(const JsonValue& scene) {
  std::vector<GameObject*> roots;
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    Log::Error("scene data: no runtime to build a scene in");
    return roots;
  }
  const JsonObject* object = scene.ObjectRaw();
  const JsonValue* list = object ? object->Find("roots") : nullptr;
  const JsonArray* nodes = list ? list->ArrayRaw() : nullptr;
  if (!nodes) {
    Log::Error("scene data: a scene must be {\"roots\": [nodes]}");
    return roots;
  }
  // One builder for the whole scene delays every activation until the last root is built. With a
  // builder per root, the first would wake before the second exists.
  Builder builder(*runtime);
  for (const JsonValue& node : *nodes) {
    // Nodes that fail are left out, so the result can be shorter than the list and its indexes
    // need not match.
    if (GameObject* root = builder.BuildRoot(node, nullptr)) roots.push_back(root);
  }
  builder.Finish();
  return roots;
}

}  // namespace qemo::engine
