// Rooms and rounds: creating a private room, joining one or being matched into a gold or
// practice room (both guarded by the online-time limit and sent to the lobby server), and
// the round list of the current room's record.
#include <memory>
#include <string>
#include <utility>

#include "board/board_controller.h"
#include "board/board_info.h"
#include "board/board_read.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "engine/runtime/log.h"
#include "net/session/network_controller.h"
#include "ui/windows/limit/overdose_preventor.h"

#define PATCH_CLASS BoardController

namespace qemo {

void BoardController::RequestRoom(const std::string& route, JsonObjectPtr message,
                                  std::function<void(const JsonObjectPtr&)> answered) {
  PATCHABLE_VOID(RequestRoom, route, message, answered);
  NetworkController::Instance()->Request(
      route, std::move(message),
      [answered = std::move(answered)](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        answered(answer);
        // The server's commands (scene changes, windows) follow whatever the answer was.
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

void BoardController::OnCreateRoom(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnCreateRoom, sender, args.Context);
  if (OverdosePreventor::Instance()->CheckOverdosed(true)) return;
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
    Do(CREATED_ROOM, JsonUtil::IsCode(answer, 200) ? Context::Of<Store*>(store) : Context());
  });
}

void BoardController::OnJoinRoom(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnJoinRoom, sender, args.Context);
  if (OverdosePreventor::Instance()->CheckOverdosed(true)) return;
  JsonObjectPtr context = args.Context.Object();
  const auto kind = DataUtil::ParseEnum<BoardType>(BoardRead::Int(context, "type"));
  Navigation* navigation = Navigation::Instance();
  const std::string sceneId = navigation->CurrentSceneContextSceneId();
  const std::string scene = navigation->CurrentSceneName();
  const bool mahjong = sceneId == MAHJONG_SCENE_ID;
  JsonObjectPtr message =
      MakeObject({{"game", mahjong ? MAHJONG_SCENE_ID : "sy"}, {"sceneId", sceneId}, {"scene", scene}});
  std::string route;
  switch (kind) {
    case BoardType::Practive:
      route = MATCH_PRACTICE_ROOM_ROUTE;
      break;
    case BoardType::Gold: {
      route = MATCH_GOLD_ROOM_ROUTE;
      const bool inTable = scene.find(mahjong ? GAME_TABLE_SCENE_NAME : SY_GAME_TABLE_SCENE_NAME) != std::string::npos;
      if (inTable) message->Set("isContinueGame", 1);
      int32_t id = BoardRead::Int(context, "id");
      // The element read as the number it is (the store's own read gives 0 for an element).
      if (inTable && id == 0) id = BoardRead::IntOf(Root()->GetObj("board.players[0].values[0]"));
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
    auto operation = std::make_shared<Operation>();
    operation->Result = answer;
    operation->SetState(JsonUtil::IsCode(answer, 200) ? OperationState::Successful : OperationState::Errored);
    Do(INFO_SHOWED, operation);
  });
}

void BoardController::OnGetRounds(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnGetRounds, sender, args.Context);
  const JsonValue recordId = Root()->GetObj("board.recordId");
  if (recordId.IsNull()) {
    Do(GOT_ROUNDS, args.Context);
    return;
  }
  const JsonValue identity = BoardRead::Get<JsonValue>(args.Context.Object(), JsonUtil::IDENTITY_KEY);
  JsonObjectPtr request = MakeObject({{JsonUtil::IDENTITY_KEY, DataUtil::GenerateIdentity()},
                                      {"_id", recordId},
                                      {"players", Root()->GetObj("board.players")}});
  Request(
      StorePath::RECORD_GET_ROUNDS, request, StorePath::RECORD_GOT_ROUNDS,
      [this, identity](Store*, ObserverCallbackEventArgs& answer) {
        JsonArrayPtr rounds = BoardRead::Array(answer.Context.Object(), "rounds");
        BoardSet("rounds", rounds ? JsonValue(rounds) : JsonValue());
        Do(GOT_ROUNDS, MakeObject({{JsonUtil::IDENTITY_KEY, identity}, {"rounds", Root()->GetObj("board.rounds")}}));
      });
}

}  // namespace qemo
