/*
 * Stores the registered classes and answers lookups by name, by C++ type and along the chain of
 * base classes. Add creates a ClassInfo and enters it in both maps; the binder then fills in its
 * fields and methods. Finding a member starts at the object's own class and follows Base upwards,
 * where each step is a fresh lookup by type.
 */
#include "engine/runtime/class_registry.h"

#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

struct Registry {
  // Owns the infos. Growing the vector moves only the unique_ptrs, so the raw pointers in both
  // maps, and those handed out by Find, stay valid.
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::map<std::string, ClassInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, ClassInfo*> byType;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// "Qemo.Lamp" gives "Lamp". The view points into name_, so it must not outlive this ClassInfo.
std::string_view ClassInfo::ShortName() const {
  const std::string_view name = name_;
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// A class registered as its own base ends the chain here; without this check the walks up the
// bases would not stop. An unregistered base also ends it, so members of classes above that gap
// are not found.
const ClassInfo* ClassInfo::Base() const {
  if (baseType_ == type_) return nullptr;
  return ClassRegistry::Find(baseType_);
}

std::string ClassInfo::BaseName() const {
  const ClassInfo* base = Base();
  return base ? base->Name() : std::string();
}

bool ClassInfo::IsA(std::string_view className) const {
  for (const ClassInfo* c = this; c; c = c->Base()) {
    if (c->name_ == className) return true;
  }
  return false;
}

// The nearest class wins, so a derived field hides a base field of the same name.
const FieldInfo* ClassInfo::FindField(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->Base()) {
    for (const FieldInfo& f : c->fields_) {
      if (f.name == name) return &f;
    }
  }
  return nullptr;
}

// The count is part of the match: a derived method without a parameter does not hide a base method
// of that name with one.
const MethodInfo* ClassInfo::FindMethod(std::string_view name, int parameterCount) const {
  for (const ClassInfo* c = this; c; c = c->Base()) {
    for (const MethodInfo& m : c->methods_) {
      if (m.name == name && m.parameterCount == parameterCount) return &m;
    }
  }
  return nullptr;
}

void ClassInfo::AddField(FieldInfo field) { fields_.push_back(std::move(field)); }

void ClassInfo::AddMethod(MethodInfo method) { methods_.push_back(std::move(method)); }

const ClassInfo* ClassRegistry::Find(std::string_view name) {
  const Registry& r = TheRegistry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  const Registry& r = TheRegistry();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

const MethodInfo* ClassRegistry::FindMethod(const Object& object, std::string_view name, int parameterCount) {
  const ClassInfo* info = Of(object);
  return info ? info->FindMethod(name, parameterCount) : nullptr;
}

bool ClassRegistry::SetMember(Object& object, std::string_view name, const JsonValue& value) {
  const ClassInfo* info = Of(object);
  const FieldInfo* field = info ? info->FindField(name) : nullptr;
  if (!field || !field->set) return false;
  field->set(object, value);
  return true;
}

std::unique_ptr<Object> ClassRegistry::Create(std::string_view name) {
  const ClassInfo* info = Find(name);
  if (!info) {
    Log::Error("no class named \"" + std::string(name) + "\"");
    return nullptr;
  }
  if (!info->CanCreate()) {
    Log::Error("class \"" + std::string(name) + "\" cannot be created by name");
    return nullptr;
  }
  return info->Create();
}

bool ClassRegistry::IsRegistered(std::string_view name, std::type_index type, std::type_index baseType) {
  const ClassInfo* info = Find(name);
  return info && info->Type() == type && info->BaseType() == baseType;
}

ClassInfo* ClassRegistry::Add(std::string name, std::type_index type, std::type_index baseType,
                              ClassInfo::Factory factory) {
  Registry& r = TheRegistry();
  // Both keys are checked before anything is stored, so a refused class leaves no half entry. The
  // null result makes Register return false without binding.
  if (r.byName.count(name) != 0 || r.byType.count(type) != 0) {
    Log::Error("class \"" + name + "\" is registered twice; the first registration stays");
    return nullptr;
  }
  // The name is copied here because the map insertion below moves it.
  auto info = std::make_unique<ClassInfo>(name, type, baseType, std::move(factory));
  ClassInfo* raw = info.get();
  r.classes.push_back(std::move(info));
  r.byName.emplace(std::move(name), raw);
  r.byType.emplace(type, raw);
  return raw;
}

}  // namespace qemo::engine
