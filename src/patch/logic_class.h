// Logic classes: the code behind a scene object, named in its scene data and found by name
// at run time. A compiled one derives from LogicObject and registers its methods by name,
// with any number of parameters:
//   LOGIC_CLASS(RedeemLogic, "Qemo.RedeemLogic");
//   void RedeemLogic::Bind(LogicBinder<RedeemLogic>& c) {
//     c.Field("title", &RedeemLogic::title).Method("HandleData", &RedeemLogic::HandleData);
//   }
// Fields are what scene data sets on a logic object listed in a PatchBehaviour's Logics;
// static methods (StaticMethod) are reached by messages, never by life-cycle callbacks.
// Patch code defines its classes as tables of PatchHotfix in the patch domain.
//
// LogicInstance::Create finds a name in this order: a compiled class of exactly that name,
// the compiled class "PatchHotfix." followed by the name, then the loaded patch type of that
// name in the patch domain. Arguments and results cross as script values (texts, numbers,
// JSON values, object references); a parameter of another kind receives its empty value.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/script_value.h"
#include "engine/runtime/json_convert.h"
#include "patch/patch_method.h"

namespace qemo {

class PatchAppDomain;

class LogicObject {
 public:
  virtual ~LogicObject() = default;
};

using LogicArgs = std::vector<ScriptValue>;

struct LogicMethod {
  size_t parameterCount = 0;
  bool isStatic = false;
  // Missing arguments are null; extra ones are dropped.
  std::function<ScriptValue(LogicObject& self, const LogicArgs& args)> invoke;
};

class LogicClass {
 public:
  using Factory = std::function<std::unique_ptr<LogicObject>()>;
  LogicClass(std::string name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

  using FieldSetter = std::function<void(LogicObject& self, const JsonValue& value)>;

  const std::string& Name() const { return name_; }
  // The name without its namespace: what follows the last '.'.
  std::string ShortName() const;
  std::unique_ptr<LogicObject> Create() const { return factory_(); }
  // Null when the class has no method of that name.
  const LogicMethod* FindMethod(std::string_view name) const;
  void AddMethod(std::string name, LogicMethod method) { methods_[std::move(name)] = std::move(method); }
  void AddField(std::string name, FieldSetter set) { fields_[std::move(name)] = std::move(set); }
  // Sets each member of the object that names a field; a member naming none, or a value
  // that does not fit (std::invalid_argument), is logged with the class and member.
  void SetFields(LogicObject& self, const JsonObject& values) const;

 private:
  std::string name_;
  Factory factory_;
  std::map<std::string, LogicMethod, std::less<>> methods_;
  std::map<std::string, FieldSetter, std::less<>> fields_;
};

template <class T>
class LogicBinder {
 public:
  explicit LogicBinder(LogicClass& info) : info_(info) {}

  template <class V, class C>
    requires std::is_base_of_v<C, T>
  LogicBinder& Field(std::string name, V C::*member) {
    info_.AddField(std::move(name), [member](LogicObject& self, const JsonValue& value) {
      static_cast<T&>(self).*member = engine::FromJson<V>(value);
    });
    return *this;
  }

  template <class R, class... P>
  LogicBinder& StaticMethod(std::string name, R (*fn)(P...)) {
    info_.AddMethod(std::move(name), {sizeof...(P), true, [fn](LogicObject&, const LogicArgs& args) {
                                        return CallStatic<R>(fn, args, std::index_sequence_for<P...>{});
                                      }});
    return *this;
  }

  template <class R, class C, class... P>
    requires std::is_base_of_v<C, T>
  LogicBinder& Method(std::string name, R (C::*fn)(P...)) {
    info_.AddMethod(std::move(name), {sizeof...(P), false, [fn](LogicObject& self, const LogicArgs& args) {
                                        return Call<R>(static_cast<T&>(self), fn, args,
                                                       std::index_sequence_for<P...>{});
                                      }});
    return *this;
  }

 private:
  template <class R, class F, size_t... I>
  static ScriptValue Call(T& self, F fn, const LogicArgs& args, std::index_sequence<I...>) {
    using Params = std::tuple<typename ParamsOf<F>::template At<I>...>;
    static const ScriptValue none;
    auto arg = [&](size_t i) -> const ScriptValue& { return i < args.size() ? args[i] : none; };
    if constexpr (std::is_void_v<R>) {
      (self.*fn)(FromScript<std::decay_t<std::tuple_element_t<I, Params>>>(arg(I))...);
      return {};
    } else {
      return ToScript((self.*fn)(FromScript<std::decay_t<std::tuple_element_t<I, Params>>>(arg(I))...));
    }
  }
  template <class R, class... P, size_t... I>
  static ScriptValue CallStatic(R (*fn)(P...), const LogicArgs& args, std::index_sequence<I...>) {
    static const ScriptValue none;
    auto arg = [&](size_t i) -> const ScriptValue& { return i < args.size() ? args[i] : none; };
    if constexpr (std::is_void_v<R>) {
      fn(FromScript<std::decay_t<P>>(arg(I))...);
      return {};
    } else {
      return ToScript(fn(FromScript<std::decay_t<P>>(arg(I))...));
    }
  }
  template <class F>
  struct ParamsOf;
  template <class R, class C, class... P>
  struct ParamsOf<R (C::*)(P...)> {
    template <size_t I>
    using At = std::tuple_element_t<I, std::tuple<P...>>;
  };

  LogicClass& info_;
};

class LogicClasses {
 public:
  // Null for an unknown name.
  static const LogicClass* Find(std::string_view name);

  // A second registration of a name is refused with a logged error.
  template <class T>
  static bool Register(std::string name) {
    static_assert(std::is_base_of_v<LogicObject, T>, "logic classes derive from LogicObject");
    LogicClass* info = Add(std::move(name), [] { return std::unique_ptr<LogicObject>(new T()); });
    if (!info) return false;
    if constexpr (requires(LogicBinder<T>& binder) { T::Bind(binder); }) {
      LogicBinder<T> binder(*info);
      T::Bind(binder);
    }
    return true;
  }

 private:
  static LogicClass* Add(std::string name, LogicClass::Factory factory);
};

class LogicInstance;

// A method with the object it runs on, found once and invoked many times.
struct MethodInstance {
  std::shared_ptr<LogicInstance> Instance;
  const LogicMethod* Method = nullptr;  // a compiled one
  std::optional<PatchMethod> Patch;     // or a patch one
  // A failing patch method raises std::runtime_error.
  ScriptValue Invoke(const LogicArgs& args) const;
};

// One instance of a logic class, compiled or from the patch domain.
class LogicInstance {
 public:
  static constexpr const char* PATCH_NAMESPACE = "PatchHotfix";

  ~LogicInstance();
  // Null when the name is found nowhere (or is empty).
  static std::shared_ptr<LogicInstance> Create(const std::string& className);
  // A compiled class of exactly that name (not "PatchHotfix." + name); null when unknown.
  static std::shared_ptr<LogicInstance> CreateCompiled(const std::string& fullName);
  // "PatchHotfix." + name from the current patch domain only (a domain is made when there
  // is none), made without constructor arguments; null when the domain has no such class.
  static std::shared_ptr<LogicInstance> CreatePatch(const std::string& name);

  bool IsPatch() const { return domain_ != nullptr; }
  // The class's full name as found.
  const std::string& ClassName() const { return className_; }
  // Compiled instances: the class and the object; null for a patch instance.
  const LogicClass* Compiled() const { return compiled_; }
  LogicObject* Object() const { return object_.get(); }
  // Patch instances: the patch object as scripts see it (null for a compiled instance).
  const ScriptValue& PatchObject() const { return instance_; }
  const std::shared_ptr<PatchAppDomain>& Domain() const { return domain_; }
  bool HasMethod(const std::string& method) const;
  // Null for a method the class does not have; a patch method that fails raises
  // std::runtime_error.
  ScriptValue Invoke(const std::string& method, const LogicArgs& args);

  // The method of that name the patch class declares itself (whatever its parameters), or
  // the compiled class's method of that name: instance methods only unless withStatic.
  static std::optional<MethodInstance> Declared(const std::shared_ptr<LogicInstance>& self, const std::string& method,
                                       bool withStatic);
  // A patch class's method with that many parameters, on its class or up to five bases.
  static std::optional<MethodInstance> FindPatchMethod(const std::shared_ptr<LogicInstance>& self, const std::string& method,
                                              int parameterCount);

 private:
  LogicInstance() = default;

  std::string className_;
  const LogicClass* compiled_ = nullptr;
  std::unique_ptr<LogicObject> object_;
  std::shared_ptr<PatchAppDomain> domain_;
  ScriptValue instance_;
};

}  // namespace qemo

#define LOGIC_CLASS_JOIN2_(a, b) a##b
#define LOGIC_CLASS_JOIN_(a, b) LOGIC_CLASS_JOIN2_(a, b)
#define LOGIC_CLASS(Class, FullName)                                                          \
  [[maybe_unused]] static const bool LOGIC_CLASS_JOIN_(logic_class_registered_, __LINE__) = \
      ::qemo::LogicClasses::Register<Class>(FullName)
