// Classes by full name: each registered class has a factory, a base class, data fields
// (read and written as JSON, for scene data) and methods callable by name with zero or one
// argument. Lookups of fields and methods walk up the base classes.
//
// Registration is explicit, in lists: each library that holds registered classes has one,
// Register<Library>Types() in its register_<folder>_types.cpp ('_' for '/'), with a line per class:
//   ENGINE_CLASS(Lamp, engine::Component, "Qemo.Lamp");
// and an optional public static bind function in the class:
//   static void Bind(engine::ClassBinder<Lamp>& c) {
//     c.Field("brightness", &Lamp::brightness_).Method("Toggle", &Lamp::Toggle);
//   }
// A method returning a Routine starts it on the object it was called on. A list first calls
// the lists of the libraries just below it; launch's RegisterClientTypes() calls every list,
// before anything asks for a class by name. Calling a list again registers nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"
#include "engine/runtime/routine.h"

namespace qemo::engine {

struct FieldInfo {
  std::string name;
  // Raise std::invalid_argument for a value that does not fit.
  std::function<void(Object& self, const JsonValue& value)> set;
  std::function<JsonValue(const Object& self)> get;
  // Set only for fields holding an object (T* or Handle<T>), which scene data fills by
  // reference; raises std::invalid_argument for a target of another class.
  std::function<void(Object& self, Object* target)> setObject;
  std::function<Object*(const Object& self)> getObject;
  // Copies the field's value from another object of the class (copies of scene objects).
  std::function<void(Object& self, const Object& from)> copy;
  // Set only for lists whose entries each hold an object in "target" (click targets):
  // scene data fills those by reference, entry by entry, after set made the list.
  struct Entries {
    std::function<size_t(const Object& self)> count;
    std::function<void(Object& self, size_t index, Object* target)> setObject;
    std::function<Object*(const Object& self, size_t index)> getObject;
  } entries;
};

template <class V>
struct SharedAsset : std::false_type {};
// Shared assets (atlases, textures) as field types: set in code, null from data.
template <class T>
  requires(!std::is_same_v<T, JsonObject> && !std::is_same_v<T, JsonArray>)
struct SharedAsset<std::shared_ptr<T>> : std::true_type {};

// Object pointers and handles as field types.
template <class V>
struct ObjectReference : std::false_type {};
// Lists of entries with a handle named target and a JSON form (engine::EventDelegate).
template <class V>
struct ObjectEntryList : std::false_type {};
template <class E>
  requires requires(E e) {
    e.target.Get();
    JsonConvert<E>::From(JsonValue());
  }
struct ObjectEntryList<std::vector<E>> : std::true_type {
  using Entry = E;
};
template <class T>
  requires std::is_base_of_v<Object, T>
struct ObjectReference<T*> : std::true_type {
  using Target = T;
};
template <class T>
struct ObjectReference<Handle<T>> : std::true_type {
  using Target = T;
};

struct MethodInfo {
  std::string name;
  int parameterCount = 0;  // 0 or 1
  std::function<Argument(Object& self, const Argument& argument)> invoke;
};

class ClassInfo {
 public:
  using Factory = std::function<std::unique_ptr<Object>()>;
  ClassInfo(std::string name, std::type_index type, std::type_index baseType, Factory factory)
      : name_(std::move(name)), type_(type), baseType_(baseType), factory_(std::move(factory)) {}

  const std::string& Name() const { return name_; }
  // The part after the last '.'.
  std::string_view ShortName() const;
  std::type_index Type() const { return type_; }
  std::type_index BaseType() const { return baseType_; }
  // Null when the base class is not registered.
  const ClassInfo* Base() const;
  std::string BaseName() const;
  // This class or one of its bases has that name.
  bool IsA(std::string_view className) const;

  bool CanCreate() const { return static_cast<bool>(factory_); }
  // Null for a class without a factory (abstract, or not default-constructible).
  std::unique_ptr<Object> Create() const { return factory_ ? factory_() : nullptr; }

  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name, int parameterCount) const;
  // This class's own, in binding order.
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const std::vector<MethodInfo>& Methods() const { return methods_; }

  void AddField(FieldInfo field);
  void AddMethod(MethodInfo method);

 private:
  std::string name_;
  std::type_index type_;
  std::type_index baseType_;
  Factory factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

template <class T>
class ClassBinder {
 public:
  explicit ClassBinder(ClassInfo& info) : info_(info) {}

  // A data member of the class or of a base.
  template <class V, class C>
    requires(std::is_base_of_v<C, T> && !std::is_function_v<V>)
  ClassBinder& Field(std::string name, V C::*member) {
    if constexpr (ObjectEntryList<V>::value) {
      AddEntryList(std::move(name), member);
    } else if constexpr (ObjectReference<V>::value) {
      using Target = typename ObjectReference<V>::Target;
      auto assign = [member](Object& o, Object* target) {
        auto* typed = dynamic_cast<Target*>(target);
        if (target && !typed) throw std::invalid_argument(target->Describe() + " is not of the field's class");
        Self(o).*member = typed;
      };
      auto target = [member](const Object& o) -> Object* {
        if constexpr (std::is_pointer_v<V>) return Self(o).*member;
        else return (Self(o).*member).Get();
      };
      info_.AddField({std::move(name),
                      [assign](Object& o, const JsonValue& v) {
                        if (!v.IsNull()) ThrowJsonMismatch(v, "reference");
                        assign(o, nullptr);
                      },
                      [target](const Object& o) {
                        const Object* t = target(o);
                        return t ? JsonValue(t->Describe()) : JsonValue();
                      },
                      assign, target, Copier(member), {}});
    } else if constexpr (SharedAsset<V>::value) {
      info_.AddField({std::move(name),
                      [member](Object& o, const JsonValue& v) {
                        if (!v.IsNull()) ThrowJsonMismatch(v, "null (assets are set in code)");
                        Self(o).*member = nullptr;
                      },
                      [member](const Object& o) {
                        const auto& asset = Self(o).*member;
                        if (!asset) return JsonValue();
                        if constexpr (requires { asset->Name(); }) return JsonValue(asset->Name());
                        else return JsonValue("asset");
                      },
                      nullptr, nullptr, Copier(member), {}});
    } else {
      info_.AddField({std::move(name), [member](Object& o, const JsonValue& v) { Self(o).*member = FromJson<V>(v); },
                      [member](const Object& o) { return ToJson(Self(o).*member); }, nullptr, nullptr,
                      Copier(member), {}});
    }
    return *this;
  }
  // getter(const T&) -> JsonValue, setter(T&, const JsonValue&).
  template <class G, class S>
  ClassBinder& Field(std::string name, G getter, S setter) {
    info_.AddField({std::move(name), [setter](Object& o, const JsonValue& v) { setter(Self(o), v); },
                    [getter](const Object& o) { return JsonValue(getter(Self(o))); }, nullptr, nullptr,
                    [getter, setter](Object& o, const Object& from) { setter(Self(o), JsonValue(getter(Self(from)))); },
                    {}});
    return *this;
  }

  template <class R, class C>
    requires std::is_base_of_v<C, T>
  ClassBinder& Method(std::string name, R (C::*fn)()) {
    return Add<R>(std::move(name), 0, [fn](T& self, const Argument&) { return (self.*fn)(); });
  }
  template <class R, class C>
    requires std::is_base_of_v<C, T>
  ClassBinder& Method(std::string name, R (C::*fn)() const) {
    return Add<R>(std::move(name), 0, [fn](T& self, const Argument&) { return (self.*fn)(); });
  }
  template <class R, class C, class P>
    requires std::is_base_of_v<C, T>
  ClassBinder& Method(std::string name, R (C::*fn)(P)) {
    return Add<R>(std::move(name), 1, [fn](T& self, const Argument& a) { return (self.*fn)(a.To<std::decay_t<P>>()); });
  }
  template <class R, class C, class P>
    requires std::is_base_of_v<C, T>
  ClassBinder& Method(std::string name, R (C::*fn)(P) const) {
    return Add<R>(std::move(name), 1, [fn](T& self, const Argument& a) { return (self.*fn)(a.To<std::decay_t<P>>()); });
  }

 private:
  static T& Self(Object& o) {
    if (auto p = dynamic_cast<T*>(&o)) return *p;
    throw std::invalid_argument(o.Describe() + " is not of the bound class");
  }
  static const T& Self(const Object& o) { return Self(const_cast<Object&>(o)); }
  template <class V, class C>
  void AddEntryList(std::string name, V C::*member) {
    using E = typename ObjectEntryList<V>::Entry;
    using Target = std::remove_pointer_t<decltype(std::declval<E&>().target.Get())>;
    FieldInfo field{std::move(name),
                    [member](Object& o, const JsonValue& v) {
                      V list;
                      if (const JsonArray* items = v.ArrayRaw()) {
                        for (const JsonValue& item : *items) list.push_back(JsonConvert<E>::From(item));
                      } else if (!v.IsNull()) {
                        ThrowJsonMismatch(v, "array");
                      }
                      Self(o).*member = std::move(list);
                    },
                    [member](const Object& o) {
                      JsonArrayPtr items = MakeArray();
                      for (const E& e : Self(o).*member) items->push_back(JsonConvert<E>::To(e));
                      return JsonValue(items);
                    },
                    nullptr, nullptr, Copier(member), {}};
    field.entries.count = [member](const Object& o) { return (Self(o).*member).size(); };
    field.entries.setObject = [member](Object& o, size_t index, Object* target) {
      auto* typed = dynamic_cast<Target*>(target);
      if (target && !typed) throw std::invalid_argument(target->Describe() + " is not of the entry's class");
      V& list = Self(o).*member;
      if (index < list.size()) list[index].target = typed;
    };
    field.entries.getObject = [member](const Object& o, size_t index) -> Object* {
      const V& list = Self(o).*member;
      return index < list.size() ? list[index].target.Get() : nullptr;
    };
    info_.AddField(std::move(field));
  }
  template <class V, class C>
  static auto Copier(V C::*member) {
    return [member](Object& o, const Object& from) { Self(o).*member = Self(from).*member; };
  }

  template <class R, class F>
  ClassBinder& Add(std::string name, int count, F call) {
    info_.AddMethod({std::move(name), count, [call](Object& o, const Argument& a) -> Argument {
                       T& self = Self(o);
                       if constexpr (std::is_void_v<R>) {
                         call(self, a);
                         return {};
                       } else if constexpr (std::is_same_v<std::remove_cvref_t<R>, Routine>) {
                         self.StartRoutine(call(self, a));
                         return {};
                       } else if constexpr (std::is_constructible_v<Argument, R>) {
                         return Argument(call(self, a));
                       } else {
                         call(self, a);
                         return {};
                       }
                     }});
    return *this;
  }

  ClassInfo& info_;
};

class ClassRegistry {
 public:
  // Null for an unknown name.
  static const ClassInfo* Find(std::string_view name);
  static const ClassInfo* Find(std::type_index type);
  // The registered class of the object's dynamic type.
  static const ClassInfo* Of(const Object& object) { return Find(std::type_index(typeid(object))); }
  // The method of the object's class (or a base) with that name and parameter count.
  static const MethodInfo* FindMethod(const Object& object, std::string_view name, int parameterCount);
  // Sets the data field of that name of the object's class (or a base). False when there
  // is none; a value that does not fit raises std::invalid_argument and changes nothing.
  static bool SetMember(Object& object, std::string_view name, const JsonValue& value);
  // Null, with a logged error, for an unknown class or one without a factory.
  static std::unique_ptr<Object> Create(std::string_view name);

  // The same class again under the same name and base is already there (true, silently);
  // any other second registration of a name or a type is refused with a logged error.
  template <class T, class Base>
  static bool Register(std::string name) {
    static_assert(std::is_base_of_v<Object, T>, "registered classes derive from engine::Object");
    static_assert(std::is_base_of_v<Base, T>, "the base must be a base class");
    if (IsRegistered(name, typeid(T), typeid(Base))) return true;
    ClassInfo::Factory factory;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      factory = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    }
    ClassInfo* info = Add(std::move(name), typeid(T), typeid(Base), std::move(factory));
    if (!info) return false;
    if constexpr (requires(ClassBinder<T>& binder) { T::Bind(binder); }) {
      ClassBinder<T> binder(*info);
      T::Bind(binder);
    }
    return true;
  }

 private:
  static bool IsRegistered(std::string_view name, std::type_index type, std::type_index baseType);
  static ClassInfo* Add(std::string name, std::type_index type, std::type_index baseType, ClassInfo::Factory factory);
};

}  // namespace qemo::engine

// One line of a library's list, inside its Register<Library>Types().
#define ENGINE_CLASS(Class, Base, FullName) ::qemo::engine::ClassRegistry::Register<Class, Base>(FullName)
