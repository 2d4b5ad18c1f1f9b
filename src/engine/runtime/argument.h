// The one argument of a method called by name (messages, delayed calls, scene data): none,
// a JSON value (which also carries text, numbers and booleans), an engine object, or a
// value of any other type (a record such as a message box), which only that same type reads.
#pragma once

#include <any>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

class Argument {
 public:
  Argument() = default;
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Argument> && !std::is_convertible_v<T, const Object*> &&
             std::is_constructible_v<JsonValue, T &&>)
  Argument(T&& value) : v_(JsonValue(std::forward<T>(value))) {}
  Argument(Object* object) : v_(object) {}
  // Any other value; To<T> gives it back for exactly that T.
  static Argument Of(std::any value) {
    Argument a;
    a.v_ = std::move(value);
    return a;
  }

  // No argument at all (a null value is an argument).
  bool IsNone() const { return std::holds_alternative<std::monostate>(v_); }
  const JsonValue* Json() const { return std::get_if<JsonValue>(&v_); }
  Object* AsObject() const {
    auto p = std::get_if<Object*>(&v_);
    return p ? *p : nullptr;
  }
  // The value given to Of, or null.
  const std::any* Any() const { return std::get_if<std::any>(&v_); }
  // The value given to Of when it is a T, else null.
  template <class T>
  const T* AnyAs() const {
    const std::any* any = Any();
    return any ? std::any_cast<T>(any) : nullptr;
  }

  // The argument as a parameter type. None and null give the empty value; a value of
  // another kind raises std::invalid_argument.
  template <class T>
  T To() const {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, Argument>) {
      return *this;
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
      if (auto json = Json(); json && !json->IsNull()) throw std::invalid_argument("expected an object, got a JSON value");
      Object* object = AsObject();
      if (!object) return nullptr;
      if (auto p = dynamic_cast<D>(object)) return p;
      throw std::invalid_argument("expected an object of another class, got " + object->Describe());
    } else if constexpr (kFromJson<D>) {
      if (Object* object = AsObject()) throw std::invalid_argument("expected a JSON value, got " + object->Describe());
      if (const D* value = AnyAs<D>()) return *value;
      if (Any()) throw std::invalid_argument("expected a JSON value, got a value of another type");
      static const JsonValue null;
      auto json = Json();
      return FromJson<D>(json ? *json : null);
    } else {
      if (IsNone() || (Json() && Json()->IsNull())) return D{};
      if (const D* value = AnyAs<D>()) return *value;
      throw std::invalid_argument("expected a value of another type");
    }
  }

 private:
  std::variant<std::monostate, JsonValue, Object*, std::any> v_;
};

}  // namespace qemo::engine
