// The native application around the game, as the bridge sees it: methods called by name
// with text or number arguments, each answering text, a boolean, a number or nothing
// (null). Answers that come later arrive as messages to the scene object "Bridge".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace qemo {

class INativeHost {
 public:
  virtual ~INativeHost() = default;
  // The host class: the application identifier followed by ".Bridge".
  virtual std::string ClassName() const = 0;
  // A method the host lacks raises std::invalid_argument.
  virtual JsonValue Call(std::string_view method, const std::vector<JsonValue>& arguments) = 0;
};

using NativeHostFactory = std::function<std::unique_ptr<INativeHost>()>;

}  // namespace qemo
