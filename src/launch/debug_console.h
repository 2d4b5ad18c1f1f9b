// The in-game debug console as state: commands registered by name with typed parameters
// (whole numbers or texts, typed on one line separated by blanks) and completion lists,
// the game version text it shows, whether it is shown, and the performance overlay (on or
// off, one of STYLE_COUNT display styles). What changes is written to the log, which the
// console shows: "DebugConsole: version <text>", "DebugConsole: shown" / "hidden",
// "DebugConsole: overlay on|off, style <n>". A console exists only where the program
// opens one (qemo-client --console); the commands exist whether or not it does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qemo {

class DebugConsole {
 public:
  static constexpr int STYLE_COUNT = 3;

  enum class Param { Int, Text };
  struct Argument {
    int32_t number = 0;
    std::string text;
  };
  struct Command {
    std::vector<Param> params;
    std::function<void(const std::vector<Argument>& args)> run;
    // The completions of each parameter (none for most).
    std::map<size_t, std::function<std::vector<std::string>()>> completions;
  };

  // The console, when one is open; null otherwise.
  static DebugConsole* Current();
  static DebugConsole* Open();
  static void Close();

  // A second registration of a name replaces the first.
  static void RegisterCommand(const std::string& name, Command command);
  static bool HasCommand(const std::string& name);
  // Commands have been registered (the launch registers them once its services are there).
  static bool HasCommands();
  // The completions of a command's parameter; empty when it has none.
  static std::vector<std::string> Completions(const std::string& name, size_t param);

  // Runs a typed line: its first word names the command, the rest are its arguments. A
  // line naming no command, with a wrong count of arguments or a word that is not a whole
  // number where one is wanted, logs a warning and runs nothing. False then.
  bool Run(const std::string& line);

  void SetVersion(const std::optional<std::string>& version);
  const std::optional<std::string>& Version() const { return version_; }
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void ToggleOverlay();
  void NextOverlayStyle();
  bool OverlayOn() const { return overlayOn_; }
  int OverlayStyle() const { return overlayStyle_; }

 private:
  void LogOverlay() const;

  std::optional<std::string> version_;
  bool visible_ = true;
  bool overlayOn_ = false;
  int overlayStyle_ = 0;
};

}  // namespace qemo
