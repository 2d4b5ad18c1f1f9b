/*
 * Keeps a table of named commands and at most one open console, and runs typed lines against that
 * table. The table and the console are separate statics, so commands registered before Open or
 * kept past Close serve whichever console is open next. Run takes a line through lookup, argument
 * count and number parsing, and a line that fails at one of these steps never reaches the
 * command's function.
 */
#include "launch/debug_console.h"

#include <charconv>
#include <sstream>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS DebugConsole

namespace qemo {

namespace {

// A local static is built on first use, so a command can be registered even while other files'
// static objects are still being initialised.
std::map<std::string, DebugConsole::Command>& Commands() {
  static std::map<std::string, DebugConsole::Command> commands;
  return commands;
}

std::unique_ptr<DebugConsole>& Opened() {
  static std::unique_ptr<DebugConsole> console;
  return console;
}

}  // namespace

DebugConsole* DebugConsole::Current() {
  PATCHABLE_STATIC(Current);
  return Opened().get();
}

// Opening twice gives the same console with its state kept. The static owns it, so the returned
// pointer must not be used after Close.
DebugConsole* DebugConsole::Open() {
  PATCHABLE_STATIC(Open);
  if (!Opened()) Opened() = std::make_unique<DebugConsole>();
  return Opened().get();
}

void DebugConsole::Close() {
  PATCHABLE_STATIC_VOID(Close);
  Opened().reset();
}

void DebugConsole::RegisterCommand(const std::string& name, Command command) {
  PATCHABLE_STATIC_VOID(RegisterCommand, name, command);
  Commands()[name] = std::move(command);
}

bool DebugConsole::HasCommand(const std::string& name) {
  PATCHABLE_STATIC(HasCommand, name);
  return Commands().count(name) != 0;
}

bool DebugConsole::HasCommands() {
  PATCHABLE_STATIC(HasCommands);
  return !Commands().empty();
}

std::vector<std::string> DebugConsole::Completions(const std::string& name, size_t param) {
  PATCHABLE_STATIC(Completions, name, param);
  auto it = Commands().find(name);
  if (it == Commands().end()) return {};
  auto completion = it->second.completions.find(param);
  return completion == it->second.completions.end() ? std::vector<std::string>() : completion->second();
}

bool DebugConsole::Run(const std::string& line) {
  PATCHABLE(Run, line);
  std::istringstream words(line);
  std::string name;
  // An empty or blank line ends here, without a warning.
  if (!(words >> name)) return false;
  auto it = Commands().find(name);
  if (it == Commands().end()) {
    engine::Log::Warning("DebugConsole: no command \"" + name + "\"");
    return false;
  }
  // A copy, so that a command which registers its own name again does not destroy the function
  // that is running.
  const Command command = it->second;
  std::vector<std::string> typed;
  for (std::string word; words >> word;) typed.push_back(word);
  if (typed.size() != command.params.size()) {
    engine::Log::Warning("DebugConsole: " + name + " takes " + std::to_string(command.params.size()) +
                         " arguments, not " + std::to_string(typed.size()));
    return false;
  }
  std::vector<Argument> args(typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    args[i].text = typed[i];
    if (command.params[i] != Param::Int) continue;
    // from_chars stops at the first character that does not fit, so the end is checked as well:
    // "12x" yields 12 but stops at the x and is refused. A number outside int32_t comes back as an
    // error code.
    const auto [end, ec] = std::from_chars(typed[i].data(), typed[i].data() + typed[i].size(), args[i].number);
    if (ec != std::errc() || end != typed[i].data() + typed[i].size()) {
      engine::Log::Warning("DebugConsole: " + name + ": argument " + std::to_string(i + 1) + " '" + typed[i] +
                           "' is not a whole number");
      return false;
    }
  }
  engine::Log::Info("DebugConsole: > " + line);
  command.run(args);
  return true;
}

void DebugConsole::SetVersion(const std::optional<std::string>& version) {
  PATCHABLE_VOID(SetVersion, version);
  version_ = version;
  engine::Log::Info("DebugConsole: version " + version.value_or("(none)"));
}

void DebugConsole::SetVisible(bool visible) {
  PATCHABLE_VOID(SetVisible, visible);
  if (visible_ == visible) return;
  visible_ = visible;
  engine::Log::Info(std::string("DebugConsole: ") + (visible ? "shown" : "hidden"));
}

void DebugConsole::ToggleOverlay() {
  PATCHABLE_VOID(ToggleOverlay);
  overlayOn_ = !overlayOn_;
  LogOverlay();
}

void DebugConsole::NextOverlayStyle() {
  PATCHABLE_VOID(NextOverlayStyle);
  // Steps 0, 1, 2 and back to 0, also while the overlay is off.
  overlayStyle_ = (overlayStyle_ + 1) % STYLE_COUNT;
  LogOverlay();
}

void DebugConsole::LogOverlay() const {
  PATCHABLE_VOID(LogOverlay);
  engine::Log::Info(std::string("DebugConsole: overlay ") + (overlayOn_ ? "on" : "off") + ", style " +
                    std::to_string(overlayStyle_));
}

}  // namespace qemo
