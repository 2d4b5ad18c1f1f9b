// The interpreter of server commands: command URLs ("type://key=v1&v2/key2=v") are parsed
// into command dics and every dic runs the handler registered for its type. Commands come
// from the "cmds" arrays of pushes and answers, from buttons and from link taps.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/store.h"

namespace qemo {

class CommandController : public SingletonStore<CommandController> {
 public:
  static constexpr const char* COMMANDED_NETWORK_EVENT_NAME = "onCommands";
  static constexpr const char* BROADCASTED = "command.broadcasted";

  using Processor = std::function<void(const JsonObjectPtr& dic)>;

  ~CommandController() override;

  // Runs every JSON object of the array message[commandsKey], in order; other elements
  // are skipped. A command that fails is logged and the rest still run.
  void ProcessMessage(const JsonObjectPtr& message, std::string_view commandsKey);
  // A web address ("http://", "https://") opens in the browser; anything else is parsed.
  void ProcessCommand(std::string_view url);
  void ProcessCommand(const JsonObjectPtr& dic);
  // The dic of a command URL, or null when the text holds no type.
  static JsonObjectPtr ParseCommand(std::string_view url);

  // Types are matched with exact letters; an empty handler removes the type.
  void RegisterProcessor(const std::string& type, Processor processor);

  void OnCommanded(const JsonObjectPtr& message);
  void OnLinkClicked(const std::string& url);

  // The system browser. The engine has none: by default the address is only logged.
  std::function<void(const std::string& url)> OpenBrowser;

 protected:
  // connect = false leaves out the push registration and the link-tap handler, for a
  // controller that must not bring up the connection (tests).
  explicit CommandController(bool connect);

 private:
  friend class SingletonStore<CommandController>;
  CommandController() : CommandController(true) {}

  std::map<std::string, Processor, std::less<>> _processors;
  bool _connected = false;
};

}  // namespace qemo
