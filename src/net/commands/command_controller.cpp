/*
 * Turns server commands into client actions. Pushes, gate and connector answers, link answers and
 * button clicks all end in ProcessCommand, which parses a URL into a dic, looks its type up in
 * _processors and runs the handler inside a logging guard. The constructor fills that table before
 * it registers for messages, so the first command already finds its handler. Handlers read
 * arguments through the small file-local helpers and act through Root() actions, the Bridge,
 * Navigation or function members that other services set. ProcessMulti, ProcessGoto and the
 * answers to requests feed new commands back into the same path.
 */
#include "net/commands/command_controller.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/decimal.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "net/session/command_url.h"
#include "net/session/network_controller.h"
#include "net/wire/utf8.h"
#include "services/bridge.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store_path.h"

#define PATCH_CLASS CommandController

namespace qemo {

CommandController::CommandController(bool connect)
    : OpenBrowser([](const std::string& url) { engine::Log::Info("open in browser: " + url); }),
      OpenInAppBrowser([](const std::string& url) { engine::Log::Info("open in app: " + url); }),
      PlaySound([](const std::string& name) { engine::Log::Info("play sound: " + name); }) {
  PATCHABLE_VOID(CommandController, connect);
  RegisterCommandTable();
  // Without a connection the built-in types still work for commands passed in by hand. _connected
  // stays false, so the destructor does not reach for a NetworkController that this object never
  // used.
  if (!connect) return;
  NetworkController::Instance()->RegisterNetworkEvent(
      this, COMMANDED_NETWORK_EVENT_NAME, [this](const JsonObjectPtr& message) { OnCommanded(message); });
  // The gate answer holds "cmds" as one command text, not as an array, so it goes to the URL
  // overload instead of ProcessMessage.
  Root()->Register(
      this, NetworkController::GATE_RESPONDED,
      [this](Store*, ObserverCallbackEventArgs& e) { ProcessCommand(JsonUtil::Get<std::string>(e.Context.Object(), "cmds")); });
  Root()->Register(this, NetworkController::COMMANDS_RECEIVED,
                   [this](Store*, ObserverCallbackEventArgs& e) { 
                     // Here the whole payload is the command text; a payload of another kind is
                     // ignored.
                     if (const std::string* commands = e.Context.Json().String()) ProcessCommand(*commands);
                   });
  // The connector's answer has the same form as a push: an array of command dics under "cmds".
  Root()->Register(this, NetworkController::CONNECTOR_ENTERED,
                   [this](Store*, ObserverCallbackEventArgs& e) { ProcessMessage(e.Context.Object(), "cmds"); });
  Bridge::Instance()->OnLinkClickedEvent = [this](const std::string& url) { OnLinkClicked(url); };
  _connected = true;
}

CommandController::~CommandController() {
  // The connection controller was made first, so it is still there when this one goes.
  if (_connected) {
    // Both registries were given this object as the registrant, so one call to each removes its
    // callbacks, whose lambdas hold a raw this.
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
    // Only ready dics run here. A command URL given as plain text inside the array is skipped, not
    // parsed.
    if (JsonObjectPtr dic = command.Object()) ProcessCommand(dic);
  }
}

// Sorts the text into three cases: empty does nothing, a web address goes to the browser, the rest
// is parsed and passed to the dic overload. Callers rely on the first case, since a button without
// a click or a goto without a "cmd" passes empty text.
void CommandController::ProcessCommand(std::string_view url) {
  PATCHABLE_VOID(ProcessCommand, url);
  if (url.empty()) return;
  if (url.starts_with("http://") || url.starts_with("https://")) {
    // OpenBrowser is a public member that its owner may empty, and calling an empty std::function
    // throws.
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
  // A type that nobody registered is dropped without a log entry.
  if (found == _processors.end()) return;
  Processor processor = found->second;  // the handler may register types itself
  // The guard is around each single command. Commands started by another command pass through here
  // again, so a failure inside a "multi" list is logged under its own type and the outer loop goes
  // on.
  engine::Log::Guarded([&type] { return "command \"" + *type + "\""; }, [&] { processor(dic); });
}

JsonObjectPtr CommandController::ParseCommand(std::string_view url) {
  PATCHABLE_STATIC(ParseCommand, url);
  return CommandUrl::Parse(url);
}

void CommandController::RegisterProcessor(const std::string& type, Processor processor) {
  PATCHABLE_VOID(RegisterProcessor, type, processor);
  if (processor) {
    // Assignment replaces an earlier handler, so a service can take over a built-in type by
    // registering it again after construction.
    _processors[type] = std::move(processor);
  } else {
    _processors.erase(type);
  }
}

void CommandController::OnCommanded(const JsonObjectPtr& message) {
  PATCHABLE_VOID(OnCommanded, message);
  ProcessMessage(message, "cmds");
}

// The tapped address is not interpreted on the client. It is sent to the server, and the commands
// in the answer decide what happens.
void CommandController::OnLinkClicked(const std::string& url) {
  PATCHABLE_VOID(OnLinkClicked, url);
  NetworkController::Instance()->Request(
      "lobby.command.link", MakeObject({{"url", url}}),
      [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { ProcessMessage(answer, "cmds"); }, true, true,
      true);
}

// The server's command types. Each handler reads its typed arguments from the command dic
// and hands them to the part of the client that acts on them. A handler that raises (a
// malformed argument) ends its own command only: the interpreter logs the failure.
namespace {

constexpr const char* GET_ITEMS_WINDOW = "GetItemsWindow";
constexpr const char* CALLBACK_ROUTE = "lobby.command.callback";

// The handlers take an empty text to mean that the argument was not given.
std::string Text(const JsonObjectPtr& dic, std::string_view key) { return JsonUtil::GetDicValue<std::string>(dic, key); }
int32_t Int(const JsonObjectPtr& dic, std::string_view key) { return JsonUtil::GetDicValue<int32_t>(dic, key); }

template <class T>
std::vector<T> List(const JsonObjectPtr& dic, std::string_view key) {
  // An absent list becomes an empty one, so a loop over it simply does not run.
  return JsonUtil::GetDicValues<T>(dic, key).value_or(std::vector<T>{});
}

// A list shorter than the one driving a loop gives none (text) or 0 (integers).
JsonValue TextAt(const std::vector<std::string>& list, size_t i) {
  return i < list.size() ? JsonValue(list[i]) : JsonValue();
}
int32_t IntAt(const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// A text argument holding a JSON object; null when it is absent or empty. Text that is
// not a JSON object fails the command, naming the argument.
JsonObjectPtr JsonArgument(const JsonObjectPtr& dic, std::string_view key) {
  const std::string text = Text(dic, key);
  if (text.empty()) return nullptr;
  try {
    return ParseJsonObject(text);
  } catch (const JsonParseError& e) {
    throw std::invalid_argument("argument \"" + std::string(key) + "\" is not a JSON object: " + e.what());
  }
}

// Gives the runtime's current time moved by the given seconds. ProcessMsgbox calls it only for a
// button with a non-zero "btn.auto", so a box without automatic clicks needs no runtime.
DateTime SecondsFromNow(int32_t seconds) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) throw std::logic_error("automatic clicks need an engine runtime");
  DateTime date = runtime->Now();
  // The seconds are widened to 64 bits before the multiplication, so that the tick count does not
  // overflow a 32-bit product.
  date.ticks += static_cast<int64_t>(seconds) * DateTime::kTicksPerSecond;
  return date;
}

}  // namespace

// Fills _processors with one entry per built-in type through the public RegisterProcessor. A new
// command needs a handler with the same signature and a row in the table.
void CommandController::RegisterCommandTable() {
  PATCHABLE_VOID(RegisterCommandTable);
  using Handler = void (CommandController::*)(const JsonObjectPtr&);
  static constexpr std::pair<const char*, Handler> kTable[] = {
      {"gate", &CommandController::ProcessGate},
      {"goto", &CommandController::ProcessGoto},
      {"url", &CommandController::ProcessUrl},
      {"play", &CommandController::ProcessPlay},
      {"msgbox", &CommandController::ProcessMsgbox},
      {"window", &CommandController::ProcessWindow},
      {"toast", &CommandController::ProcessToast},
      {"broadcast", &CommandController::ProcessBroadcast},
      {"badge", &CommandController::ProcessBadgeCommand},
      {"env", &CommandController::ProcessEnv},
      {"call", &CommandController::ProcessCall},
      {"callback", &CommandController::ProcessCallback},
      {"roomAction", &CommandController::ProcessRoomAction},
      {"pay", &CommandController::ProcessPay},
      {"rewards", &CommandController::ProcessRewards},
      {"currency", &CommandController::ProcessCurrencyCommand},
      {"ads", &CommandController::ProcessAds},
      {"quit", &CommandController::ProcessQuit},
      {"exec", &CommandController::ProcessExec},
      {"multi", &CommandController::ProcessMulti},
      {"entry", &CommandController::ProcessEntry},
  };
  for (const auto& entry : kTable) {
    const Handler handler = entry.second;
    // The member pointer is copied into the lambda together with this, so the stored processor
    // does not depend on the loop variable.
    RegisterProcessor(entry.first, [this, handler](const JsonObjectPtr& dic) { (this->*handler)(dic); });
  }
}

void CommandController::RegisterCallProcessor(const std::string& key, CallProcessor processor) {
  PATCHABLE_VOID(RegisterCallProcessor, key, processor);
  if (processor) {
    _callProcessors[key] = std::move(processor);
  } else {
    _callProcessors.erase(key);
  }
}

void CommandController::ProcessGate(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessGate, dic);
  const std::string url = Text(dic, "url");
  if (url.empty()) return;
  NetworkController::Instance()->ConnectWithGate(url);
}

// Opens a scene and, through the callback given to Navigate, runs a follow-up command. The context
// is parsed before the scene name is checked, so a malformed "context" fails the command even when
// the scene would be refused.
void CommandController::ProcessGoto(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessGoto, dic);
  const std::string scene = Text(dic, "scene");
  if (scene.empty()) return;
  JsonObjectPtr sceneContext = MakeObject({{"sceneId", Text(dic, "sceneId")}});
  // The argument is named "context" but the scene finds it as "content", next to "sceneId".
  // Without the argument the key is left out altogether.
  if (JsonObjectPtr content = JsonArgument(dic, "context")) sceneContext->Set("content", content);
  // "Main" and "Init" run once, from the program's start, and "Loading" only stands between
  // two scenes: opened as a target, each leaves the player on a screen that leads nowhere.
  for (const char* launchScene :
       {Navigation::MAIN_SCENE_NAME, Navigation::INIT_SCENE_NAME, Navigation::LOADING_SCENE_NAME}) {
    if (scene != launchScene) continue;
    engine::Log::Warning("goto command: refused the launch scene \"" + scene + "\"; the player stays in \"" +
                         Navigation::Instance()->CurrentSceneName() + "\"");
    return;
  }
  const std::string cmd = Text(dic, "cmd");
  // cmd is captured by value because the callback may outlive this handler and its dic. An empty
  // cmd ends at the first check of ProcessCommand.
  Navigation::Instance()->Navigate(scene, true, sceneContext, [this, cmd] { ProcessCommand(std::string_view(cmd)); });
}

void CommandController::ProcessUrl(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessUrl, dic);
  const std::string path = Text(dic, "path");
  if (path.empty()) return;
  auto& open = Int(dic, "inApp") != 0 ? OpenBrowser : OpenInAppBrowser;
  // An emptied function member makes the command do nothing instead of throwing.
  if (open) open(path);
}

void CommandController::ProcessPlay(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessPlay, dic);
  const std::string sfx = Text(dic, "SFX");
  if (!sfx.empty() && PlaySound) PlaySound(sfx);
}

// Builds a message box whose buttons come from parallel lists, with "btn.text" setting their
// number. For btn.text=A&B with btn.auto=0&5, A waits for a click and B gets an automatic click
// date 5 seconds from now. Surplus entries in the other lists are ignored.
void CommandController::ProcessMsgbox(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessMsgbox, dic);
  const std::vector<std::string> texts = List<std::string>(dic, "btn.text");
  const std::vector<std::string> clicks = List<std::string>(dic, "btn.click");
  const std::vector<int32_t> autos = List<int32_t>(dic, "btn.auto");
  const std::vector<int32_t> levels = List<int32_t>(dic, "btn.level");
  std::vector<std::shared_ptr<ButtonData>> buttons;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string click = i < clicks.size() ? clicks[i] : std::string();
    // The click URL is captured by value, since the button lives on after this handler returns.
    // Pressing the button runs it as a new command.
    auto button = ButtonData::Create(texts[i], [this, click] { ProcessCommand(std::string_view(click)); });
    button->Level = IntAt(levels, i);
    if (const int32_t seconds = IntAt(autos, i); seconds != 0) button->SetAutoClickDate(SecondsFromNow(seconds));
    buttons.push_back(std::move(button));
  }
  // Without buttons: one "确定" without action.
  std::shared_ptr<MessageBox> box = MessageBox::Create(Text(dic, "content"), Int(dic, "cancelable") != 0, buttons);
  box->Type = Text(dic, "type");
  box->Title = Text(dic, "title");
  box->Signature = Text(dic, "signature");
  box->ContentSize = Int(dic, "contentSize");
  box->Width = Int(dic, "width");
  MessageBoxController::Instance()->Show(box);
}

void CommandController::ProcessWindow(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessWindow, dic);
  // "context" is put in the message even when it was not given; it is then a JSON null.
  JsonObjectPtr context = MakeObject({{"name", Text(dic, "name")}, {"context", JsonValue(JsonArgument(dic, "context"))}});
  // Showing and hiding take the same message; any non-zero "hide" picks the hide action.
  Root()->Do(Int(dic, "hide") != 0 ? StorePath::WINDOW_HIDE : StorePath::WINDOW_SHOW, context);
}

void CommandController::ProcessToast(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessToast, dic);
  // Milliseconds; 0 leaves the lifetime to the toast area.
  const float duration = static_cast<float>(Int(dic, "duration")) / 1000.0f;
  Root()->Do(TOASTED, MakeObject({{"type", Text(dic, "type")}, {"duration", duration}, {"content", Text(dic, "content")}}));
}

void CommandController::ProcessBroadcast(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessBroadcast, dic);
  Root()->Do(BROADCASTED, MakeObject({{"text", Text(dic, "text")},
                                      {"type", Text(dic, "type")},
                                      {"times", Int(dic, "times")},
                                      {"speed", Int(dic, "speed")}}));
}

void CommandController::ProcessBadgeCommand(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessBadgeCommand, dic);
  // The member is empty until its service sets it, so a badge command that arrives earlier is lost
  // with a warning, not queued.
  if (!ProcessBadge) {
    engine::Log::Warning("badge command: there is no badge service");
    return;
  }
  ProcessBadge(dic);
}

void CommandController::ProcessEnv(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessEnv, dic);
  JsonObjectPtr data = JsonArgument(dic, "data");
  if (!data) return;
  // The object was parsed from the argument's text just above, so removing a key changes nobody
  // else's data. The key is taken out so that it does not reach "resource" with the rest.
  data->Remove("updateType");
  Root()->Update("resource", data);
}

// Routes by the "key" argument in a second table, apart from the command types. An unknown key
// returns before "args" is parsed, so malformed arguments then raise nothing.
void CommandController::ProcessCall(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessCall, dic);
  auto found = _callProcessors.find(Text(dic, "key"));
  if (found == _callProcessors.end()) return;
  CallProcessor processor = found->second;  // it may change the table
  processor(JsonArgument(dic, "args"));
}

// Sends the server's own identifiers back to it and runs whatever commands the answer carries, so
// one callback can lead to another.
void CommandController::ProcessCallback(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessCallback, dic);
  NetworkController::Instance()->Request(
      CALLBACK_ROUTE,
      MakeObject({{"session", Text(dic, "session")},
                  {"serverId", Text(dic, "serverId")},
                  {"serverType", Text(dic, "serverType")}}),
      [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { ProcessMessage(answer, "cmds"); }, true, true,
      true);
}

void CommandController::ProcessRoomAction(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessRoomAction, dic);
  // Only an envelope is built here: "action" is passed on as parsed JSON, or null, for the board
  // to interpret.
  Root()->Do(StorePath::BOARD_DO, MakeObject({{"type", Text(dic, "type")}, {"action", JsonValue(JsonArgument(dic, "action"))}}));
}

void CommandController::ProcessPay(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessPay, dic);
  Bridge::Instance()->Pay(Text(dic, "type"), Text(dic, "data"), [](const OperationPtr& operation) {
    // A missing operation counts as a failed payment. Every state other than Successful and
    // Canceled is also shown as "失败"; a cancelled one reads "支付取消。".
    const OperationState state = operation ? operation->State() : OperationState::Errored;
    const char* outcome = state == OperationState::Successful ? "成功"
                          : state == OperationState::Canceled ? "取消"
                                                              : "失败";
    MessageBoxController::Instance()->Show(MessageBox::Create(std::string("支付") + outcome + "。", nullptr));
  });
}

// Translates the parallel lists of the URL into the nested objects for the items window and shows
// it through WINDOW_SHOW. "reward.name" sets the number of rewards and "btn.text" the number of
// buttons.
void CommandController::ProcessRewards(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessRewards, dic);
  const std::vector<std::string> styles = List<std::string>(dic, "reward.style");
  const std::vector<std::string> names = List<std::string>(dic, "reward.name");
  const std::vector<std::string> icons = List<std::string>(dic, "reward.icon");
  const std::vector<int32_t> amounts = List<int32_t>(dic, "reward.amount");
  JsonArrayPtr rewards = MakeArray();
  for (size_t i = 0; i < names.size(); ++i) {
    // With reward.name=a&b and reward.amount=5, the first item gets amount 5 and the second 0. A
    // missing style or icon becomes a JSON value without text.
    JsonObjectPtr item = MakeObject({{"name", names[i]},
                                     {"style", TextAt(styles, i)},
                                     {"icon", TextAt(icons, i)},
                                     {"amount", IntAt(amounts, i)}});
    // Each item is wrapped as {"gain": {"item": ...}}, so code that reads the rewards must go
    // through both levels.
    rewards->push_back(JsonValue(MakeObject({{"gain", JsonValue(MakeObject({{"item", JsonValue(item)}}))}})));
  }

  const std::vector<std::string> texts = List<std::string>(dic, "btn.text");
  const std::vector<std::string> clicks = List<std::string>(dic, "btn.click");
  const std::vector<int32_t> autos = List<int32_t>(dic, "btn.auto");
  const std::vector<int32_t> levels = List<int32_t>(dic, "btn.level");
  JsonArrayPtr buttons = MakeArray();
  for (size_t i = 0; i < texts.size(); ++i) {
    // Unlike in ProcessMsgbox, the buttons are passed as plain data: click URLs stay text and
    // automatic clicks stay numbers, with no callback or date made here.
    buttons->push_back(JsonValue(MakeObject({{"buttonTexts", texts[i]},
                                             {"buttonClicks", TextAt(clicks, i)},
                                             {"buttonAutos", IntAt(autos, i)},
                                             {"buttonLevels", IntAt(levels, i)}})));
  }

  JsonObjectPtr context =
      MakeObject({{"rewards", JsonValue(rewards)}, {"buttons", JsonValue(buttons)}, {"content", Text(dic, "content")}});
  Root()->Do(StorePath::WINDOW_SHOW, MakeObject({{"name", GET_ITEMS_WINDOW}, {"context", JsonValue(context)}}));
}

// "keys" names the currencies, and each amount is an argument under its own name. For
// keys=gold&gem/gold=12.5/gem=300, gold is taken as a double and gem as an integer turned into
// 300.0. A named key without a number is left out with a warning.
void CommandController::ProcessCurrencyCommand(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessCurrencyCommand, dic);
  JsonObjectPtr currency = MakeObject();
  for (const std::string& key : List<std::string>(dic, "keys")) {
    // A whole number in a command URL parses as an integer: it counts as well.
    if (JsonUtil::DicContainKey<double>(dic, key)) {
      currency->Set(key, JsonValue(JsonUtil::GetDicValue<double>(dic, key)));
    } else if (JsonUtil::DicContainKey<int32_t>(dic, key)) {
      currency->Set(key, JsonValue(static_cast<double>(JsonUtil::GetDicValue<int32_t>(dic, key))));
    } else {
      // Read as 0 it would zero the player's amount; leave it out.
      engine::Log::Warning("currency command: no amount for \"" + key + "\"");
    }
  }
  // Checked after the amounts are read, so warnings about missing amounts are logged even when
  // there is no service to take the rest.
  if (!ProcessCurrency) {
    engine::Log::Warning("currency command: there is no account service");
    return;
  }
  // A non-zero "delta" is passed as isDelta. The call is made even if no key had an amount, with
  // an empty "currency" object.
  ProcessCurrency(MakeObject({{"currency", JsonValue(currency)}}), Int(dic, "delta") != 0);
}

void CommandController::ProcessAds(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessAds, dic);
  // The command's own arguments are not read; the action alone asks for the advert.
  Root()->Do(ADS_SHOW, JsonUtil::CreateIdentity());
}

void CommandController::ProcessQuit(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessQuit, dic);
  Bridge::Instance()->ForceQuit();
}

void CommandController::ProcessExec(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessExec, dic);
  // Known, so that a server may send it, and without effect.
}

void CommandController::ProcessMulti(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessMulti, dic);
  // The texts run in list order through the URL overload, so web addresses may stand among the
  // commands.
  for (const std::string& url : List<std::string>(dic, "cmds")) ProcessCommand(std::string_view(url));
}

void CommandController::ProcessEntry(const JsonObjectPtr& dic) {
  PATCHABLE_VOID(ProcessEntry, dic);
  JsonObjectPtr context = MakeObject({{"sceneId", Text(dic, "sceneId")}, {"scene", Text(dic, "scene")}});
  // "context" stays raw text here, while ProcessWindow and ProcessGoto parse theirs. The key is
  // set only when it was given, so a receiver can tell absent from empty.
  if (JsonUtil::DicContainKey<std::string>(dic, "context")) context->Set("context", Text(dic, "context"));
  Root()->Do(StorePath::USER_ENTER_LOBBY, context);
}

}  // namespace qemo
