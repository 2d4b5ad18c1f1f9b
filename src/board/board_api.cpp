/*
 * Turns the table's API keys into actions for the game server. InitApi has to run first: it ties
 * each key on the root store to its handler. Most handlers wrap the caller's context with
 * DoAction, which invokes BOARD_DO on the root, and OnDo, the handler of that key, makes the
 * network request. An answer with code 200 comes back as DONE on the board store, carrying the
 * request's identity; OnDeclare and OnVote wait for it and then raise their own success keys.
 */
#include "board/board_api.h"

#include <optional>
#include <string>
#include <utility>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/seat_moves.h"
#include "board/step_queue.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS BoardApi

namespace qemo {

namespace {

// The caller's context as an object; any other context reads as one without members.
JsonObjectPtr ObjectOf(const ObserverCallbackEventArgs& args) {
  JsonObjectPtr object = args.Context.Object();
  return object ? object : MakeObject();
}

// The fixed members with the caller's members copied over them (a caller's member wins).
JsonObjectPtr Merged(JsonObjectPtr fixed, const JsonObjectPtr& context) {
  // A context that is no object arrives here as null and leaves just the fixed members. The
  // members are written into the object passed in, so callers hand over a freshly made one.
  if (context) {
    for (const auto& [name, value] : *context) fixed->Set(name, value);
  }
  return fixed;
}

}  // namespace

BoardApi::BoardApi(Store& board, const StepQueue& queue, SeatMoves& moves)
    : _board(board), _queue(queue), _moves(moves) {
  PATCHABLE_VOID(BoardApi, &board, &queue, &moves);
}

void BoardApi::InitApi() {
  PATCHABLE_VOID(InitApi);
  using Handler = void (BoardApi::*)(Store*, ObserverCallbackEventArgs&);
  const std::pair<const char*, Handler> api[] = {
      {BoardKeys::SYNC, &BoardApi::OnSync},
      {BoardKeys::READY, &BoardApi::OnReady},
      {BoardKeys::START, &BoardApi::OnStart},
      {BoardKeys::SCRAMBLE_BANKER, &BoardApi::OnScrambleBanker},
      {BoardKeys::BET, &BoardApi::OnBet},
      {BoardKeys::DISCARD, &BoardApi::OnDiscard},
      {BoardKeys::DECLARE, &BoardApi::OnDeclare},
      {BoardKeys::LEAVE, &BoardApi::OnLeave},
      {BoardKeys::KICK, &BoardApi::OnKick},
      {BoardKeys::VOTE, &BoardApi::OnVote},
      {BoardKeys::TAKE_OVER, &BoardApi::OnTakeOver},
      {BoardKeys::ADD_ROBOT, &BoardApi::OnAddRobot},
      {BoardKeys::UPDATE_ROBOT, &BoardApi::OnUpdateRobot},
      {BoardKeys::EMOTE, &BoardApi::OnEmote},
      {BoardKeys::SPEAK, &BoardApi::OnSpeak},
      {BoardKeys::CHAT, &BoardApi::OnChat},
      {BoardKeys::FOCUS, &BoardApi::OnFocus},
      {BoardKeys::CALL, &BoardApi::OnCall},
      {BoardKeys::REMATCH, &BoardApi::OnRematch},
      {StorePath::BOARD_DO, &BoardApi::OnDo},
  };
  for (const auto& [key, handler] : api) {
    // The lambda holds this BoardApi and a copy of the member pointer, because the local table is
    // gone by the time a key is invoked. The object must therefore outlive its registrations.
    Store::Root()->Register(
        &_board, key,
        [this, handler = handler](Store* sender, ObserverCallbackEventArgs& args) { (this->*handler)(sender, args); },
        0);
  }
}

// A null action is left out, so "ready" goes on as {"type": "ready"} with no "action" member. No
// identity is set here; a handler that must learn of its own answer builds the request itself, as
// OnDeclare and OnVote do.
void BoardApi::DoAction(const std::string& type, const JsonValue& action) {
  PATCHABLE_VOID(DoAction, type, action);
  JsonObjectPtr context = MakeObject({{"type", type}});
  if (!action.IsNull()) context->Set("action", action);
  Store::Root()->Do(StorePath::BOARD_DO, context);
}

void BoardApi::OnSync(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSync, sender, args.Context);
  JsonObjectPtr context = ObjectOf(args);
  // True only for an unforced sync with steps already queued: five steps and no "forced" give
  // true, while five steps with "forced", or an empty queue, give false.
  const bool inited = !BoardRead::Bool(context, "forced") && !_queue.Steps().empty();
  DoAction("sync", MakeObject({{"inited", inited}, {"pushCount", BoardRead::Int(context, "pushCount")}}));
}

void BoardApi::OnReady(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnReady, sender, args.Context);
  DoAction("ready");
}

void BoardApi::OnStart(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnStart, sender, args.Context);
  DoAction("start");
}

void BoardApi::OnScrambleBanker(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnScrambleBanker, sender, args.Context);
  DoAction("scrambleForDealer", args.Context.Json());
}

void BoardApi::OnBet(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnBet, sender, args.Context);
  DoAction("bet", args.Context.Json());
}

void BoardApi::OnDiscard(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDiscard, sender, args.Context);
  // The cards go to SeatMoves before the action is sent, so the local side doesn't wait for the
  // server's answer.
  _moves.Prediscard(BoardRead::Array(args.Context.Object(), "cards"));
  DoAction("play", args.Context.Json());
}

void BoardApi::OnDeclare(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDeclare, sender, args.Context);
  // Read now and captured by value, since the answer comes after this call has returned and args
  // can't be used then.
  const int32_t turn = BoardRead::Int(args.Context.Object(), "turn");
  // The identity links this request to its answer: OnDo takes it out of the message and puts it
  // into DONE. The action type sent is "make", not the key's name.
  JsonObjectPtr request = MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"type", "make"}});
  if (!args.Context.Json().IsNull()) request->Set("action", args.Context.Json());
  // DECLARE_SUCCESSFULLY follows only an answer with code 200. On another code OnDo raises no DONE
  // and sends the user back to the lobby, so nothing is reported here.
  _board.Request(StorePath::BOARD_DO, request, BoardKeys::DONE, [this, turn](Store*, ObserverCallbackEventArgs&) {
    _board.Do(BoardKeys::DECLARE_SUCCESSFULLY, JsonValue(turn));
  });
}

void BoardApi::OnLeave(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnLeave, sender, args.Context);
  // A replay has no seat on the server to leave, so it only navigates back and sends no action.
  if (BoardTree::IsReplay()) {
    Navigation::Instance()->GoBack(true);
    return;
  }
  DoAction("leave");
}

void BoardApi::OnKick(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnKick, sender, args.Context);
  const int32_t index = BoardRead::Int(args.Context.Object(), "index");
  // The caller names a seat by its index, but the action names the player. For index 2 the uid is
  // read from the root store at SeatPath(2) + ".uid", and the index itself isn't sent.
  const int32_t uid = BoardRead::IntOf(Store::Root()->GetObj(BoardTree::SeatPath(index) + ".uid"));
  DoAction("kick", MakeObject({{"uid", uid}}));
}

void BoardApi::OnVote(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnVote, sender, args.Context);
  const std::string id = BoardRead::Text(args.Context.Object(), "id").value_or("");
  JsonObjectPtr request = MakeObject({{"identity", DataUtil::GenerateIdentity()}, {"type", "vote"}});
  if (!args.Context.Json().IsNull()) request->Set("action", args.Context.Json());
  // The same round trip as in OnDeclare, with the vote's id captured to tell listeners which vote
  // went through. A missing id is reported as an empty text.
  _board.Request(StorePath::BOARD_DO, request, BoardKeys::DONE, [this, id](Store*, ObserverCallbackEventArgs&) {
    _board.Do(BoardKeys::VOTE_SUCCESSFULLY, JsonValue(id));
  });
}

void BoardApi::OnTakeOver(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnTakeOver, sender, args.Context);
  DoAction(BoardRead::Bool(args.Context.Object(), "enable") ? "takeOver" : "cancelTakenOver");
}

void BoardApi::OnAddRobot(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnAddRobot, sender, args.Context);
  DoAction("addRobot");
}

void BoardApi::OnUpdateRobot(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnUpdateRobot, sender, args.Context);
  DoAction("updateRobot");
}

void BoardApi::OnEmote(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnEmote, sender, args.Context);
  // Goes through the CHAT key, so OnChat wraps the result once more. The message then has "type":
  // "chat" outside and "action": {"type": "emote", ...} inside; OnSpeak nests in the same way.
  Store::Root()->Do(BoardKeys::CHAT, Merged(MakeObject({{"type", "emote"}}), args.Context.Object()));
}

void BoardApi::OnSpeak(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSpeak, sender, args.Context);
  Store::Root()->Do(BoardKeys::CHAT, Merged(MakeObject({{"type", "speak"}}), args.Context.Object()));
}

void BoardApi::OnChat(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnChat, sender, args.Context);
  DoAction("chat", args.Context.Json());
}

void BoardApi::OnFocus(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnFocus, sender, args.Context);
  DoAction("focus", args.Context.Json());
}

void BoardApi::OnCall(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnCall, sender, args.Context);
  DoAction("call", args.Context.Json());
}

void BoardApi::OnRematch(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnRematch, sender, args.Context);
  DoAction("rematch");
}

void BoardApi::OnDo(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnDo, sender, args.Context);
  JsonObjectPtr context = ObjectOf(args);
  // Kept aside for the answer, because the identity only matches requests on this side and the
  // server doesn't get it.
  const int32_t identity = BoardRead::Int(context, JsonUtil::IDENTITY_KEY);
  // The caller's object stays as it was: the message is a new object without "identity".
  JsonObjectPtr message = MakeObject({{"sceneId", Navigation::Instance()->CurrentSceneContextSceneId()}});
  // Copied after "sceneId" was set, so a "sceneId" given by the caller replaces the current
  // scene's.
  for (const auto& [name, value] : *context) {
    if (name != JsonUtil::IDENTITY_KEY) message->Set(name, value);
  }
  NetworkController::Instance()->Request(
      ACTION_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // Any answer without code 200 ends the stay at the table: the user is taken back to the
        // lobby, whichever action was refused.
        if (JsonUtil::IsCode(answer, 200)) {
          _board.Do(BoardKeys::DONE, MakeObject({{"identity", identity}, {"response", answer}}));
        } else {
          Store::Root()->Do(StorePath::USER_GO_BACK_LOBBY);
        }
      },
      true, true, true);
}

}  // namespace qemo
