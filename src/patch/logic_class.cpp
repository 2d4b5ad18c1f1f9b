/*
 * Keeps the table of compiled logic classes and gives compiled and patch objects one common face.
 * LogicClasses::Add fills the table at registration, and LogicInstance::CreateCompiled looks a
 * class up there, while CreatePatch asks the patch domain. An instance holds either a compiled
 * class with its object or a domain with its script object, and its methods branch on which one is
 * set. Declared and FindPatchMethod return a MethodInstance that shares ownership of the instance,
 * so a stored method stays callable.
 */
#include "patch/logic_class.h"

#include <stdexcept>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "patch/patch_domain.h"

namespace qemo {

namespace {

// A function-local static is built on first use, so LOGIC_CLASS registrations running during
// static initialization find a ready map whatever the order of the source files. Entries are not
// removed here, so the class pointers held by instances stay valid.
std::map<std::string, std::unique_ptr<LogicClass>, std::less<>>& Classes() {
  static std::map<std::string, std::unique_ptr<LogicClass>, std::less<>> classes;
  return classes;
}

}  // namespace

#define PATCH_CLASS LogicClass
// The pointer leads into the class's own map and survives the adding of other methods, because
// std::map does not move its nodes.
const LogicMethod* LogicClass::FindMethod(std::string_view name) const {
  PATCHABLE(FindMethod, name);
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

std::string LogicClass::ShortName() const {
  PATCHABLE(ShortName);
  // "Qemo.RedeemLogic" has its last dot at index 4, so substr(5) gives "RedeemLogic". A name
  // without a dot is returned whole.
  const size_t dot = name_.rfind('.');
  return dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

void LogicClass::SetFields(LogicObject& self, const JsonObject& values) const {
  PATCHABLE_VOID(SetFields, &self, &values);
  for (const auto& [member, value] : values) {
    auto it = fields_.find(member);
    if (it == fields_.end()) {
      engine::Log::Warning("logic class " + name_ + ": no field \"" + member + "\"; ignored");
      continue;
    }
    try {
      it->second(self, value);
    } catch (const std::invalid_argument& e) {
      engine::Log::Warning("logic class " + name_ + ": field \"" + member + "\": " + e.what());
    }
  }
}

#undef PATCH_CLASS
#define PATCH_CLASS LogicClasses
const LogicClass* LogicClasses::Find(std::string_view name) {
  PATCHABLE_STATIC(Find, name);
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : it->second.get();
}

LogicClass* LogicClasses::Add(std::string name, LogicClass::Factory factory) {
  PATCHABLE_STATIC(Add, name, factory);
  // A null result makes Register return before Bind, so the first class of that name keeps its
  // methods and fields untouched.
  if (Classes().count(name) != 0) {
    engine::Log::Error("logic class \"" + name + "\" is registered twice");
    return nullptr;
  }
  // The name is copied here because it is moved into the map as the key below.
  auto info = std::make_unique<LogicClass>(name, std::move(factory));
  LogicClass* raw = info.get();
  Classes().emplace(std::move(name), std::move(info));
  return raw;
}

#undef PATCH_CLASS
#define PATCH_CLASS LogicInstance
LogicInstance::~LogicInstance() = default;

std::shared_ptr<LogicInstance> LogicInstance::Create(const std::string& className) {
  PATCHABLE_STATIC(Create, className);
  if (className.empty()) return nullptr;
  // Compiled classes are tried before the patch domain, so a compiled "PatchHotfix.Shop" hides a
  // patch class of that name.
  if (auto logic = CreateCompiled(className)) return logic;
  if (auto logic = CreateCompiled(std::string(PATCH_NAMESPACE) + "." + className)) return logic;
  return CreatePatch(className);
}

std::shared_ptr<LogicInstance> LogicInstance::CreateCompiled(const std::string& fullName) {
  PATCHABLE_STATIC(CreateCompiled, fullName);
  const LogicClass* compiled = LogicClasses::Find(fullName);
  if (!compiled) return nullptr;
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<LogicInstance> logic(new LogicInstance());
  logic->className_ = compiled->Name();
  logic->compiled_ = compiled;
  logic->object_ = compiled->Create();
  return logic;
}

std::shared_ptr<LogicInstance> LogicInstance::CreatePatch(const std::string& name) {
  PATCHABLE_STATIC(CreatePatch, name);
  if (name.empty()) return nullptr;
  const std::string patchName = std::string(PATCH_NAMESPACE) + "." + name;
  std::shared_ptr<PatchAppDomain> domain = PatchDomain::Instance()->Domain();
  if (!domain->HasType(patchName)) return nullptr;
  std::shared_ptr<LogicInstance> logic(new LogicInstance());
  // The full name is stored because later method lookups pass className_ to the domain. The
  // instance also keeps the domain it was made in, so its script object and methods stay with that
  // same domain.
  logic->className_ = patchName;
  logic->domain_ = std::move(domain);
  logic->instance_ = logic->domain_->CreateInstance(patchName);
  return logic;
}

bool LogicInstance::HasMethod(const std::string& method) const {
  PATCHABLE(HasMethod, method);
  // Counts compiled static methods too, so this can be true where Declared without withStatic
  // finds nothing.
  if (compiled_) return compiled_->FindMethod(method) != nullptr;
  return domain_ && domain_->HasMethod(className_, method);
}

// Looks the method up by name on each call and runs static ones as well. Errors are passed on to
// the caller.
ScriptValue LogicInstance::Invoke(const std::string& method, const LogicArgs& args) {
  PATCHABLE(Invoke, method, args);
  if (compiled_) {
    const LogicMethod* found = compiled_->FindMethod(method);
    return found ? found->invoke(*object_, args) : ScriptValue();
  }
  if (!domain_ || !domain_->HasMethod(className_, method)) return {};
  return domain_->InvokeMethod(className_, method, instance_, args);
}

std::optional<MethodInstance> LogicInstance::Declared(const std::shared_ptr<LogicInstance>& self,
                                                            const std::string& method, bool withStatic) {
  PATCHABLE_STATIC(Declared, self, method, withStatic);
  if (!self) return std::nullopt;
  if (self->compiled_) {
    const LogicMethod* found = self->compiled_->FindMethod(method);
    // A compiled static method is returned only on request. For patch methods withStatic plays no
    // part.
    if (!found || (found->isStatic && !withStatic)) return std::nullopt;
    return MethodInstance{self, found, std::nullopt};
  }
  if (!self->domain_) return std::nullopt;
  std::optional<PatchMethod> patch = self->domain_->DeclaredMethod(self->className_, method);
  if (!patch) return std::nullopt;
  return MethodInstance{self, nullptr, std::move(patch)};
}

std::optional<MethodInstance> LogicInstance::FindPatchMethod(const std::shared_ptr<LogicInstance>& self,
                                                                   const std::string& method, int parameterCount) {
  PATCHABLE_STATIC(FindPatchMethod, self, method, parameterCount);
  // A compiled instance has no domain and so gives no result, even when its class has a method of
  // that name.
  if (!self || !self->domain_) return std::nullopt;
  std::optional<PatchMethod> patch = self->domain_->FindMethod(self->className_, method, parameterCount);
  if (!patch) return std::nullopt;
  return MethodInstance{self, nullptr, std::move(patch)};
}

#undef PATCH_CLASS
#define PATCH_CLASS MethodInstance
ScriptValue MethodInstance::Invoke(const LogicArgs& args) const {
  PATCHABLE(Invoke, args);
  if (!Instance) return {};
  // Declared and FindPatchMethod set either Method or Patch, so one branch applies. A
  // MethodInstance without an Instance, or with neither method set, returns the empty value.
  if (Method && Instance->Object()) return Method->invoke(*Instance->Object(), args);
  if (Patch && Instance->Domain()) return Instance->Domain()->Invoke(*Patch, Instance->PatchObject(), args);
  return {};
}

}  // namespace qemo
