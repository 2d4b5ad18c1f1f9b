// The one argument of a method called by name (messages, delayed calls, scene data): none,
// a JSON value (which also carries text, numbers and booleans) or an engine object.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json.h"
#include "engine/json_convert.h"
#include "engine/object.h"

namespace qemo::engine {

class Argument {
 public:
  Argument() = default;
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Argument> && !std::is_convertible_v<T, const Object*> &&
             std::is_constructible_v<JsonValue, T &&>)
  Argument(T&& value) : v_(JsonValue(std::forward<T>(value))) {}
  Argument(Object* object) : v_(object) {}

  // No argument at all (a null value is an argument).
  bool IsNone() const { return std::holds_alternative<std::monostate>(v_); }
  const JsonValue* Json() const { return std::get_if<JsonValue>(&v_); }
  Object* AsObject() const {
    auto p = std::get_if<Object*>(&v_);
    return p ? *p : nullptr;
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
    } else {
      if (Object* object = AsObject()) throw std::invalid_argument("expected a JSON value, got " + object->Describe());
      static const JsonValue null;
      auto json = Json();
      return FromJson<D>(json ? *json : null);
    }
  }

 private:
  std::variant<std::monostate, JsonValue, Object*> v_;
};

}  // namespace qemo::engine
