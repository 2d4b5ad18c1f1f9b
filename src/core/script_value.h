// Values that cross into patch bodies: what a replacement body receives as `this` and
// arguments, and what it returns.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "core/json.h"

namespace qemo {

// A reference to an object of one of our classes. The class registry names classes;
// until a name is known the static type's identity stands for it.
struct ScriptRef {
  const std::type_info* type = nullptr;
  void* object = nullptr;
  std::string className;  // the registered full name, when known
};

// A host value a script can hold and hand back but not look into (callbacks, records).
struct ScriptHost {
  std::any value;
};

class ScriptValue {
 public:
  using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, JsonValue, ScriptRef, ScriptHost>;

  ScriptValue() = default;
  ScriptValue(Variant v) : v_(std::move(v)) {}

  bool IsNull() const { return v_.index() == 0; }
  template <class T>
  const T* If() const {
    return std::get_if<T>(&v_);
  }
  const Variant& variant() const { return v_; }

 private:
  Variant v_;
};

// A script's function handed to compiled code: called with script values. `parameters` is
// how many it takes (-1: any number); it is the one shape a script function has.
struct ScriptFunction {
  std::function<ScriptValue(const std::vector<ScriptValue>& args)> call;
  int parameters = -1;
};

// A callback called with another shape than its script function has.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settles copyability here, once the class is complete: asked first from inside a
// conversion, the std::any alternative would make the question circular.
static_assert(std::is_copy_constructible_v<ScriptValue>);

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Whether ToScript keeps a value of T; any other type would reach a body as null.
template <class T>
constexpr bool IsScriptConvertible() {
  using D = std::decay_t<T>;
  if constexpr (IsOptional<D>::value) {
    return IsScriptConvertible<typename D::value_type>();
  } else {
    return std::is_same_v<D, std::nullptr_t> || std::is_arithmetic_v<D> || std::is_enum_v<D> ||
           std::is_convertible_v<const D&, std::string_view> || std::is_copy_constructible_v<D>;
  }
}

template <class T>
ScriptValue ToScript(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, ScriptValue>) {
    return value;
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    return {};
  } else if constexpr (std::is_same_v<D, bool>) {
    return ScriptValue::Variant(value);
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    return ScriptValue::Variant(static_cast<int64_t>(value));
  } else if constexpr (std::is_floating_point_v<D>) {
    return ScriptValue::Variant(static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    return ScriptValue::Variant(std::string(std::string_view(value)));
  } else if constexpr (std::is_same_v<D, JsonValue> || std::is_same_v<D, JsonObjectPtr> ||
                       std::is_same_v<D, JsonArrayPtr>) {
    return ScriptValue::Variant(JsonValue(value));
  } else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
    if (!value) return {};
    return ScriptValue::Variant(ScriptRef{&typeid(std::remove_cv_t<std::remove_pointer_t<D>>),
                                          const_cast<void*>(static_cast<const void*>(value)), {}});
  } else if constexpr (IsOptional<D>::value) {
    return value ? ToScript(*value) : ScriptValue();
  } else if constexpr (std::is_copy_constructible_v<D>) {
    return ScriptValue::Variant(ScriptHost{std::any(value)});
  } else {
    return {};
  }
}

template <class T>
T FromScript(const ScriptValue& v);

// The one adaptor from a script function to a compiled callback type: the callback checks
// the function's shape when it is called (an InvalidCastError when it differs), passes its
// arguments as script values and converts the function's result.
template <class F>
struct ScriptCallback;
template <class R, class... A>
struct ScriptCallback<std::function<R(A...)>> {
  static std::function<R(A...)> Of(ScriptFunction function) {
    return [function = std::move(function)](A... args) -> R {
      constexpr int count = static_cast<int>(sizeof...(A));
      if (function.parameters >= 0 && function.parameters != count) {
        throw InvalidCastError("invalid cast: a script function of " + std::to_string(function.parameters) +
                               " parameters called as a callback of " + std::to_string(count));
      }
      ScriptValue result = function.call(std::vector<ScriptValue>{ToScript(args)...});
      if constexpr (!std::is_void_v<R>) return FromScript<R>(result);
    };
  }
};
template <class T>
struct IsCallbackType : std::false_type {};
template <class R, class... A>
struct IsCallbackType<std::function<R(A...)>> : std::true_type {};

template <class T>
T FromScript(const ScriptValue& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, ScriptValue>) {
    return v;
  } else if constexpr (std::is_same_v<D, bool>) {
    if (auto b = v.If<bool>()) return *b;
    if (auto i = v.If<int64_t>()) return *i != 0;
    if (auto d = v.If<double>()) return *d != 0;
    return false;
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    if (auto i = v.If<int64_t>()) return static_cast<D>(*i);
    if (auto d = v.If<double>()) return static_cast<D>(static_cast<int64_t>(*d));
    return D{};
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto d = v.If<double>()) return static_cast<D>(*d);
    if (auto i = v.If<int64_t>()) return static_cast<D>(*i);
    return D{};
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto s = v.If<std::string>()) return *s;
    if (auto j = v.If<JsonValue>(); j && j->IsString()) return *j->String();
    return {};
  } else if constexpr (std::is_same_v<D, JsonValue>) {
    if (auto j = v.If<JsonValue>()) return *j;
    if (auto b = v.If<bool>()) return JsonValue(*b);
    if (auto i = v.If<int64_t>()) return JsonValue(*i);
    if (auto d = v.If<double>()) return JsonValue(*d);
    if (auto s = v.If<std::string>()) return JsonValue(*s);
    return {};
  } else if constexpr (std::is_same_v<D, JsonObjectPtr>) {
    if (auto j = v.If<JsonValue>()) return j->Object();
    return nullptr;
  } else if constexpr (std::is_same_v<D, JsonArrayPtr>) {
    if (auto j = v.If<JsonValue>()) return j->Array();
    return nullptr;
  } else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
    auto r = v.If<ScriptRef>();
    if (!r || !r->type || *r->type != typeid(std::remove_cv_t<std::remove_pointer_t<D>>)) return nullptr;
    return static_cast<D>(r->object);
  } else if constexpr (IsOptional<D>::value) {
    if (v.IsNull()) return std::nullopt;
    return FromScript<typename D::value_type>(v);
  } else {
    if (auto h = v.If<ScriptHost>()) {
      if (auto p = std::any_cast<D>(&h->value)) return *p;
      if constexpr (IsCallbackType<D>::value) {
        if (auto f = std::any_cast<ScriptFunction>(&h->value); f && f->call) return ScriptCallback<D>::Of(*f);
      }
    }
    if constexpr (std::is_default_constructible_v<D>) {
      return D{};
    } else {
      static_assert(std::is_default_constructible_v<D>, "a patchable operation must return a default-constructible type");
    }
  }
}

template <class... A>
std::vector<ScriptValue> ScriptArgs(const A&... args) {
  static_assert((IsScriptConvertible<A>() && ...),
                "a patch slot's argument does not convert to a script value: leave it out and mark the line "
                "// patch: not passed <name> (why)");
  return std::vector<ScriptValue>{ToScript(args)...};
}

}  // namespace qemo
