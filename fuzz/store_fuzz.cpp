// Store writes and reads driven by arbitrary path texts and values. Each input line is
// an operation: a letter, a path, '=', and a JSON value (or plain text). Every failure
// must be one of the store's own, and nothing may crash or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "store/register_store_types.h"
#include "store/store.h"

namespace {

// A table store: its "players" is the root's "board.players".
class TableStore : public qemo::Store {
 public:
  TableStore() : Store({"board.players"}) {}
};

// Searches for the known wordings anywhere in the text, so one list serves both an exception's own
// message and a log line that may put more words around it.
bool IsStoreFailure(std::string_view text) {
  for (std::string_view known : {std::string_view(qemo::Store::PATH_ERROR_MESSAGE),
                                 std::string_view(qemo::Store::PARENT_PATH_ERROR_MESSAGE),
                                 std::string_view("Overset other property."),
                                 std::string_view("Path can not be null or empty in merge with JsonArray."),
                                 std::string_view("Invalid path \""), std::string_view("Index ")}) {
    if (text.find(known) != std::string_view::npos) return true;
  }
  return false;
}

// Text that does not parse is kept as a plain string, so a value needs no quotes: 3 becomes a
// number, abc the string "abc".
qemo::JsonValue ValueOf(std::string_view text) {
  try {
    return qemo::ParseJson(text);
  } catch (const qemo::JsonParseError&) {
    return qemo::JsonValue(text);
  }
}

void Run(std::string_view input) {
  // Declared before the table store, so it is destroyed after it when Run ends.
  qemo::engine::Runtime runtime;
  qemo::Loom::Instantiate();
  bool unexpected = false;
  // An exception that is only logged does not reach the catch below, so it is noted here and
  // trapped on after the loop.
  int subscription = qemo::engine::Log::AddSubscriber([&](qemo::engine::LogLevel level, const std::string& text) {
    if (level == qemo::engine::LogLevel::Exception && !IsStoreFailure(text)) unexpected = true;
  });
  qemo::Store* root = qemo::Store::Root();
  TableStore table;
  int token = 0;
  int calls = 0;
  auto count = [&](qemo::Store*, qemo::ObserverCallbackEventArgs&) { ++calls; };

  int operations = 0;
  // Blank lines count too, as the counter goes up before the line is looked at.
  while (!input.empty() && operations++ < 64) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    // With no newline left, the rest was the last line. That case must stay apart: npos + 1 wraps
    // to 0 and would hand the same text back.
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.empty()) continue;
    char op = line.front();
    line.remove_prefix(1);
    size_t eq = line.find('=');
    std::string path(line.substr(0, eq));
    // The line "sa.b=3" gives op 's', path "a.b" and the number 3; "sa.b" without '=' gives the
    // same path and a default JsonValue.
    qemo::JsonValue value = eq == std::string_view::npos ? qemo::JsonValue() : ValueOf(line.substr(eq + 1));
    try {
      switch (op) {
        case 's': root->Set(path, value); break;
        case 't': table.Set(path, value); break;
        case 'l': table.SetLocal(path, value); break;
        case 'u': root->Update(path, value.Object()); break;
        case 'm':
          if (value.IsArray()) {
            root->Merge(value.Array(), path);
          } else {
            root->Merge(value.Object(), path);
          }
          break;
        case 'o': root->Updated(&token, path, count); break;
        case 'p': table.Updated(&token, path, count); break;
        default:
          (void)root->Get<qemo::JsonValue>(path);
          (void)root->Get<int32_t>(path);
          (void)table.Get<std::string>(path);
          (void)table.Get<double>(path);
      }
    } catch (const std::runtime_error& e) {
      // Only std::runtime_error and types derived from it get here; another kind of exception
      // leaves Run and ends the process.
      if (!IsStoreFailure(e.what())) __builtin_trap();
    }
    runtime.Step(0.1);
  }
  // The subscriber holds a reference to the local flag, so it must be gone before Run returns.
  qemo::engine::Log::RemoveSubscriber(subscription);
  if (unexpected) __builtin_trap();
}

}  // namespace

// libFuzzer calls this once, before the first input, so the types are registered a single time per
// process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qemo::engine::Log::SetEchoToStderr(false);
  qemo::RegisterStoreTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
