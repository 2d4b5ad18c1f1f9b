// What an action, event or change notification carries: a JSON value (the usual case),
// an Operation (progress and login events), or another value a caller hands over.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/json.h"
#include "core/operation.h"

namespace qemo {

class Context {
 public:
  Context() = default;
  Context(std::nullptr_t) {}
  Context(JsonValue value) : json_(std::move(value)) {}
  Context(JsonObjectPtr value) : json_(std::move(value)) {}
  Context(JsonArrayPtr value) : json_(std::move(value)) {}
  Context(std::string value) : json_(std::move(value)) {}
  Context(const char* value) : json_(value) {}
  Context(OperationPtr operation) : other_(std::move(operation)) {}
  // Any other value, looked at with Get<T>.
  template <class T>
  static Context Of(T value) {
    Context c;
    c.other_ = std::move(value);
    return c;
  }

  bool IsNull() const { return json_.IsNull() && !other_.has_value(); }
  // The JSON value; null when the context is something else.
  const JsonValue& Json() const { return json_; }
  JsonObjectPtr Object() const { return json_.Object(); }
  JsonArrayPtr Array() const { return json_.Array(); }
  OperationPtr Operation() const {
    auto p = Get<OperationPtr>();
    return p ? *p : nullptr;
  }
  template <class T>
  const T* Get() const {
    return std::any_cast<T>(&other_);
  }

 private:
  JsonValue json_;
  std::any other_;
};

}  // namespace qemo
