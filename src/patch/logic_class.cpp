#include "patch/logic_class.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "patch/patch_domain.h"

namespace qemo {

namespace {

std::map<std::string, std::unique_ptr<LogicClass>, std::less<>>& Classes() {
  static std::map<std::string, std::unique_ptr<LogicClass>, std::less<>> classes;
  return classes;
}

}  // namespace

#define PATCH_CLASS LogicClass
const LogicMethod* LogicClass::FindMethod(std::string_view name) const {
  PATCHABLE(FindMethod, name);
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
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
  if (Classes().count(name) != 0) {
    engine::Log::Error("logic class \"" + name + "\" is registered twice");
    return nullptr;
  }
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
  const std::string patchName = std::string(PATCH_NAMESPACE) + "." + className;
  std::shared_ptr<LogicInstance> logic(new LogicInstance());
  const LogicClass* compiled = LogicClasses::Find(className);
  if (!compiled) compiled = LogicClasses::Find(patchName);
  if (compiled) {
    logic->className_ = compiled->Name();
    logic->compiled_ = compiled;
    logic->object_ = compiled->Create();
    return logic;
  }
  std::shared_ptr<PatchAppDomain> domain = PatchDomain::Instance()->Domain();
  if (!domain->HasType(patchName)) return nullptr;
  logic->className_ = patchName;
  logic->domain_ = std::move(domain);
  logic->instance_ = logic->domain_->CreateInstance(patchName);
  return logic;
}

bool LogicInstance::HasMethod(const std::string& method) const {
  PATCHABLE(HasMethod, method);
  if (compiled_) return compiled_->FindMethod(method) != nullptr;
  return domain_ && domain_->HasMethod(className_, method);
}

ScriptValue LogicInstance::Invoke(const std::string& method, const LogicArgs& args) {
  PATCHABLE(Invoke, method, args);
  if (compiled_) {
    const LogicMethod* found = compiled_->FindMethod(method);
    return found ? found->invoke(*object_, args) : ScriptValue();
  }
  if (!domain_ || !domain_->HasMethod(className_, method)) return {};
  return domain_->InvokeMethod(className_, method, instance_, args);
}

}  // namespace qemo
