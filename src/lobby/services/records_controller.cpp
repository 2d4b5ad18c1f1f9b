/*
 * Fetches the room records, their rounds and the replays, and hands a decoded replay to the board.
 * Lists work in two layers: an outer key registers a wait for an inner event and then fires the
 * inner key, whose handler asks the server and raises that event; the wait, matched by identity,
 * stores the result and raises the outer event. A replay passes through the file's download, the
 * request for its schema and the decoding, and a failure in the last two clears the cache entry at
 * fault. The store class at the end uses the outer key to load a first page and track whether it
 * is still loading.
 */
#include "lobby/services/records_controller.h"

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "board/board_controller.h"
#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/platform/web_request.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "net/wire/protobuf_schema.h"
#include "services/cache.h"

#define PATCH_CLASS RecordsController

namespace qemo {

namespace {

bool HasUid(const JsonObjectPtr& object, const JsonValue& uid) {
  const JsonValue* own = object ? object->Find("uid") : nullptr;
  // Both sides must be numbers, so a missing uid matches nothing, not even another missing one.
  // Comparing as doubles lets 7 match 7.0.
  return own && own->IsNumber() && uid.IsNumber() && own->NumberAsDouble() == uid.NumberAsDouble();
}

// The first field reachable from the message whose type the decoder cannot read; null
// when there is none.
const net::ProtobufField* UnsupportedField(const net::ProtobufMessage* message,
                                          std::set<const net::ProtobufMessage*>& seen) {
  // A message type may contain itself, directly or through others; visiting each only once ends
  // the recursion. Skipping a repeated one loses nothing, as its fields are checked on the first
  // visit. Fields without a message type arrive here as null.
  if (!message || !seen.insert(message).second) return nullptr;
  for (const net::ProtobufField& field : message->fields) {
    if (field.type == net::ProtobufType::Unsupported) return &field;
    if (const net::ProtobufField* inner = UnsupportedField(field.message, seen)) return inner;
  }
  return nullptr;
}

// The bytes a finished download holds; empty when there are none.
std::string DownloadedBytes(const OperationPtr& operation) {
  // The pointer form of any_cast gives null for another type instead of throwing. That matters
  // because Result does not always hold a web request: the download handler below puts a text or a
  // round there.
  const auto* download = std::any_cast<std::shared_ptr<engine::WebRequest>>(&operation->Result);
  return download && *download ? (*download)->Response().body : std::string();
}

}  // namespace

RecordsController::RecordsController() {
  PATCHABLE_VOID(RecordsController);
  InitApi();
}

// Await names this object as the Registrant of its waits, so those still pending go here together
// with the key handlers; all their callbacks capture this.
RecordsController::~RecordsController() { Root()->Unregister(this); }

void RecordsController::InitApi() {
  PATCHABLE_VOID(InitApi);
  using Handler = void (RecordsController::*)(Store*, ObserverCallbackEventArgs&);
  const std::pair<const char*, Handler> keys[] = {
      {GET_RECORDS, &RecordsController::OnGetRecords},         {GET_ROOMS, &RecordsController::OnGetRooms},
      {GET_RECORD_ROUNDS, &RecordsController::OnGetRecordRounds}, {GET_ROUNDS, &RecordsController::OnGetRounds},
      {DOWNLOAD_REPLAY, &RecordsController::OnDownloadReplay}, {REPLAY, &RecordsController::OnReplay},
  };
  for (const auto& [key, handler] : keys) {
    Root()->Register(
        this, key, [this, h = handler](Store* sender, ObserverCallbackEventArgs& e) { (this->*h)(sender, e); }, 0);
  }
}

void RecordsController::ShowRecords(const std::string& id) {
  PATCHABLE_VOID(ShowRecords, id);
  Do(SHOW_RECORDS, MakeObject({{"type", ROOM_TYPE}, {"id", id}}));
}

std::string RecordsController::ParseProtosKey(const std::string& id) {
  PATCHABLE_STATIC(ParseProtosKey, id);
  const size_t last = id.rfind('_');
  // With the last underscore at 0, last - 1 would wrap to the largest size_t and the next search
  // would cover the whole text again.
  if (last == std::string::npos || last == 0) return id;
  const size_t before = id.rfind('_', last - 1);
  // Keeps what follows the second underscore from the end: "x_y_z" has them at 1 and 3 and gives
  // "y_z". An id with fewer than two underscores is returned whole.
  return before == std::string::npos ? id : id.substr(before + 1);
}

void RecordsController::ProcessRoundReplay(const JsonObjectPtr& round) {
  PATCHABLE_STATIC_VOID(ProcessRoundReplay, round);
  if (!round) return;
  const std::optional<std::string> replayId = JsonUtil::Get<std::optional<std::string>>(round, "replayId");
  const bool cached = replayId && Cache::Contains(*replayId);
  round->Set("downloaded", cached);
  // 1 means the replay is in the cache, 0 that it has yet to be downloaded, -1 that the round has
  // none. This is a snapshot, so the method must run again after each change to the cached file,
  // as the download and replay paths do.
  round->Set("replayState", replayId ? (cached ? 1 : 0) : -1);
}

JsonArrayPtr RecordsController::GameIds() const {
  PATCHABLE(GameIds);
  const std::string sceneId = Navigation::Instance()->CurrentSceneContextSceneId();
  JsonObjectPtr config =
      Root()->GetObject(std::string(ResourceKeys::RESOURCE_PATH) + "." + sceneId + "." + RECORD_CONFIG);
  // Only a missing scene config leads to the general one; a scene config that exists without
  // "games" does not, and gives null.
  if (!config) config = Root()->GetObject(std::string(ResourceKeys::RESOURCE_PATH) + "." + RECORD_CONFIG);
  const JsonArrayPtr games = JsonUtil::GetArray(config, "games");
  if (!games) return nullptr;
  JsonArrayPtr ids = MakeArray();
  for (const JsonValue& game : *games) ids->push_back(JsonUtil::Get<JsonValue>(game.Object(), "id"));
  return ids;
}

// ---- Lists.

void RecordsController::OnGetRecords(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetRecords, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const std::string type = JsonUtil::Get<std::string>(context, "type");
  const std::optional<std::string> id = JsonUtil::Get<std::optional<std::string>>(context, "id");
  // The id, if there is one, is part of the path, so the search for a single id keeps a list apart
  // from the general one.
  const std::string path = RECORDS_PATH_PREFIX + type + id.value_or("");
  if (type != ROOM_TYPE) {
    // Thrown before a wait is registered or a request sent, so nothing is left behind.
    throw std::invalid_argument(CompositeFormat::Format(UNSUPPORTED_TYPE, {JsonValue(type)}));
  }
  const JsonArrayPtr stored = Root()->GetArray(path);
  JsonObjectPtr request = MakeObject({{JsonUtil::IDENTITY_KEY, identity}, {"games", GameIds()}});
  if (id) request->Set("id", *id);
  // A call for the next page with nothing stored counts as one for the first page: it sends no
  // cursor, and its answer replaces the list.
  const bool next = JsonUtil::Get<bool>(context, "next") && stored && !stored->empty();
  if (next) request->Set("lastId", JsonUtil::Get<JsonValue>(stored->back().Object(), "_id"));
  // Registered before the key is fired below, so that the event is heard however soon it comes.
  Await(GOT_ROOMS, identity, [this, identity, path, next](const JsonObjectPtr& answer) {
    JsonArrayPtr page = JsonUtil::GetArray(answer, "records");
    if (!page) page = MakeArray();
    // Looked up again rather than captured, since another answer may have replaced the list in the
    // meantime; if it is gone, the page becomes the list.
    const JsonArrayPtr list = Root()->GetArray(path);
    if (next && list) {
      AppendPage(list, page);
    } else {
      Root()->Set(path, page);
    }
    Do(GOT_RECORDS, MakeObject({{JsonUtil::IDENTITY_KEY, identity}, {"records", page}}));
  });
  Root()->Do(GET_ROOMS, request);
}

void RecordsController::AppendPage(const JsonArrayPtr& stored, const JsonArrayPtr& page) {
  PATCHABLE_STATIC_VOID(AppendPage, stored, page);
  // Taken by reference because the page itself is changed: with a, b stored and b, c arriving, the
  // page ends up holding the stored b and the new c, and the list becomes a, b, c. The two arrays
  // must be distinct, as appending to the one being walked would invalidate the loop.
  for (JsonValue& record : *page) {
    const JsonValue id = JsonUtil::Get<JsonValue>(record.Object(), "_id");
    bool known = false;
    // Records without an "_id" cannot be recognised again and are appended each time.
    if (!id.IsNull()) {
      for (const JsonValue& kept : *stored) {
        if (JsonUtil::Get<JsonValue>(kept.Object(), "_id") == id) {
          // The window's row and the rounds fetched for it stay on the one stored object.
          record = kept;
          known = true;
          break;
        }
      }
    }
    if (!known) stored->push_back(record);
  }
}

void RecordsController::OnGetRooms(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetRooms, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  JsonObjectPtr message = MakeObject({{"games", JsonUtil::Get<JsonValue>(context, "games")}});
  const bool byCode = context && context->Contains("id");
  // The members change names on the way to the server: "id" becomes "code" and "lastId" becomes
  // "last". The presence of "id" also selects the route.
  if (byCode) message->Set("code", JsonUtil::Get<JsonValue>(context, "id"));
  if (context && context->Contains("lastId")) message->Set("last", JsonUtil::Get<JsonValue>(context, "lastId"));
  NetworkController::Instance()->Request(
      byCode ? RECORDS_BY_CODE_ROUTE : RECORDS_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          Do(GOT_ROOMS, MakeObject({{JsonUtil::IDENTITY_KEY, identity}, {"records", ProcessRecords(answer)}}));
        } else {
          // No event follows a failed answer, so the wait that OnGetRecords registered under this
          // identity would otherwise stay registered.
          DropWaiting(GOT_ROOMS, identity);
        }
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

JsonArrayPtr RecordsController::ProcessRecords(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(ProcessRecords, answer);
  JsonArrayPtr records = JsonUtil::GetArray(answer, "records");
  if (!records) return MakeArray();
  for (const JsonValue& entry : *records) {
    const JsonObjectPtr record = entry.Object();
    if (!record) {
      engine::Log::Warning("RecordsController: lobby.records answer: a \"records\" element is no object");
      continue;
    }
    const JsonValue ownerUid = JsonUtil::Get<JsonValue>(record, "ownerUid");
    const JsonArrayPtr final = JsonUtil::GetArray(record, "finalRecordData");
    if (const JsonArrayPtr players = JsonUtil::GetArray(record, "players")) {
      for (const JsonValue& p : *players) {
        const JsonObjectPtr player = p.Object();
        if (!player) continue;
        JsonUtil::Rename(player, "avatar", "portrait");
        const JsonValue uid = JsonUtil::Get<JsonValue>(player, "uid");
        // Set before the test for final data, so a record without such data still gets its owner
        // flag and renamed portrait.
        player->Set("isOwner", HasUid(player, ownerUid));
        if (!final) continue;
        for (const JsonValue& f : *final) {
          if (HasUid(f.Object(), uid)) {
            // The first entry with the player's uid is merged into the player object itself; later
            // entries with that uid are ignored.
            JsonUtil::Merge(player, f.Object());
            break;
          }
        }
      }
    }
    const std::optional<std::string> config = JsonUtil::Get<std::optional<std::string>>(record, "config");
    // Stays null when there is no text or it fails to parse, so "config" leaves here as an object
    // or null, never as the text it came as. Catching the failure per record keeps one bad config
    // from costing the whole page.
    JsonValue parsed;
    if (config) {
      try {
        parsed = ParseJsonObject(*config);
      } catch (const std::exception& failure) {
        engine::Log::Warning("RecordsController: lobby.records answer: record " +
                             JsonUtil::Get<std::string>(record, "_id") + ": \"config\" is no JSON object: " +
                             failure.what());
      }
    }
    record->Set("config", parsed);
  }
  return records;
}

// ---- Rounds.

void RecordsController::OnGetRecordRounds(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetRecordRounds, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const JsonObjectPtr record = JsonUtil::GetObject(context, "record");
  Await(GOT_ROUNDS, identity, [this, record](const JsonObjectPtr& answer) {
    // Written onto the caller's own record object before the event, so that whoever holds that
    // record finds its rounds there.
    if (record) record->Set("rounds", JsonUtil::Get<JsonValue>(answer, "rounds"));
    Do(GOT_RECORD_ROUNDS, answer);
  });
  // "players" is passed along for the merging in ProcessRounds; the request to the server carries
  // only "_id".
  Root()->Do(GET_ROUNDS, MakeObject({{JsonUtil::IDENTITY_KEY, identity},
                                     {"_id", JsonUtil::Get<JsonValue>(record, "_id")},
                                     {"players", JsonUtil::Get<JsonValue>(record, "players")}}));
}

void RecordsController::OnGetRounds(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetRounds, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const JsonArrayPtr players = JsonUtil::GetArray(context, "players");
  NetworkController::Instance()->Request(
      ROUNDS_ROUTE, MakeObject({{"_id", JsonUtil::Get<JsonValue>(context, "_id")}}),
      [this, identity, players](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) {
          Do(GOT_ROUNDS, MakeObject({{JsonUtil::IDENTITY_KEY, identity}, {"rounds", ProcessRounds(answer, players)}}));
        } else {
          // As with the rooms, a failed answer raises no event, so the wait of OnGetRecordRounds
          // is ended here.
          DropWaiting(GOT_ROUNDS, identity);
        }
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

JsonArrayPtr RecordsController::ProcessRounds(const JsonObjectPtr& answer, const JsonArrayPtr& players) {
  PATCHABLE_STATIC(ProcessRounds, answer, players);
  JsonArrayPtr rounds = JsonUtil::GetArray(answer, "rounds");
  if (!rounds) return MakeArray();
  for (const JsonValue& entry : *rounds) {
    const JsonObjectPtr round = entry.Object();
    if (!round) continue;
    // Taken out of the round, since its contents move into "players" below.
    const JsonArrayPtr data = JsonUtil::Extract<JsonArrayPtr>(round, "recordData");
    JsonArrayPtr merged = MakeArray();
    if (players) {
      for (const JsonValue& p : *players) {
        // Every round needs its own copies: merging into the record's players would carry one
        // round's values into the next. With players 7 and 8 and round data for 7 only, the round
        // lists 7 with that data and 8 as in the record.
        JsonObjectPtr copy = JsonUtil::Copy(p.Object());
        if (copy && data) {
          const JsonValue uid = JsonUtil::Get<JsonValue>(copy, "uid");
          for (const JsonValue& d : *data) {
            if (HasUid(d.Object(), uid)) {
              JsonUtil::Merge(copy, d.Object());
              break;
            }
          }
        }
        // Added whether or not data was found, so the round's players keep the number and order of
        // the record's.
        merged->push_back(copy);
      }
    }
    round->Set("players", merged);
    ProcessRoundReplay(round);
  }
  return rounds;
}

// ---- Waiting for answers.

void RecordsController::Await(const std::string& key, int32_t identity,
                              std::function<void(const JsonObjectPtr&)> then) {
  PATCHABLE_VOID(Await, key, identity);  // patch: not passed then (a native callback)
  // At most one wait exists per key and identity; a new one replaces the old, whose callback is
  // then never run.
  DropWaiting(key, identity);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = this;
  observer->Key = key;
  observer->Callback = [this, key, identity, then = std::move(then)](Store*, ObserverCallbackEventArgs& args) {
    const JsonObjectPtr answer = args.Context.Object();
    // The event is shared by all who wait for this key, so an answer for another identity leaves
    // this wait in place.
    if (!JsonUtil::IsIdentity(answer, identity)) return;
    // Ended before then runs, so that the wait fires once and then may itself wait under the same
    // key and identity.
    DropWaiting(key, identity);
    then(answer);
  };
  // Entered in the map before it is registered, so that the callback's own DropWaiting finds it.
  _waiting[{key, identity}] = observer;
  Root()->Register(observer);
}

void RecordsController::DropWaiting(const std::string& key, int32_t identity) {
  PATCHABLE_VOID(DropWaiting, key, identity);
  const auto found = _waiting.find({key, identity});
  if (found == _waiting.end()) return;
  // This copy keeps the observer alive after its map entry is erased, until it has been
  // unregistered.
  const ObserverPtr observer = found->second;
  _waiting.erase(found);
  Root()->Unregister(observer);
}

// ---- Replays.

void RecordsController::OnDownloadReplay(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnDownloadReplay, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const JsonObjectPtr round = JsonUtil::GetObject(context, "round");
  const std::optional<std::string> address = JsonUtil::Get<std::optional<std::string>>(round, "replayId");
  if (!address) {
    // A missing address is reported through the same event as a finished download, as an errored
    // operation with the reason in Result, so listeners need only one path.
    auto operation = std::make_shared<Operation>();
    operation->Result = std::string(NO_REPLAY_ID);
    operation->SetState(OperationState::Errored);
    Do(DOWNLOADED_REPLAY, Context::Of(ReplayDownload{identity, operation}));
    return;
  }
  Cache::GetWww(*address, [this, identity, round](const OperationPtr& operation) {
    if (operation->State() == OperationState::Successful) {
      // Refreshed before the event, so that the round in Result already shows the state of the
      // cache after the download. For any other outcome Result stays as the operation left it, and
      // the event goes out all the same.
      ProcessRoundReplay(round);
      operation->Result = round;
    }
    Do(DOWNLOADED_REPLAY, Context::Of(ReplayDownload{identity, operation}));
  });
}

void RecordsController::OnReplay(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnReplay, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const JsonObjectPtr round = JsonUtil::GetObject(context, "round");
  const std::optional<std::string> address =
      JsonUtil::Get<std::optional<std::string>>(round ? round : context, round ? "replayId" : "id");
  const int32_t targetUid = JsonUtil::Get<int32_t>(context, "targetUid");
  if (!address) {
    engine::Log::Warning("RecordsController: record.replay: no replay address (\"round\".\"replayId\" or \"id\")");
    return;
  }
  Cache::GetWww(*address, [this, address = *address, round, targetUid](const OperationPtr& operation) {
    if (!operation->Done()) return;
    if (operation->State() != OperationState::Successful) return;
    // Does nothing for a replay started by "id", where round is null.
    ProcessRoundReplay(round);
    RequestProtos(address, DownloadedBytes(operation), round, targetUid);
  });
}

void RecordsController::RequestProtos(const std::string& address, std::string bytes, JsonObjectPtr round,
                                      int32_t targetUid) {
  PATCHABLE_VOID(RequestProtos, address, bytes, round, targetUid);
  const JsonObjectPtr message = MakeObject({{"key", ParseProtosKey(address)}});
  // PlayReplay clears the cache by this text, so it must equal the key under which Cache::Request
  // keeps the answer: the route followed by the message's JSON. A change to the message has to
  // show up in both.
  const std::string protosCacheKey = std::string(PROTOS_ROUTE) + WriteJson(JsonValue(message));
  Cache::Request(
      PROTOS_ROUTE, message,
      [this, address, protosCacheKey, bytes = std::move(bytes), round, targetUid](const NetworkRequestPtr&,
                                                                                  const JsonObjectPtr& answer) {
        // The bytes wait in the callback until the schema is here, as they cannot be decoded
        // without it. An answer with another code plays nothing and only runs its commands.
        if (JsonUtil::Ok(answer)) PlayReplay(address, protosCacheKey, bytes, answer, round, targetUid);
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true);
}

void RecordsController::PlayReplay(const std::string& address, const std::string& protosCacheKey,
                                   const std::string& bytes, const JsonObjectPtr& answer, const JsonObjectPtr& round,
                                   int32_t targetUid) {
  PATCHABLE_VOID(PlayReplay, address, protosCacheKey, bytes, answer, round, targetUid);
  // A schema at fault is asked for again next time; bytes at fault are downloaded again.
  net::ProtobufSchema schema;
  // Every fault of the schema ends in the one handler below, which is why the checks throw instead
  // of returning. "protos" is a text that itself holds JSON, so it is parsed a second time here.
  try {
    const std::optional<std::string> protos = JsonUtil::Get<std::optional<std::string>>(answer, "protos");
    if (!protos) throw std::invalid_argument("no \"protos\" text");
    schema = net::ProtobufSchema::FromJson(ParseJsonObject(*protos));
    const net::ProtobufMessage* message = schema.Find(REPLAY_MESSAGE);
    if (!message) throw std::invalid_argument("no message \"recordData\"");
    // Refused here, so that the file it could not read is not blamed.
    std::set<const net::ProtobufMessage*> seen;
    if (const net::ProtobufField* field = UnsupportedField(message, seen)) {
      throw std::invalid_argument("field \"" + field->name + "\" has the unsupported type \"" + field->typeName + "\"");
    }
  } catch (const std::exception& failure) {
    engine::Log::Warning(std::string("RecordsController: ") + PROTOS_ROUTE + " answer: member \"protos\" is no usable schema: " +
                         failure.what() + "; no replay of " + address);
    Cache::ClearCache(protosCacheKey);
    return;
  }
  JsonArrayPtr records;
  try {
    // The schema has passed its checks by now, so a failure from here on is put down to the file.
    records = JsonUtil::GetArray(schema.Decode(REPLAY_MESSAGE, bytes), "records");
    if (!records) throw std::invalid_argument("it holds no \"records\"");
  } catch (const std::exception& failure) {
    engine::Log::Warning("RecordsController: replay file " + address + " is no \"recordData\" message: " +
                         failure.what() + "; it is dropped from the cache");
    Cache::ClearCache(address);
    // With the file dropped from the cache, the round goes back from replayState 1 to 0 and can be
    // offered for download again.
    ProcessRoundReplay(round);
    return;
  }
  BoardController::Instance()->Replay(records, targetUid);
}

// ---- RoomCardHistoryData.

#undef PATCH_CLASS
// The methods below belong to a second class, so the name is switched before the first of them.
#define PATCH_CLASS RoomCardHistoryData

RoomCardHistoryData::RoomCardHistoryData() : Store() {
  PATCHABLE_VOID(RoomCardHistoryData);
  SetLocal(LOADING, true);
  _identity = DataUtil::GenerateIdentity();
  // Both the identity and _observer must be set before the request below is fired, as the callback
  // uses them.
  _observer = Root()->Register(this, RecordsController::GOT_RECORDS, [this](Store*, ObserverCallbackEventArgs& e) {
    // Every list of records is announced by this event; the identity picks out the answer to this
    // object's own request.
    if (!JsonUtil::IsIdentity(e.Context.Object(), _identity)) return;
    // One answer is enough: later pages asked for elsewhere must not touch the flag.
    Root()->Unregister(_observer);
    SetLocal(LOADING, false);
  });
  Do(RecordsController::GET_RECORDS, MakeObject({{JsonUtil::IDENTITY_KEY, _identity},
                                                 {"type", RecordsController::ROOM_TYPE},
                                                 {"next", false}}));
}

// The object may go before its answer comes, and the callback captures this.
RoomCardHistoryData::~RoomCardHistoryData() { Root()->Unregister(this); }

}  // namespace qemo
