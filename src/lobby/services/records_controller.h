// The records service: the player's finished private rooms ("records"), page by page, the
// rounds of each, prepared for display, and the replay of a round: its file downloaded into
// the cache with progress reports, decoded with the schema the server gives and handed to
// the board. Every key is invoked and raised on the root store; answers come on the main
// thread. A list of one kind lives at "records.{type}{room code}" (the general list has no
// code): a first page replaces it with a store write, a later one is appended in place
// without a change notice.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/operation.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo {

// The context of DOWNLOADED_REPLAY, raised at every report of one download: the asker's
// identity and the download's one operation (Processing with its progress, then Successful
// with the round as Result, or Errored).
struct ReplayDownload {
  int32_t identity = 0;
  OperationPtr operation;
};

class RecordsController : public SingletonStore<RecordsController> {
 public:
  // {identity, type: "room" only, id?: a room code, next?: continue the stored list}
  // -> GOT_RECORDS {identity, records: this page}. Another type throws
  // std::invalid_argument and sends nothing.
  static constexpr const char* GET_RECORDS = "record.get.records";
  // {identity, games, id?, lastId?} -> GOT_ROOMS {identity, records} on code 200.
  static constexpr const char* GET_ROOMS = "record.get.rooms";
  // {identity, record} -> the record's "rounds" set, then GOT_RECORD_ROUNDS {identity, rounds}.
  static constexpr const char* GET_RECORD_ROUNDS = "record.get.recordRounds";
  // {identity, _id, players} -> GOT_ROUNDS {identity, rounds} on code 200; the board asks too.
  static constexpr const char* GET_ROUNDS = StorePath::RECORD_GET_ROUNDS;
  // {identity, round} -> DOWNLOADED_REPLAY (a ReplayDownload) at every report.
  static constexpr const char* DOWNLOAD_REPLAY = "record.download.replay";
  // {round} or {id: a replay address}, targetUid? -> the board's replay; no answer.
  static constexpr const char* REPLAY = "record.replay";
  static constexpr const char* GOT_RECORDS = "record.got.records";
  static constexpr const char* GOT_ROOMS = "record.got.rooms";
  static constexpr const char* GOT_RECORD_ROUNDS = "record.got.recordRounds";
  static constexpr const char* GOT_ROUNDS = StorePath::RECORD_GOT_ROUNDS;
  static constexpr const char* DOWNLOADED_REPLAY = "record.downloaded.replay";
  // {type: "room", id}: the lobby opens the records window for that room.
  static constexpr const char* SHOW_RECORDS = "record.show.records";
  // The stored lists: this prefix, the type, then the room code (none for the general list).
  static constexpr const char* RECORDS_PATH_PREFIX = "records.";

  static constexpr const char* RECORDS_ROUTE = "lobby.records.getPrivateRoomRecords";
  static constexpr const char* RECORDS_BY_CODE_ROUTE = "lobby.records.getPrivateRoomRecordsByCode";
  static constexpr const char* ROUNDS_ROUTE = "lobby.records.getRecordRounds";
  static constexpr const char* PROTOS_ROUTE = "lobby.handler.getProtos";
  // The per-scene configuration member whose "games" name the games asked for.
  static constexpr const char* RECORD_CONFIG = "recordConfig";
  // The message type a replay file holds; its "records" are the table messages.
  static constexpr const char* REPLAY_MESSAGE = "recordData";
  static constexpr const char* ROOM_TYPE = "room";
  static constexpr const char* NO_REPLAY_ID = "replayId == null";
  // What GET_RECORDS throws for another type ({0}).
  static constexpr const char* UNSUPPORTED_TYPE = "record.get.records do not support the type of \"{0}\".";

  ~RecordsController() override;

  void InitApi();
  // Raises SHOW_RECORDS {type "room", id}.
  void ShowRecords(const std::string& id);

  // The text after the second-to-last '_' (keeping the last one); the whole id when it has
  // fewer than two.
  static std::string ParseProtosKey(const std::string& id);
  // "downloaded" and "replayState" (1 cached, 0 downloadable, -1 no "replayId"); a null
  // round is left alone.
  static void ProcessRoundReplay(const JsonObjectPtr& round);
  // The configured game ids (the current scene's "recordConfig", else the general one);
  // null without a "games" array.
  JsonArrayPtr GameIds() const;

  void OnGetRecords(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetRooms(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetRecordRounds(Store* sender, ObserverCallbackEventArgs& e);
  void OnGetRounds(Store* sender, ObserverCallbackEventArgs& e);
  void OnDownloadReplay(Store* sender, ObserverCallbackEventArgs& e);
  void OnReplay(Store* sender, ObserverCallbackEventArgs& e);

 private:
  friend class SingletonStore<RecordsController>;
  RecordsController();

  // Players renamed and merged with their final results, "isOwner", "config" parsed.
  static JsonArrayPtr ProcessRecords(const JsonObjectPtr& answer);
  // Each round's "recordData" merged into copies of the players, its replay state set.
  static JsonArrayPtr ProcessRounds(const JsonObjectPtr& answer, const JsonArrayPtr& players);
  // Appends the page's records whose "_id" the list lacks; the page then holds the stored
  // object in place of each it already had.
  static void AppendPage(const JsonArrayPtr& stored, const JsonArrayPtr& page);

  // One answer of `key` with that identity reaches `then`, once; a request that fails at the
  // server drops its waiting handler (DropWaiting).
  void Await(const std::string& key, int32_t identity, std::function<void(const JsonObjectPtr&)> then);
  void DropWaiting(const std::string& key, int32_t identity);

  void RequestProtos(const std::string& address, std::string bytes, JsonObjectPtr round, int32_t targetUid);
  void PlayReplay(const std::string& address, const std::string& protosCacheKey, const std::string& bytes,
                  const JsonObjectPtr& answer, const JsonObjectPtr& round, int32_t targetUid);

  std::map<std::pair<std::string, int32_t>, ObserverPtr> _waiting;
};

// A store a records window can name as its scope: asks for the first page of the general
// list once and shows "Loading" until its own answer arrives.
class RoomCardHistoryData : public Store {
 public:
  static constexpr const char* LOADING = "Loading";
  RoomCardHistoryData();
  ~RoomCardHistoryData() override;

 private:
  int32_t _identity = 0;
  ObserverPtr _observer;
};

}  // namespace qemo
