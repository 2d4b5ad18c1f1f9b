/*
 * Hosts the patch script environment and connects it with the compiled program in both directions.
 * PatchAppDomain loads script chunks and turns prefixed class names into lookups, constructions
 * and calls in one class table. PatchDomain keeps the current PatchAppDomain, which Domain creates
 * on demand and fills with host functions for the store, compiled static methods, scene messages
 * and audio. InstanceClass and InvokeMethod use an existing domain and return an empty value when
 * there is none. ResetDomain runs the script side's unload before dropping the domain.
 */
#include "patch/patch_domain.h"

#include <algorithm>
#include <stdexcept>

#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"
#include "store/store.h"

namespace qemo {

namespace {

// A missing argument becomes a value-initialized T, such as an empty string or a null pointer, so
// the host functions below can be called with fewer arguments than they read.
template <class T>
T Arg(const std::vector<ScriptValue>& args, size_t index) {
  return index < args.size() ? FromScript<T>(args[index]) : T{};
}

}  // namespace

#define PATCH_CLASS PatchAppDomain
PatchAppDomain::PatchAppDomain() {
  PATCHABLE_VOID(PatchAppDomain);
  // The lookups in this class search this table, so it must exist before they run. Assigning it
  // again after a load would discard the classes it holds.
  env_.DoString(std::string(CLASS_TABLE) + " = {}", "=domain");
}

void PatchAppDomain::LoadAssembly(const std::string& assembly, const std::optional<std::string>& symbols) {
  PATCHABLE_VOID(LoadAssembly, assembly, symbols);
  ++loaded_;
  // In a Lua chunk name the leading "=" makes error messages show the rest as it stands. The
  // counter includes loads that have symbols: if the first load has them and the second does not,
  // the second is "=assembly 2".
  const std::string name = symbols && !symbols->empty() ? "=" + *symbols : "=assembly " + std::to_string(loaded_);
  env_.DoString(assembly, name);
}

// Takes the class name without the table prefix; InvokeMethod and the PatchMethod overload take
// the prefixed name and strip it through ClassOf.
ScriptValue PatchAppDomain::Invoke(const std::string& className, const std::string& methodName,
                                   const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(Invoke, className, methodName, instance, args);
  return env_.Call(CLASS_TABLE, className, methodName, instance, args);
}

std::string PatchAppDomain::ClassOf(const std::string& fullName) {
  PATCHABLE_STATIC(ClassOf, fullName);
  const std::string prefix = std::string(CLASS_TABLE) + ".";
  // A name must start with the table name and a dot and have something after them. Just the first
  // prefix is cut, so a rest of "Shop.Item" keeps its own dot; an empty result tells the callers
  // that this is no patch class.
  if (fullName.size() <= prefix.size() || fullName.compare(0, prefix.size(), prefix) != 0) return {};
  return fullName.substr(prefix.size());
}

bool PatchAppDomain::HasType(const std::string& fullName) {
  PATCHABLE(HasType, fullName);
  const std::string name = ClassOf(fullName);
  return !name.empty() && env_.HasClass(CLASS_TABLE, name);
}

ScriptValue PatchAppDomain::CreateInstance(const std::string& fullName, const std::vector<ScriptValue>& args) {
  PATCHABLE(CreateInstance, fullName, args);
  const std::string name = ClassOf(fullName);
  return name.empty() ? ScriptValue() : env_.Construct(CLASS_TABLE, name, args);
}

bool PatchAppDomain::HasMethod(const std::string& fullName, const std::string& methodName) {
  PATCHABLE(HasMethod, fullName, methodName);
  const std::string name = ClassOf(fullName);
  if (name.empty()) return false;
  // Depth 0 is the class itself, so up to MAX_BASES + 1 levels are tried. A method counts here
  // whatever its number of parameters.
  for (int depth = 0; depth <= MAX_BASES; ++depth) {
    if (env_.MethodParameters(CLASS_TABLE, name, methodName, depth)) return true;
  }
  return false;
}

std::optional<PatchMethod> PatchAppDomain::DeclaredMethod(const std::string& fullName, const std::string& methodName) {
  PATCHABLE(DeclaredMethod, fullName, methodName);
  const std::string name = ClassOf(fullName);
  // Looking at depth 0 alone is what leaves inherited methods out.
  if (name.empty() || !env_.MethodParameters(CLASS_TABLE, name, methodName, 0)) return std::nullopt;
  return PatchMethod{fullName, methodName, 0};
}

std::optional<PatchMethod> PatchAppDomain::FindMethod(const std::string& fullName, const std::string& methodName,
                                                      int parameterCount) {
  PATCHABLE(FindMethod, fullName, methodName, parameterCount);
  const std::string name = ClassOf(fullName);
  if (name.empty()) return std::nullopt;
  for (int depth = 0; depth <= MAX_BASES; ++depth) {
    const std::optional<int> parameters = env_.MethodParameters(CLASS_TABLE, name, methodName, depth);
    // A negative count is accepted for whatever number was asked for. A level whose count differs
    // does not end the search: with two parameters at depth 0 and one at depth 1, a request for
    // one finds depth 1.
    if (parameters && (*parameters == parameterCount || *parameters < 0)) return PatchMethod{fullName, methodName, depth};
  }
  return std::nullopt;
}

ScriptValue PatchAppDomain::Invoke(const PatchMethod& method, const ScriptValue& instance,
                                   const std::vector<ScriptValue>& args) {
  PATCHABLE(Invoke/method, method.type, method.name, method.depth, instance, args);
  const std::string name = ClassOf(method.type);
  // The stored depth is counted from method.type, so the call reaches the level where the method
  // was found even if a nearer class has one of the same name.
  return name.empty() ? ScriptValue() : env_.CallAt(CLASS_TABLE, name, method.name, method.depth, instance, args);
}

void PatchAppDomain::SetFunction(const std::string& tableName, const std::string& name,
                                 LuaEnv::HostFunction function) {
  PATCHABLE_VOID(SetFunction, tableName, name, function);
  env_.SetFunction(tableName, name, std::move(function));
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
  // Constructed on the first call and shared by later ones; the returned pointer stays owned by
  // this function's static.
  static PatchDomain instance;
  return &instance;
}

void PatchDomain::ResetDomain() {
  PATCHABLE_VOID(ResetDomain);
  if (!domain_) return;
  // Forgotten only once the patch code has let go: a failure leaves it in place.
  InvokeMethod("PatchUtil", "UnloadPatch", {}, {});
  // Gives up this object's reference only. Whoever still holds a pointer from Domain keeps the old
  // environment alive, while the next Domain call makes a new one.
  domain_.reset();
}

std::shared_ptr<PatchAppDomain> PatchDomain::Domain() {
  PATCHABLE(Domain);
  if (!domain_) {
    // domain_ has to be set before InitDomain, which returns at once while it is null and would
    // leave the new domain without its host functions.
    domain_ = std::make_shared<PatchAppDomain>();
    InitDomain();
  }
  return domain_;
}

ScriptValue PatchDomain::InstanceClass(const std::string& className, const std::vector<ScriptValue>& args) {
  PATCHABLE(InstanceClass, className, args);
  // Asking for an instance does not create a domain; a missing domain and an unknown class both
  // give an empty value.
  if (!domain_) return {};
  const std::string fullName = std::string(PatchAppDomain::CLASS_TABLE) + "." + className;
  if (!domain_->HasType(fullName)) return {};
  return domain_->CreateInstance(fullName, args);
}

void PatchDomain::InitDomain() {
  PATCHABLE_VOID(InitDomain);
  if (!domain_) return;
  domain_->SetFunction(BRIDGE_TABLE, "StoreGet", [](const std::vector<ScriptValue>& args) {
    return ToScript(Store::Root()->GetObj(Arg<std::string>(args, 0)));
  });
  domain_->SetFunction(BRIDGE_TABLE, "StoreSet", [](const std::vector<ScriptValue>& args) {
    Store::Root()->Set(Arg<std::string>(args, 0), Arg<JsonValue>(args, 1));
    return ScriptValue();
  });
  domain_->SetFunction(BRIDGE_TABLE, "StoreDo", [](const std::vector<ScriptValue>& args) {
    return ToScript(Store::Root()->Do(Arg<std::string>(args, 0), Context(Arg<JsonValue>(args, 1))));
  });
  domain_->SetFunction(BRIDGE_TABLE, "CallStatic", [](const std::vector<ScriptValue>& args) {
    // The first two arguments are the class and method names. The min keeps the start within the
    // list: with five arguments the last three are passed on, with one argument the rest is empty.
    const LogicArgs rest(args.begin() + std::min<size_t>(args.size(), 2), args.end());
    return CallStatic(Arg<std::string>(args, 0), Arg<std::string>(args, 1), rest);
  });
  domain_->SetFunction(BRIDGE_TABLE, "Send", [](const std::vector<ScriptValue>& args) {
    auto* target = Arg<engine::GameObject*>(args, 0);
    if (!target) throw std::runtime_error("Qemo.Send: the first argument is no scene object");
    const JsonValue argument = Arg<JsonValue>(args, 2);
    // A null or missing third argument sends the message without one. No receiver is required, so
    // a message that no component takes raises no error here.
    engine::SendMessage(target, Arg<std::string>(args, 1),
                        argument.IsNull() ? engine::Argument() : engine::Argument(argument), false);
    return ScriptValue();
  });
  ManualBindings::Initialize(*domain_);
}

ScriptValue PatchDomain::CallStatic(const std::string& className, const std::string& methodName,
                                    const LogicArgs& args) {
  PATCHABLE_STATIC(CallStatic, className, methodName, args);
  const LogicClass* compiled = LogicClasses::Find(className);
  const LogicMethod* method = compiled ? compiled->FindMethod(methodName) : nullptr;
  // An unknown class, an unknown method and an instance method all end in the same exception, so a
  // script's mistake is not mistaken for an empty result.
  if (!method || !method->isStatic) {
    throw std::runtime_error("Qemo.CallStatic: no static method \"" + methodName + "\" of the class \"" + className +
                             "\"");
  }
  // A static method never looks at the object it is handed.
  static LogicObject none;
  return method->invoke(none, args);
}

bool PatchDomain::HasDomain() const {
  PATCHABLE(HasDomain);
  return domain_ != nullptr;
}

ScriptValue PatchDomain::InvokeMethod(const std::string& className, const std::string& methodName,
                                      const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(InvokeMethod, className, methodName, instance, args);
  // Nothing is called and no domain is made when there is none. The class name goes to Invoke, so
  // it is given without the table prefix.
  if (!domain_) return {};
  return domain_->Invoke(className, methodName, instance, args);
}

#undef PATCH_CLASS
#define PATCH_CLASS ManualBindings
void ManualBindings::Initialize(PatchAppDomain& domain) {
  PATCHABLE_STATIC_VOID(Initialize, &domain);
  domain.SetFunction(PatchDomain::BRIDGE_TABLE, "Play", [](const std::vector<ScriptValue>& args) {
    // A missing or null volume means full 1.0, so a script can pass null there and still give a
    // delay as the third argument.
    const float volume = args.size() > 1 && !args[1].IsNull() ? FromScript<float>(args[1]) : 1.0f;
    const float delay = args.size() > 2 ? FromScript<float>(args[2]) : 0.0f;
    engine::AudioMixer::Play(args.empty() ? std::string() : FromScript<std::string>(args[0]), volume, delay);
    return ScriptValue();
  });
}

}  // namespace qemo
