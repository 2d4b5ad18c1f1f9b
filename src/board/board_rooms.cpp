/*
 * Turns requests for rooms and rounds into server requests and gives the results back as keys of
 * the board. Creating and joining first ask the online-time limit, then build a message from the
 * current scene and go through RequestRoom, which answers before it runs the server's commands.
 * The round list goes through the board's own request instead: it is written to the board subtree
 * and read back from there for the answer. InitApi must run before the keys are heard, and its
 * handlers keep `this`, so the object must outlive them.
 */
#include "board/board_rooms.h"

#include <memory>
#include <string>
#include <utility>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/limit/overdose_preventor.h"

#define PATCH_CLASS BoardRooms

namespace qemo {

BoardRooms::BoardRooms(Store& board) : _board(board) { PATCHABLE_VOID(BoardRooms, &board); }

void BoardRooms::InitApi() {
  PATCHABLE_VOID(InitApi);
  using Handler = void (BoardRooms::*)(Store*, ObserverCallbackEventArgs&);
  const std::pair<const char*, Handler> keys[] = {
      {BoardKeys::CREATE_ROOM, &BoardRooms::OnCreateRoom},
      {StorePath::BOARD_JOIN_ROOM, &BoardRooms::OnJoinRoom},
      {BoardKeys::GET_ROUNDS, &BoardRooms::OnGetRounds},
  };
  for (const auto& [key, handler] : keys) {
    // The handler is copied into the lambda, because the registration outlives the local array of
    // keys.
    Store::Root()->Register(
        &_board, key,
        [this, handler = handler](Store* sender, ObserverCallbackEventArgs& args) { (this->*handler)(sender, args); },
        0);
  }
}

void BoardRooms::RequestRoom(const std::string& route, JsonObjectPtr message,
                             std::function<void(const JsonObjectPtr&)> answered) {
  PATCHABLE_VOID(RequestRoom, route, message, answered);
  NetworkController::Instance()->Request(
      route, std::move(message),
      [answered = std::move(answered)](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // The result goes out first, while the scene that asked is still in place; a command may
        // replace that scene.
        answered(answer);
        // The server's commands (scene changes, windows) follow whatever the answer was.
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

void BoardRooms::OnCreateRoom(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnCreateRoom, sender, args.Context);
  // Past the limit the request ends here, with no message sent and no answer raised.
  if (OverdosePreventor::Instance()->CheckOverdosed(true)) return;
  // Get returns a pointer to the held store pointer, so both can be null: the outer one when the
  // context holds another type, the inner one when the requester itself is null.
  Store* const* requester = args.Context.Get<Store*>();
  if (!requester || !*requester) {
    engine::Log::Warning("Board create room: the context is not the requesting store\r\n");
    return;
  }
  Store* store = *requester;
  JsonObjectPtr config = store->GetObject("config");
  JsonObjectPtr message = MakeObject({{"sceneId", Navigation::Instance()->CurrentSceneContextSceneId()},
                                      {"config", config ? JsonValue(config) : JsonValue()}});
  RequestRoom(CREATE_PRIVATE_ROOM_ROUTE, message, [this, store](const JsonObjectPtr& answer) {
    // Success and failure share one key: the context is the requesting store for code 200 and
    // empty for any other answer.
    _board.Do(StorePath::BOARD_CREATED_ROOM, JsonUtil::IsCode(answer, 200) ? Context::Of<Store*>(store) : Context());
  });
}

void BoardRooms::OnJoinRoom(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnJoinRoom, sender, args.Context);
  if (OverdosePreventor::Instance()->CheckOverdosed(true)) return;
  JsonObjectPtr context = args.Context.Object();
  // A missing type reads as 0, which is no BoardType, so the request is treated as joining a
  // private room.
  const auto kind = DataUtil::ParseEnum<BoardType>(BoardRead::Int(context, "type"));
  Navigation* navigation = Navigation::Instance();
  const std::string sceneId = navigation->CurrentSceneContextSceneId();
  const std::string scene = navigation->CurrentSceneName();
  const bool mahjong = sceneId == BoardKeys::MAHJONG_SCENE_ID;
  JsonObjectPtr message =
      MakeObject({{"game", mahjong ? BoardKeys::MAHJONG_SCENE_ID : "sy"}, {"sceneId", sceneId}, {"scene", scene}});
  std::string route;
  switch (kind) {
    case BoardType::Practive:
      route = MATCH_PRACTICE_ROOM_ROUTE;
      break;
    case BoardType::Gold: {
      route = MATCH_GOLD_ROOM_ROUTE;
      const bool inTable = scene.find(mahjong ? BoardKeys::GAME_TABLE_SCENE_NAME
                                              : BoardKeys::SY_GAME_TABLE_SCENE_NAME) != std::string::npos;
      // Asking from inside the table means going on to another game. With "id" missing and a first
      // seat value of 3, the message gets isContinueGame 1 and configId 3; the same request from a
      // lobby scene gets neither.
      if (inTable) message->Set("isContinueGame", 1);
      int32_t id = BoardRead::Int(context, "id");
      // The element read as the number it is (the store's own read gives 0 for an element).
      if (inTable && id == 0) id = BoardRead::IntOf(Store::Root()->GetObj(BoardKeys::MY_FIRST_VALUE));
      // An id that is still 0 is left out of the message rather than sent as a configuration.
      if (id != 0) message->Set("configId", id);
      break;
    }
    case BoardType::Private:
      route = JOIN_PRIVATE_ROOM_ROUTE;
      message->Set("code", BoardRead::TextValue(context, "code"));
      message->Set("step", BoardRead::Int(context, "step"));
      break;
  }
  RequestRoom(route, message, [this](const JsonObjectPtr& answer) {
    // The operation carries the whole answer along with its state, so a listener can also read why
    // a join failed.
    auto operation = std::make_shared<Operation>();
    operation->Result = answer;
    operation->SetState(JsonUtil::IsCode(answer, 200) ? OperationState::Successful : OperationState::Errored);
    _board.Do(StorePath::BOARD_INFO_SHOWED, operation);
  });
}

void BoardRooms::OnGetRounds(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnGetRounds, sender, args.Context);
  const JsonValue recordId = Store::Root()->GetObj(BoardKeys::RECORD_ID);
  if (recordId.IsNull()) {
    // Without a record there is nothing to fetch: the caller gets its own context back at once,
    // with no rounds added.
    _board.Do(BoardKeys::GOT_ROUNDS, args.Context);
    return;
  }
  // The caller's identity is kept aside because the request below gets a fresh one; the final
  // answer must carry the caller's again to be matched with its question.
  const JsonValue identity = BoardRead::Get<JsonValue>(args.Context.Object(), JsonUtil::IDENTITY_KEY);
  JsonObjectPtr request = MakeObject({{JsonUtil::IDENTITY_KEY, DataUtil::GenerateIdentity()},
                                      {"_id", recordId},
                                      {"players", Store::Root()->GetObj(StorePath::BOARD_PLAYERS)}});
  _board.Request(StorePath::RECORD_GET_ROUNDS, request, StorePath::RECORD_GOT_ROUNDS,
                 [this, identity](Store*, ObserverCallbackEventArgs& answer) {
                   JsonArrayPtr rounds = BoardRead::Array(answer.Context.Object(), "rounds");
                   // A missing list is written as null, so the rounds of an earlier answer do not
                   // remain.
                   BoardTree::Set("rounds", rounds ? JsonValue(rounds) : JsonValue());
                   _board.Do(BoardKeys::GOT_ROUNDS, MakeObject({{JsonUtil::IDENTITY_KEY, identity},
                                                                {"rounds", Store::Root()->GetObj(BoardKeys::ROUNDS)}}));
                 });
}

}  // namespace qemo
