#include "patch/patch_domain.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

namespace qemo {

#define PATCH_CLASS PatchAppDomain
PatchAppDomain::PatchAppDomain() {
  PATCHABLE_VOID(PatchAppDomain);
  env_.DoString(std::string(CLASS_TABLE) + " = {}", "=domain");
}

void PatchAppDomain::LoadAssembly(const std::string& assembly, const std::optional<std::string>& symbols) {
  PATCHABLE_VOID(LoadAssembly, assembly, symbols);
  ++loaded_;
  const std::string name = symbols && !symbols->empty() ? "=" + *symbols : "=assembly " + std::to_string(loaded_);
  env_.DoString(assembly, name);
}

ScriptValue PatchAppDomain::Invoke(const std::string& className, const std::string& methodName,
                                   const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(Invoke, className, methodName, instance, args);
  return env_.Call(CLASS_TABLE, className, methodName, instance, args);
}

std::string PatchAppDomain::ClassOf(const std::string& fullName) {
  PATCHABLE_STATIC(ClassOf, fullName);
  const std::string prefix = std::string(CLASS_TABLE) + ".";
  if (fullName.size() <= prefix.size() || fullName.compare(0, prefix.size(), prefix) != 0) return {};
  return fullName.substr(prefix.size());
}

bool PatchAppDomain::HasType(const std::string& fullName) {
  PATCHABLE(HasType, fullName);
  const std::string name = ClassOf(fullName);
  return !name.empty() && env_.HasClass(CLASS_TABLE, name);
}

ScriptValue PatchAppDomain::CreateInstance(const std::string& fullName) {
  PATCHABLE(CreateInstance, fullName);
  const std::string name = ClassOf(fullName);
  return name.empty() ? ScriptValue() : env_.NewObject(CLASS_TABLE, name);
}

bool PatchAppDomain::HasMethod(const std::string& fullName, const std::string& methodName) {
  PATCHABLE(HasMethod, fullName, methodName);
  const std::string name = ClassOf(fullName);
  return !name.empty() && env_.HasFunction(CLASS_TABLE, name, methodName);
}

ScriptValue PatchAppDomain::InvokeMethod(const std::string& fullName, const std::string& methodName,
                                         const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(InvokeMethod, fullName, methodName, instance, args);
  const std::string name = ClassOf(fullName);
  return name.empty() ? ScriptValue() : env_.Call(CLASS_TABLE, name, methodName, instance, args);
}

#undef PATCH_CLASS
#define PATCH_CLASS PatchDomain
PatchDomain* PatchDomain::Instance() {
  PATCHABLE_STATIC(Instance);
  static PatchDomain instance;
  return &instance;
}

void PatchDomain::ResetDomain() {
  PATCHABLE_VOID(ResetDomain);
  if (!domain_) return;
  engine::Log::Guarded("PatchUtil.UnloadPatch", [&] { InvokeMethod("PatchUtil", "UnloadPatch", {}, {}); });
  domain_.reset();
}

std::shared_ptr<PatchAppDomain> PatchDomain::Domain() {
  PATCHABLE(Domain);
  if (!domain_) domain_ = std::make_shared<PatchAppDomain>();
  return domain_;
}

bool PatchDomain::HasDomain() const {
  PATCHABLE(HasDomain);
  return domain_ != nullptr;
}

ScriptValue PatchDomain::InvokeMethod(const std::string& className, const std::string& methodName,
                                      const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(InvokeMethod, className, methodName, instance, args);
  if (!domain_) return {};
  return domain_->Invoke(className, methodName, instance, args);
}

}  // namespace qemo
