/*
 * Registers the debug console's commands and carries them out, mostly by passing them on to the
 * network, asset bundle, cache and store code. Init also observes two store paths, through which
 * the console gets its version text and its visibility. The handlers are static, and the state
 * they share here is the inited flag and the count of egg smashes left. Results meant for the
 * reader go to the log.
 */
#include "launch/console_controller.h"

#include "content/asset_bundle_manager.h"
#include "content/resource_keys.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "launch/debug_console.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/services/records_controller.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/cache.h"
#include "store/store.h"

#define PATCH_CLASS ConsoleController

namespace qemo {

namespace {

using Param = DebugConsole::Param;
using Args = std::vector<DebugConsole::Argument>;

// Registers a command without completions. The parameter kinds are listed in order, and the
// handlers index their arguments by that order, reading number for Int and text for Text; a
// changed list needs its handler changed too.
void Add(const std::string& name, std::vector<Param> params, std::function<void(const Args&)> run) {
  DebugConsole::RegisterCommand(name, DebugConsole::Command{std::move(params), std::move(run), {}});
}

}  // namespace

void ConsoleController::Init() {
  PATCHABLE_STATIC_VOID(Init);
  // A second call would register the commands and both observers again.
  if (inited) return;
  inited = true;
  // Built by hand because Add leaves the completions empty; key 0 below is the position of the
  // argument they belong to.
  DebugConsole::Command gateSwitch{{Param::Int}, [](const Args& a) { GateSwitch(a[0].number); }, {}};
  gateSwitch.completions[0] = &ConsoleController::GateServerIndexAutocomplete;
  DebugConsole::RegisterCommand("GateSwitch", std::move(gateSwitch));
  Add("GateSwitchWithUrl", {Param::Text}, [](const Args& a) { GateSwitchWithUrl(a[0].text); });
  Add("GateUrl", {}, [](const Args&) { GateUrl(); });
  Add("AssetBundleHost", {}, [](const Args&) { AssetBundleHost(); });
  Add("AssetBundleCacheInfos", {}, [](const Args&) { AssetBundleCacheInfos(); });
  Add("CacheClear", {}, [](const Args&) { CacheClear(); });
  Add("StatsOverlayOnOff", {}, [](const Args&) { StatsOverlayOnOff(); });
  Add("StatsOverlayTransform", {}, [](const Args&) { StatsOverlayTransform(); });
  Add("Replay", {Param::Text, Param::Int}, [](const Args& a) { Replay(a[0].text, a[1].number); });
  Add("ShowRecords", {Param::Text}, [](const Args& a) { ShowRecords(a[0].text); });
  Add("AutoSmashEgg", {Param::Int, Param::Int, Param::Int},
      [](const Args& a) { AutoSmashEgg(a[0].number, a[1].number, a[2].number); });

  // Only its address is used, to identify the registrant of both observers. Being static, it keeps
  // that address after Init returns.
  static int registrant = 0;
  Store* root = Store::Root();
  root->Updated(&registrant, ResourceKeys::VERSION_PATH,
                [](Store*, ObserverCallbackEventArgs& e) { OnVersionUpdated(e.Context.Json()); }, 0);
  root->Updated(&registrant, DEBUGGER_PATH,
                [](Store*, ObserverCallbackEventArgs& e) { OnResourceDebuggerUpdated(e.Context.Json()); }, 0);
}

void ConsoleController::OnVersionUpdated(const JsonValue& value) {
  PATCHABLE_STATIC_VOID(OnVersionUpdated, value);
  DebugConsole* console = DebugConsole::Current();
  // Without a console the update is dropped; nothing is kept for a console made later.
  if (!console) return;
  const std::string* text = value.String();
  // A value that is not a string clears the version.
  console->SetVersion(text ? std::optional<std::string>(*text) : std::nullopt);
}

void ConsoleController::OnResourceDebuggerUpdated(const JsonValue& value) {
  PATCHABLE_STATIC_VOID(OnResourceDebuggerUpdated, value);
  DebugConsole* console = DebugConsole::Current();
  if (!console) return;
  // Only a configuration that says false hides it; another kind of value is logged.
  if (!value.IsNull() && !value.IsBool()) {
    engine::Log::Warning(std::string("ConsoleController: \"") + DEBUGGER_PATH + "\" is not a bool: " + WriteJson(value));
  }
  // Null for anything but a bool, so null, true and a wrongly typed value all show the console,
  // and false alone hides it.
  const bool* shown = value.If<bool>();
  console->SetVisible(!shown || *shown);
}

std::vector<std::string> ConsoleController::GateServerIndexAutocomplete() {
  PATCHABLE_STATIC(GateServerIndexAutocomplete);
  std::vector<std::string> indexes;
  // Offers "0" up to GATE_INDEX_COUNT - 1, the same range that GateSwitch accepts.
  for (int32_t i = 0; i < GATE_INDEX_COUNT; ++i) indexes.push_back(std::to_string(i));
  return indexes;
}

void ConsoleController::GateSwitch(int32_t index) {
  PATCHABLE_STATIC_VOID(GateSwitch, index);
  // Checked before anything is stored, so a refused index leaves both the setting and the
  // connection alone.
  if (index < 0 || index >= GATE_INDEX_COUNT) {
    engine::Log::Warning("GateSwitch: the index " + std::to_string(index) + " is not 0 to 7; nothing changed");
    return;
  }
  // The index has to be set before connecting, since the connect call below is given no url of its
  // own.
  NetworkController::SetGateServerIndex(index);
  NetworkController::Instance()->ConnectWithGate(std::nullopt);
  GateUrl();
}

void ConsoleController::GateSwitchWithUrl(const std::string& url) {
  PATCHABLE_STATIC_VOID(GateSwitchWithUrl, url);
  // The url goes straight to the connection; the gate index set by GateSwitch is not changed.
  NetworkController::Instance()->ConnectWithGate(url);
  GateUrl();
}

void ConsoleController::GateUrl() {
  PATCHABLE_STATIC_VOID(GateUrl);
  engine::Log::Info("Gate url: " + NetworkController::Instance()->GateUrl());
}

void ConsoleController::AssetBundleHost() {
  PATCHABLE_STATIC_VOID(AssetBundleHost);
  // Without a host the line ends after the colon.
  engine::Log::Info("Asset bundle host: " + AssetBundleManager::Host().value_or(""));
}

void ConsoleController::AssetBundleCacheInfos() {
  PATCHABLE_STATIC_VOID(AssetBundleCacheInfos);
  JsonObjectPtr infos = AssetBundleManager::CacheInfos();
  // Missing infos are logged as an empty object.
  engine::Log::Info("Asset bundle cache infos:\r\n" + WriteJson(JsonValue(infos ? infos : MakeObject())));
}

void ConsoleController::CacheClear() {
  PATCHABLE_STATIC_VOID(CacheClear);
  Cache::ClearCache();
}

void ConsoleController::StatsOverlayOnOff() {
  PATCHABLE_STATIC_VOID(StatsOverlayOnOff);
  if (DebugConsole* console = DebugConsole::Current()) console->ToggleOverlay();
}

void ConsoleController::StatsOverlayTransform() {
  PATCHABLE_STATIC_VOID(StatsOverlayTransform);
  if (DebugConsole* console = DebugConsole::Current()) console->NextOverlayStyle();
}

void ConsoleController::Replay(const std::string& id, int32_t targetUid) {
  PATCHABLE_STATIC_VOID(Replay, id, targetUid);
  // Handed to the store as an action, so the records service is not called directly.
  Store::Root()->Do(RecordsController::REPLAY, MakeObject({{"id", id}, {"targetUid", targetUid}}));
}

void ConsoleController::ShowRecords(const std::string& id) {
  PATCHABLE_STATIC_VOID(ShowRecords, id);
  // The type is fixed to "room"; only the id comes from the command.
  Store::Root()->Do(UIRoomCardLobby::SHOW_RECORDS, MakeObject({{"type", "room"}, {"id", id}}));
}

void ConsoleController::AutoSmashEgg(int32_t id, int32_t times, int32_t count) {
  PATCHABLE_STATIC_VOID(AutoSmashEgg, id, times, count);
  // Replaces whatever an earlier run had left, so a count of 0 sends nothing and ends a running
  // chain at its next answer.
  autoSmashEggRemain = count;
  SmashEgg(id, times);
}

// Sends one request and repeats itself from the answer, so each further smash of a run waits for
// the one before. With a count of 3 the remainder goes 2, 1, 0 over three requests, and the third
// answer's call returns at the check.
void ConsoleController::SmashEgg(int32_t id, int32_t times) {
  PATCHABLE_STATIC_VOID(SmashEgg, id, times);
  if (autoSmashEggRemain <= 0) return;
  // Counted when sent, not when answered, so a failed smash uses up one too.
  --autoSmashEggRemain;
  Store::Root()->Request(GizmoController::SMASH_EGG, MakeObject({{"id", id}, {"times", times}}),
                         GizmoController::SMASHED_EGG,
                         [id, times](Store*, ObserverCallbackEventArgs& e) {
                           // The answer comes after this call has returned, which is why id and
                           // times are captured by value.
                           const JsonObjectPtr answer = e.Context.Object();
                           const JsonValue* gains = answer ? answer->Find("gains") : nullptr;
                           // An answer without a gains array ends the run, whatever count is left.
                           if (!gains || !gains->IsArray()) return;
                           // The answer's commands are processed before the next request goes out.
                           CommandController::Instance()->ProcessMessage(answer, "syncCmds");
                           SmashEgg(id, times);
                         });
}

}  // namespace qemo
