// The interpreter of server commands: command URLs ("type://key=v1&v2/key2=v") are parsed
// into command dics and every dic runs the handler registered for its type. Commands come
// from the "cmds" arrays of pushes and answers, from buttons and from link taps.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class CommandController : public SingletonStore<CommandController> {
 public:
  static constexpr const char* COMMANDED_NETWORK_EVENT_NAME = "onCommands";
  // A "broadcast" command, for the marquee.
  static constexpr const char* BROADCASTED = "command.broadcasted";
  // Actions the commands raise for services above them: a board action
  // (StorePath::BOARD_DO {"type", "action"}); an advert. Entering the lobby is
  // StorePath::USER_ENTER_LOBBY.
  static constexpr const char* ADS_SHOW = "ads.show";
  // A "toast" command, for the toast areas: {"type", "duration" (seconds), "content"}.
  static constexpr const char* TOASTED = "command.toasted";

  using Processor = std::function<void(const JsonObjectPtr& dic)>;
  // A processor of the "call" command; its argument is the parsed "args", or null.
  using CallProcessor = std::function<void(const JsonObjectPtr& args)>;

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
  // The server's "call" command reaches these by key; an empty processor removes the key.
  void RegisterCallProcessor(const std::string& key, CallProcessor processor);

  void OnCommanded(const JsonObjectPtr& message);
  void OnLinkClicked(const std::string& url);

  // The system browser. The engine has none: by default the address is only logged.
  std::function<void(const std::string& url)> OpenBrowser;
  // The in-app browser and the sound player; the engine has neither, so by default the
  // address or the sound name is only logged.
  std::function<void(const std::string& url)> OpenInAppBrowser;
  std::function<void(const std::string& name)> PlaySound;
  // Set by the services that own them, once they are made: UserController::ProcessCurrency
  // and BadgeController::ProcessCommand. Until then their commands log a warning.
  std::function<void(const JsonObjectPtr& message, bool isDelta)> ProcessCurrency;
  std::function<void(const JsonObjectPtr& dic)> ProcessBadge;

 protected:
  // connect = false leaves out the push registration and the link-tap handler, for a
  // controller that must not bring up the connection (tests).
  explicit CommandController(bool connect);

 private:
  friend class SingletonStore<CommandController>;
  CommandController() : CommandController(true) {}

  // The server's command types.
  void RegisterCommandTable();
  void ProcessGate(const JsonObjectPtr& dic);
  void ProcessGoto(const JsonObjectPtr& dic);
  void ProcessUrl(const JsonObjectPtr& dic);
  void ProcessPlay(const JsonObjectPtr& dic);
  void ProcessMsgbox(const JsonObjectPtr& dic);
  void ProcessWindow(const JsonObjectPtr& dic);
  void ProcessToast(const JsonObjectPtr& dic);
  void ProcessBroadcast(const JsonObjectPtr& dic);
  void ProcessBadgeCommand(const JsonObjectPtr& dic);
  void ProcessEnv(const JsonObjectPtr& dic);
  void ProcessCall(const JsonObjectPtr& dic);
  void ProcessCallback(const JsonObjectPtr& dic);
  void ProcessRoomAction(const JsonObjectPtr& dic);
  void ProcessPay(const JsonObjectPtr& dic);
  void ProcessRewards(const JsonObjectPtr& dic);
  void ProcessCurrencyCommand(const JsonObjectPtr& dic);
  void ProcessAds(const JsonObjectPtr& dic);
  void ProcessQuit(const JsonObjectPtr& dic);
  void ProcessExec(const JsonObjectPtr& dic);
  void ProcessMulti(const JsonObjectPtr& dic);
  void ProcessEntry(const JsonObjectPtr& dic);

  std::map<std::string, Processor, std::less<>> _processors;
  std::map<std::string, CallProcessor, std::less<>> _callProcessors;
  bool _connected = false;
};

}  // namespace qemo
