#include "net/commands/command_controller.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "core/decimal.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "net/session/command_url.h"
#include "net/session/network_controller.h"
#include "net/wire/utf8.h"
#include "services/bridge.h"

#define PATCH_CLASS CommandController

namespace qemo {

ENGINE_CLASS(CommandController, Store, "Qemo.CommandController");

CommandController::CommandController(bool connect)
    : OpenBrowser([](const std::string& url) { engine::Log::Info("open in browser: " + url); }),
      OpenInAppBrowser([](const std::string& url) { engine::Log::Info("open in app: " + url); }),
      PlaySound([](const std::string& name) { engine::Log::Info("play sound: " + name); }) {
  PATCHABLE_VOID(CommandController, connect);
  RegisterCommandTable();
  if (!connect) return;
  NetworkController::Instance()->RegisterNetworkEvent(
      this, COMMANDED_NETWORK_EVENT_NAME, [this](const JsonObjectPtr& message) { OnCommanded(message); });
  Root()->Register(
      this, NetworkController::GATE_RESPONDED,
      [this](Store*, ObserverCallbackEventArgs& e) { ProcessCommand(JsonUtil::Get<std::string>(e.Context.Object(), "cmds")); });
  Root()->Register(this, NetworkController::COMMANDS_RECEIVED,
                   [this](Store*, ObserverCallbackEventArgs& e) { 
                     if (const std::string* commands = e.Context.Json().String()) ProcessCommand(*commands);
                   });
  Root()->Register(this, NetworkController::CONNECTOR_ENTERED,
                   [this](Store*, ObserverCallbackEventArgs& e) { ProcessMessage(e.Context.Object(), "cmds"); });
  Bridge::Instance()->OnLinkClickedEvent = [this](const std::string& url) { OnLinkClicked(url); };
  _connected = true;
}

CommandController::~CommandController() {
  // The connection controller was made first, so it is still there when this one goes.
  if (_connected) {
    NetworkController::Instance()->UnregisterNetworkEvent(this);
    Root()->Unregister(this);
  }
}

void CommandController::ProcessMessage(const JsonObjectPtr& message, std::string_view commandsKey) {
  PATCHABLE_VOID(ProcessMessage, message, commandsKey);
  JsonArrayPtr commands = JsonUtil::GetArray(message, commandsKey);
  if (!commands) return;
  // A command may change the message it came in; run the commands as they arrived.
  const JsonArray arrived = *commands;
  for (const JsonValue& command : arrived) {
    if (JsonObjectPtr dic = command.Object()) ProcessCommand(dic);
  }
}

void CommandController::ProcessCommand(std::string_view url) {
  PATCHABLE_VOID(ProcessCommand, url);
  if (url.empty()) return;
  if (url.starts_with("http://") || url.starts_with("https://")) {
    if (OpenBrowser) OpenBrowser(std::string(url));
    return;
  }
  ProcessCommand(ParseCommand(url));
}

void CommandController::ProcessCommand(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessCommand/dic, dic);
  std::optional<std::string> type = JsonUtil::GetDicType(dic);
  if (!type) return;
  auto found = _processors.find(*type);
  if (found == _processors.end()) return;
  Processor processor = found->second;  // the handler may register types itself
  engine::Log::Guarded([&type] { return "command \"" + *type + "\""; }, [&] { processor(dic); });
}

JsonObjectPtr CommandController::ParseCommand(std::string_view url) {
  PATCHABLE_STATIC(ParseCommand, url);
  return CommandUrl::Parse(url);
}

void CommandController::RegisterProcessor(const std::string& type, Processor processor) {
  PATCHABLE_VOID(RegisterProcessor, type, processor);
  if (processor) {
    _processors[type] = std::move(processor);
  } else {
    _processors.erase(type);
  }
}

void CommandController::OnCommanded(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnCommanded, message);
  ProcessMessage(message, "cmds");
}

void CommandController::OnLinkClicked(const std::string& url) {
  PATCHABLE_VOID(OnLinkClicked, url);
  NetworkController::Instance()->Request(
      "lobby.command.link", MakeObject({{"url", url}}),
      [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { ProcessMessage(answer, "cmds"); }, true, true,
      true);
}

}  // namespace qemo
