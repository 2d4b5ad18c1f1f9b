// A native host the test plays: it records every call with its arguments, answers from a
// table the test fills, and sends messages to the scene object "Bridge" as the phone does.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/runtime.h"
#include "services/native_host.h"

namespace qemo::test {

class ScriptedHost : public INativeHost {
 public:
  std::string ClassName() const override { return "com.qemo.test.Bridge"; }
  JsonValue Call(std::string_view method, const std::vector<JsonValue>& arguments) override {
    std::string call = std::string(method) + "(";
    for (size_t i = 0; i < arguments.size(); ++i) call += (i ? "," : "") + WriteJson(arguments[i]);
    calls_.push_back(call + ")");
    auto answer = answers.find(method);
    return answer == answers.end() ? JsonValue() : answer->second;
  }

  // The calls since the last Take as "method(arg,arg)", arguments in JSON, joined by spaces.
  std::string Take() {
    std::string text;
    for (const auto& call : calls_) text += (text.empty() ? "" : " ") + call;
    calls_.clear();
    return text;
  }

  // A message with one text argument to the scene object "Bridge".
  static void Send(std::string_view message, const std::string& text) {
    engine::SendMessage(engine::Runtime::Current()->Find("Bridge"), message, JsonValue(text));
  }

  // What each method answers; methods not listed answer null.
  std::map<std::string, JsonValue, std::less<>> answers;

 private:
  std::vector<std::string> calls_;
};

}  // namespace qemo::test
