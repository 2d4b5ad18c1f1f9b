// The board's API keys: the table screens never talk to the game server themselves, they
// invoke these keys on the root store, and each becomes one table action sent through
// "board.do" on the game server's action route. Also the chat relay: the server's action
// pushes turned into the plain events "board.emoted", "board.spoken" and "Send.Emoji".
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "board/board_controller.h"
#include "board/board_read.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS BoardController

namespace qemo {

namespace {

// The caller's context as an object; any other context reads as one without members.
JsonObjectPtr ObjectOf(const ObserverCallbackEventArgs& args) {
  JsonObjectPtr object = args.Context.Object();
  return object ? object : MakeObject();
}

// The fixed members with the caller's members copied over them (a caller's member wins).
JsonObjectPtr Merged(JsonObjectPtr fixed, const JsonObjectPtr& context) {
  if (context) {
    for (const auto& [name, value] : *context) fixed->Set(name, value);
  }
  return fixed;
}

// The first text value under the dic key, or null.
JsonValue DicTextValue(const JsonObjectPtr& dic, const char* key) {
  std::optional<std::string> value = BoardRead::DicText(dic, key);
  return value ? JsonValue(std::move(*value)) : JsonValue();
}

}  // namespace

void BoardController::InitApi() {
  PATCHABLE_VOID(InitApi);
  using Handler = void (BoardController::*)(Store*, ObserverCallbackEventArgs&);
  const std::pair<const char*, Handler> api[] = {
      {CREATE_ROOM, &BoardController::OnCreateRoom},
      {JOIN_ROOM, &BoardController::OnJoinRoom},
      {SYNC, &BoardController::OnSync},
      {READY, &BoardController::OnReady},
      {START, &BoardController::OnStart},
      {SCRAMBLE_BANKER, &BoardController::OnScrambleBanker},
      {BET, &BoardController::OnBet},
      {DISCARD, &BoardController::OnDiscard},
      {DECLARE, &BoardController::OnDeclare},
      {LEAVE, &BoardController::OnLeave},
      {KICK, &BoardController::OnKick},
      {VOTE, &BoardController::OnVote},
      {TAKE_OVER, &BoardController::OnTakeOver},
      {ADD_ROBOT, &BoardController::OnAddRobot},
      {UPDATE_ROBOT, &BoardController::OnUpdateRobot},
      {EMOTE, &BoardController::OnEmote},
      {SPEAK, &BoardController::OnSpeak},
      {CHAT, &BoardController::OnChat},
      {FOCUS, &BoardController::OnFocus},
      {CALL, &BoardController::OnCall},
      {REMATCH, &BoardController::OnRematch},
      {DO, &BoardController::OnDo},
      {GET_ROUNDS, &BoardController::OnGetRounds},
      {REPLAY_SKIP, &BoardController::OnReplaySkip},
  };
  for (const auto& [key, handler] : api) {
    Root()->Register(
        this, key,
        [this, handler = handler](Store* sender, ObserverCallbackEventArgs& args) { (this->*handler)(sender, args); },
        0);
  }
}

void BoardController::DoAction(const std::string& type, const JsonValue& action) {
  PATCHABLE_VOID(DoAction, type, action);
  JsonObjectPtr context = MakeObject({{"type", type}});
  if (!action.IsNull()) context->Set("action", action);
  Root()->Do(DO, context);
}

void BoardController::OnSync(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSync, sender, args.Context);
  JsonObjectPtr context = ObjectOf(args);
  const bool inited = !BoardRead::Bool(context, "forced") && !_steps.empty();
  DoAction("sync", MakeObject({{"inited", inited}, {"pushCount", BoardRead::Int(context, "pushCount")}}));
}

void BoardController::OnReady(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnReady, sender, args.Context);
  DoAction("ready");
}

void BoardController::OnStart(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnStart, sender, args.Context);
  DoAction("start");
}

void BoardController::OnScrambleBanker(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnScrambleBanker, sender, args.Context);
  DoAction("scrambleForDealer", args.Context.Json());
}

void BoardController::OnBet(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnBet, sender, args.Context);
  DoAction("bet", args.Context.Json());
}

void BoardController::OnDiscard(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDiscard, sender, args.Context);
  Prediscard(BoardRead::Array(args.Context.Object(), "cards"));
  DoAction("play", args.Context.Json());
}

void BoardController::OnDeclare(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDeclare, sender, args.Context);
  const int32_t turn = BoardRead::Int(args.Context.Object(), "turn");
  JsonObjectPtr request = MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"type", "make"}});
  if (!args.Context.Json().IsNull()) request->Set("action", args.Context.Json());
  Request(DO, request, DONE,
          [this, turn](Store*, ObserverCallbackEventArgs&) { Do(DECLARE_SUCCESSFULLY, JsonValue(turn)); });
}

void BoardController::OnLeave(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLeave, sender, args.Context);
  if (IsReplay()) {
    Navigation::Instance()->GoBack(true);
    return;
  }
  DoAction("leave");
}

void BoardController::OnKick(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnKick, sender, args.Context);
  const int32_t index = BoardRead::Int(args.Context.Object(), "index");
  const int32_t uid = BoardRead::IntOf(Root()->GetObj("board.players[" + std::to_string(index) + "].uid"));
  DoAction("kick", MakeObject({{"uid", uid}}));
}

void BoardController::OnVote(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnVote, sender, args.Context);
  const std::string id = BoardRead::Text(args.Context.Object(), "id").value_or("");
  JsonObjectPtr request = MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"type", "vote"}});
  if (!args.Context.Json().IsNull()) request->Set("action", args.Context.Json());
  Request(DO, request, DONE, [this, id](Store*, ObserverCallbackEventArgs&) { Do(VOTE_SUCCESSFULLY, JsonValue(id)); });
}

void BoardController::OnTakeOver(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnTakeOver, sender, args.Context);
  DoAction(BoardRead::Bool(args.Context.Object(), "enable") ? "takeOver" : "cancelTakenOver");
}

void BoardController::OnAddRobot(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnAddRobot, sender, args.Context);
  DoAction("addRobot");
}

void BoardController::OnUpdateRobot(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnUpdateRobot, sender, args.Context);
  DoAction("updateRobot");
}

void BoardController::OnEmote(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnEmote, sender, args.Context);
  Root()->Do(CHAT, Merged(MakeObject({{"type", "emote"}}), args.Context.Object()));
}

void BoardController::OnSpeak(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSpeak, sender, args.Context);
  Root()->Do(CHAT, Merged(MakeObject({{"type", "speak"}}), args.Context.Object()));
}

void BoardController::OnChat(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnChat, sender, args.Context);
  DoAction("chat", args.Context.Json());
}

void BoardController::OnFocus(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnFocus, sender, args.Context);
  DoAction("focus", args.Context.Json());
}

void BoardController::OnCall(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnCall, sender, args.Context);
  DoAction("call", args.Context.Json());
}

void BoardController::OnRematch(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnRematch, sender, args.Context);
  DoAction("rematch");
}

void BoardController::OnDo(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDo, sender, args.Context);
  JsonObjectPtr context = ObjectOf(args);
  const int32_t identity = BoardRead::Int(context, JsonUtil::IDENTITY_KEY);
  // The caller's object stays as it was: the message is a new object without "identity".
  JsonObjectPtr message = MakeObject({{"sceneId", Navigation::Instance()->CurrentSceneContextSceneId()}});
  for (const auto& [name, value] : *context) {
    if (name != JsonUtil::IDENTITY_KEY) message->Set(name, value);
  }
  NetworkController::Instance()->Request(
      ACTION_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::IsCode(answer, 200)) {
          Do(DONE, MakeObject({{"identity", identity}, {"response", answer}}));
        } else {
          Root()->Do(StorePath::USER_GO_BACK_LOBBY);
        }
      },
      true, true, true);
}

// ---- The chat relay

bool BoardController::ProcessBoardActed(const StepPtr& step) {
  PATCHABLE(ProcessBoardActed, step);
  if (!Verify(*step)) return false;
  JsonObjectPtr action = BoardRead::Object(step->Message, "action");
  const std::optional<std::string> type = BoardRead::Text(action, "type");
  if (!type) return true;
  if (*type == "chat") {
    ProcessChatted(action);
  } else if (*type == "emoji") {
    ProcessSentEmoji(action);
  }
  return true;
}

void BoardController::ProcessChatted(const JsonObjectPtr& action) {
  PATCHABLE_VOID(ProcessChatted, action);
  JsonArrayPtr entries = BoardRead::Array(action, "players");
  if (!entries) return;
  for (const JsonValue& element : *entries) {
    JsonObjectPtr entry = element.Object();
    const std::optional<std::string> type = BoardRead::DicText(entry, "type");
    if (!type) continue;
    if (*type == "emote") {
      ProcessEmoted(entry);
    } else if (*type == "speak") {
      ProcessSpoken(entry);
    }
  }
}

void BoardController::ProcessEmoted(const JsonObjectPtr& entry) {
  PATCHABLE_VOID(ProcessEmoted, entry);
  Do(EMOTED,
     MakeObject({{"index", GetIndexWithUid(BoardRead::Int(entry, "uid"))}, {"key", DicTextValue(entry, "key")}}));
}

void BoardController::ProcessSpoken(const JsonObjectPtr& entry) {
  PATCHABLE_VOID(ProcessSpoken, entry);
  // A whole number of seconds may come in the integer bucket.
  bool inDoubles = false;
  try {
    inDoubles = JsonUtil::DicContainKey<double>(entry, "duration");
  } catch (const std::exception&) {
  }
  const double duration = inDoubles ? BoardRead::Dic<double>(entry, "duration") : BoardRead::DicInt(entry, "duration");
  Do(SPOKEN, MakeObject({{"index", GetIndexWithUid(BoardRead::Int(entry, "uid"))},
                         {"url", DicTextValue(entry, "url")},
                         {"fileName", DicTextValue(entry, "fileName")},
                         {"duration", duration}}));
}

void BoardController::ProcessSentEmoji(const JsonObjectPtr& action) {
  PATCHABLE_VOID(ProcessSentEmoji, action);
  Do(SEND_EMOJI, MakeObject({{"type", DicTextValue(action, "type")},
                             {"source", GetIndexWithUid(BoardRead::DicInt(action, "source"))},
                             {"target", GetIndexWithUid(BoardRead::DicInt(action, "target"))}}));
}

}  // namespace qemo
