// The records service against a scripted game server: which route and message each list
// request sends, how pages are stored (replaced, appended in place, a page sent twice kept
// once), how records and rounds are prepared, and the replay: download reports, the schema
// request and its cache, and what a broken schema or file costs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "core/script_value.h"
#include "lobby/services/records_controller.h"
#include "lobby/services/user_fixture.h"
#include "net/wire/protobuf_schema.h"
#include "services/cache.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Plays the records service against scripted answers: record lists paged in the store, rounds
// merged onto a record, and replays whose file and schema are fetched, cached and decoded. List
// tests raise a request, answer its route and compare store and events. Replay tests also step the
// runtime until the schema request is out or the download has ended. A patched
// BoardController.Replay notes the decoded records instead of showing them, and the cache carries
// files and schemas from one replay to the next.
constexpr const char* PROBE = R"("cmds": [{"type": "probe"}])";

// The schema the server gives: table messages as a shared type.
constexpr const char* PROTOS = R"({"recordData": {"repeated Step records": 1},
  "message Step": {"optional string route": 1, "optional sInt32 count": 2}})";

class RecordsControllerTest : public test::UserTest {
 protected:
  RecordsControllerTest() {
    records = RecordsController::Instance();
    for (const char* key : {RecordsController::GOT_RECORDS, RecordsController::GOT_RECORD_ROUNDS}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events += std::string(events.empty() ? "" : " | ") + key + " " + WriteJson(e.Context.Json());
      });
    }
    Store::Root()->Register(this, RecordsController::DOWNLOADED_REPLAY, [this](Store*, ObserverCallbackEventArgs& e) {
      // The report travels as a C++ object, not as JSON, so it is fetched by its type. The ASSERT
      // leaves the handler before a null is dereferenced.
      const ReplayDownload* report = e.Context.Get<ReplayDownload>();
      ASSERT_NE(report, nullptr);
      // The report is copied but its operation is shared, so an older entry shows the operation's
      // present state, not the state at the time of the report.
      reports.push_back(*report);
    });
    // Takes the place of the board: argument 0 is the array of decoded records and argument 1 the
    // target's uid, both turned back from script values.
    PatchSlots::Install("BoardController.Replay", [this](const ScriptValue&, std::vector<ScriptValue>& args) {
      replays.push_back(WriteJson(JsonValue(FromScript<JsonArrayPtr>(args.at(0)))) + " target " +
                        std::to_string(FromScript<int32_t>(args.at(1))));
      return ScriptValue();
    });
  }
  // The patches outlive the fixture unless removed, and the replay patch holds `this`; the next
  // test could otherwise call into a destroyed object. This also removes the patch a single test
  // installs.
  ~RecordsControllerTest() override { PatchSlots::RemoveAll(); }

  std::string TakeEvents() { return std::exchange(events, ""); }
  void Get(const std::string& context) { Store::Root()->Do(RecordsController::GET_RECORDS, ParseJsonObject(context)); }
  // A replay file on disk, named like the server's ("<record>-<round>_qemo_1").
  std::string ReplayFile(const std::string& name, const std::string& bytes) {
    // The name ends the path so that its last parts give the schema key: "replays-r1-1_qemo_1"
    // gives "qemo_1".
    const fs::path path = fs::path(Cache::DIRECTORY_PATH()).parent_path() / ("replays-" + name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its address is returned. Binary mode keeps the encoded bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return "file://" + path.string();
  }
  static std::string Encoded(const std::string& records) {
    // Encodes with the same schema that the server's answer will carry, so the service can decode
    // the bytes. The array is first wrapped as the "records" member of the message.
    return net::ProtobufSchema::FromJson(ParseJsonObject(PROTOS))
        .Encode("recordData", *ParseJsonObject(R"({"records": )" + records + "}"));
  }
  void StepUntilDone() {
    // At most 200 rounds, each 0.125 seconds of runtime time and at least 2 ms of real time.
    // Running out of rounds is no failure here, so the caller has to check the last report.
    // Testing for an empty list first keeps back() from being called on one.
    for (int i = 0; i < 200 && (reports.empty() || !reports.back().operation->Done()); ++i) {
      runtime->Step(0.125);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  size_t SentCount(const std::string& route) {
    size_t count = 0;
    // The comparison is made before the +=, and true adds 1.
    for (const auto& s : clients.Newest().sent) count += s.route == route;
    return count;
  }
  // Steps until one more request went out on the route (or a replay happened without one).
  void StepUntilSent(const std::string& route, size_t replaysBefore) {
    // Counted on entry, so requests of earlier replays do not end the wait. One sent before this
    // call is not noticed either, and the loop then runs through all its rounds.
    const size_t before = SentCount(route);
    for (int i = 0; i < 200 && SentCount(route) == before && replays.size() == replaysBefore; ++i) {
      runtime->Step(0.125);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Held but not owned, for calls that do not go through the store, such as GameIds.
  RecordsController* records = nullptr;
  std::string events;
  std::vector<ReplayDownload> reports;
  // One text per replay: the decoded records as JSON, then " target " and the uid.
  std::vector<std::string> replays;
};

// The rows share one store and run in order: the first leaves four records in "records.room", and
// the third replaces them with one.
TEST_F(RecordsControllerTest, ListRequestsPickTheRouteAndCursorAndStoreTheirPages) {
  LoggedIn();
  Store::Root()->Set("resource.recordConfig", ParseJson(R"({"games": [{"id": "qemo"}]})"));
  Store::Root()->Set("records.room", ParseJson(R"([{"_id": "a"}, {"_id": "b"}, {"_id": "c"}])"));
  Store::Root()->Set("records.roomR7", ParseJson(R"([])"));
  struct Case {
    const char* context;
    const char* route;
    const char* message;
    // The room code is appended to the general path, "records.room" plus "R7", so a room's list
    // never mixes with the general one.
    const char* path;
    const char* stored;  // the list after the answer [{"_id": "n"}]
  };
  const Case cases[] = {
      // Continuing the general list sends the last stored id and appends in place.
      {R"({"identity": 5, "type": "room", "next": true})", RecordsController::RECORDS_ROUTE,
       R"({"games":["qemo"],"last":"c"})", "records.room", R"([{"_id":"a"},{"_id":"b"},{"_id":"c"},{"_id":"n"}])"},
      // A room code goes by code, into that room's list; an empty list starts anew.
      {R"({"identity": 6, "type": "room", "id": "R7", "next": true})", RecordsController::RECORDS_BY_CODE_ROUTE,
       R"({"games":["qemo"],"code":"R7"})", "records.roomR7", R"([{"_id":"n"}])"},
      // No "next": the general list is replaced.
      {R"({"identity": 7, "type": "room"})", RecordsController::RECORDS_ROUTE, R"({"games":["qemo"]})", "records.room",
       R"([{"_id":"n"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    int notices = 0;
    // The counter's address serves as the observer, which lets this handler be unregistered
    // without touching the fixture's own.
    Store::Root()->Updated(&notices, c.path, [&notices](Store*, ObserverCallbackEventArgs&) { ++notices; });
    // Reset after registering, so that a call made by registering itself is not counted.
    notices = 0;
    Get(c.context);
    EXPECT_EQ(SentMessage(c.route), c.message);
    // "next" alone does not mean appending: the list of room R7 is empty, so its page is stored as
    // a new list and does give a notice.
    const bool appending = std::string(c.context).find("\"next\": true") != std::string::npos &&
                           std::string(c.path) == "records.room";
    Answer(c.route, R"({"code": 200, "records": [{"_id": "n", "players": []}]})");
    // The answered record gains further members when it is prepared, so only the ids are put
    // together for the comparison.
    std::string ids = "[";
    for (const JsonValue& r : *Store::Root()->GetArray(c.path)) {
      ids += std::string(ids.size() > 1 ? "," : "") + R"({"_id":)" + WriteJson(r.Object()->Get("_id")) + "}";
    }
    EXPECT_EQ(ids + "]", c.stored);
    EXPECT_EQ(notices, appending ? 0 : 1) << "a later page is appended without a change notice";
    const std::string event = TakeEvents();
    EXPECT_NE(event.find(R"("records":[{"_id":"n")"), std::string::npos) << "only this page: " << event;
    // The handler refers to `notices`, which ends with this round of the loop, so it has to go
    // before that.
    Store::Root()->Unregister(&notices);
  }
}

// Records are matched by "_id" and the stored one wins. The list starts with "a", the first answer
// adds "b" and the second adds nothing, which makes 2.
TEST_F(RecordsControllerTest, APageAnsweredTwiceIsStoredOnceAndTheEventHoldsTheStoredRecords) {
  LoggedIn();
  Store::Root()->Set("records.room", ParseJson(R"([{"_id": "a"}])"));
  // Kept as a pointer, since the checks below ask for the same object and not for equal content.
  const JsonObjectPtr first = Store::Root()->GetArray("records.room")->at(0).Object();
  // Two drag ends at the bottom: the same cursor twice.
  Get(R"({"identity": 1, "type": "room", "next": true})");
  Get(R"({"identity": 2, "type": "room", "next": true})");
  const auto& sent = clients.Newest().sent;
  const std::string page = R"({"code": 200, "records": [{"_id": "a", "players": []}, {"_id": "b", "players": []}]})";
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i].route == RecordsController::RECORDS_ROUTE) clients.Newest().Answer(i, ParseJsonObject(page));
  }
  Frames(1);
  const JsonArrayPtr stored = Store::Root()->GetArray("records.room");
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->at(0).Object(), first) << "the record already stored stays the same object";
  // Rounds fetched for the second page's "b" land on the stored record.
  Store::Root()->Register(this, RecordsController::GOT_RECORDS, [&](Store*, ObserverCallbackEventArgs& e) {
    // The third page repeats "a" and "b", and the event must show the stored objects rather than
    // the ones just parsed; otherwise changes to a shown record would miss the list.
    const JsonArrayPtr shown = JsonUtil::GetArray(e.Context.Object(), "records");
    ASSERT_EQ(shown->size(), 2u);
    EXPECT_EQ(shown->at(0).Object(), first);
    EXPECT_EQ(shown->at(1).Object(), stored->at(1).Object());
  });
  Get(R"({"identity": 3, "type": "room", "next": true})");
  Answer(RecordsController::RECORDS_ROUTE, page);
  EXPECT_EQ(Store::Root()->GetArray("records.room")->size(), 2u);
}

// "avatar" becomes "portrait", "isOwner" comes from comparing the uid with "ownerUid", and the
// "config" text becomes an object. A config that does not parse costs only itself: the record
// stays in the list with null there.
TEST_F(RecordsControllerTest, RecordsArePreparedForTheWindows) {
  LoggedIn();
  Get(R"({"identity": 4, "type": "room"})");
  // "finalRecordData" lists uid 2 first while "players" lists uid 1 first. Joined by position, uid
  // 1 would get the score 5; joined by uid it gets -5.
  Answer(RecordsController::RECORDS_ROUTE, std::string(R"({"code": 200, "records": [
    {"_id": "r1", "ownerUid": 2, "config": "{\"maxRound\": 2}",
     "players": [{"uid": 1, "avatar": "http://a/1"}, {"uid": 2, "avatar": "http://a/2"}],
     "finalRecordData": [{"uid": 2, "score": 5, "rank": 1}, {"uid": 1, "score": -5, "rank": 2}]},
    {"_id": "r2", "ownerUid": 9, "config": "{broken", "players": [{"uid": 3}]}], )") + PROBE + "}");
  EXPECT_EQ(At("records.room[0].players"),
            R"([{"uid":1,"portrait":"http://a/1","isOwner":false,"score":-5,"rank":2},)"
            R"({"uid":2,"portrait":"http://a/2","isOwner":true,"score":5,"rank":1}])");
  EXPECT_EQ(At("records.room[0].config"), R"({"maxRound":2})");
  EXPECT_EQ(At("records.room[1].config"), "null") << "a config that does not parse";
  EXPECT_EQ(log.Count(LogLevel::Warning, "record r2: \"config\" is no JSON object"), 1u);
  EXPECT_EQ(probes, 1);
}

// The refusal is logged as an exception and does not reach the caller; -1 means that nothing went
// out on the route.
TEST_F(RecordsControllerTest, AnotherTypeIsRefusedByNameAndSendsNothing) {
  LoggedIn();
  Get(R"({"identity": 4, "type": "mail"})");
  EXPECT_EQ(Sent(RecordsController::RECORDS_ROUTE), -1);
  EXPECT_EQ(log.Count(LogLevel::Exception, "record.get.records do not support the type of \"mail\"."), 1u);
}

// The handler waiting for identity 4 must go with the failed answer, or a later result with the
// same identity would be announced as if it belonged to this request.
TEST_F(RecordsControllerTest, AFailedAnswerRunsItsCommandsAndDropsItsWaitingHandler) {
  LoggedIn();
  Get(R"({"identity": 4, "type": "room"})");
  Answer(RecordsController::RECORDS_ROUTE, std::string(R"({"code": 500, )") + PROBE + "}");
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(TakeEvents(), "");
  // A late rooms answer with that identity finds no one waiting.
  Store::Root()->Do(RecordsController::GOT_ROOMS, ParseJsonObject(R"({"identity": 4, "records": []})"));
  EXPECT_EQ(TakeEvents(), "");
}

TEST_F(RecordsControllerTest, TheScenesGamesWinOverTheGeneralOnes) {
  // Gives the current scene the id "qemo" without any navigation, so the scene's settings are
  // looked up under "resource.qemo".
  PatchSlots::Install("Navigation.CurrentSceneContextSceneId",
                      [](const ScriptValue&, std::vector<ScriptValue>&) { return ToScript(std::string("qemo")); });
  Store::Root()->Set("resource.recordConfig", ParseJson(R"({"games": [{"id": "x"}]})"));
  EXPECT_EQ(WriteJson(JsonValue(records->GameIds())), R"(["x"])");
  Store::Root()->Set("resource.qemo", ParseJson(R"({"recordConfig": {"games": [{"id": "a"}, {"id": "b"}]}})"));
  EXPECT_EQ(WriteJson(JsonValue(records->GameIds())), R"(["a","b"])");
  // A number in place of the scene's settings counts as none, so the general games are used again.
  Store::Root()->Set("resource.qemo.recordConfig", JsonValue(3));
  EXPECT_EQ(WriteJson(JsonValue(records->GameIds())), R"(["x"])") << "only an object is the scene's";
  Store::Root()->Set("resource.recordConfig", ParseJson("{}"));
  // With no games in either place the result is null, not an empty array; a list request then
  // sends "games":null.
  EXPECT_EQ(records->GameIds(), nullptr);
}

// Scores are joined by uid, so the reversed order in round 1 does no harm. Uid 2 is missing in
// round 2 and gets no score there, and round 3 has players without scores.
TEST_F(RecordsControllerTest, RoundsMergeCopiesOfThePlayersAndLandOnTheRecord) {
  LoggedIn();
  const std::string cached = "http://h/replays/r1-2_qemo_1";
  // The bytes are no real replay; an entry under the round's address is enough to make it
  // "downloaded".
  Cache::SaveString(cached, "bytes");
  const JsonObjectPtr record =
      ParseJsonObject(R"({"_id": "r1", "players": [{"uid": 1, "nickname": "A"}, {"uid": 2, "nickname": "B"}]})");
  const std::string playersBefore = WriteJson(record->Get("players"));
  // The record object itself is passed and receives the rounds, while only its "_id" is sent.
  Store::Root()->Do(RecordsController::GET_RECORD_ROUNDS, MakeObject({{"identity", 8}, {"record", record}}));
  EXPECT_EQ(SentMessage(RecordsController::ROUNDS_ROUTE), R"({"_id":"r1"})");
  Answer(RecordsController::ROUNDS_ROUTE, R"({"code": 200, "rounds": [
    {"round": 1, "replayId": "http://h/replays/r1-1_qemo_1", "recordData": [{"uid": 2, "score": 3}, {"uid": 1, "score": -3}]},
    {"round": 2, "replayId": "http://h/replays/r1-2_qemo_1", "recordData": [{"uid": 1, "score": 4}]},
    {"round": 3, "recordData": []}]})");
  // "replayState" is -1 without an address, 0 with an address whose file is not cached, and 1 with
  // a cached file, as the three rounds show in the order 0, 1, -1.
  EXPECT_EQ(WriteJson(record->Get("rounds")),
            R"([{"round":1,"replayId":"http://h/replays/r1-1_qemo_1","players":[{"uid":1,"nickname":"A","score":-3},)"
            R"({"uid":2,"nickname":"B","score":3}],"downloaded":false,"replayState":0},)"
            R"({"round":2,"replayId":"http://h/replays/r1-2_qemo_1","players":[{"uid":1,"nickname":"A","score":4},)"
            R"({"uid":2,"nickname":"B"}],"downloaded":true,"replayState":1},)"
            R"({"round":3,"players":[{"uid":1,"nickname":"A"},{"uid":2,"nickname":"B"}],"downloaded":false,"replayState":-1}])");
  // If the rounds shared the player objects, the 4 of round 2 would overwrite the -3 that uid 1
  // has in round 1, and the scores would show on the record too.
  EXPECT_EQ(WriteJson(record->Get("players")), playersBefore) << "the caller's players are left alone";
  EXPECT_EQ(TakeEvents().rfind(std::string(RecordsController::GOT_RECORD_ROUNDS) + R"( {"identity":8,"rounds":[)", 0), 0u);
}

// The key is made of the last two parts between underscores: "a_b_c" gives "b_c", and "a__b" has
// an empty middle part and gives "_b". With one underscore or none the whole id is the key.
TEST_F(RecordsControllerTest, SchemaKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"a_b_c", "b_c"},
      {"a_b", "a_b"},
      {"http://h/replays/x_y/r1-2_qemo_1", "qemo_1"},
      {"noUnderscore", "noUnderscore"},
      {"_lead", "_lead"},
      {"a__b", "_b"},
  };
  for (const auto& [id, key] : cases) EXPECT_EQ(RecordsController::ParseProtosKey(id), key) << id;
}

// Nothing is stepped or answered: the report arrives while Do runs, with an operation that has
// already ended.
TEST_F(RecordsControllerTest, ARoundWithoutAddressReportsOneErrorAtOnce) {
  Store::Root()->Do(RecordsController::DOWNLOAD_REPLAY, ParseJsonObject(R"({"identity": 3, "round": {"round": 1}})"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].identity, 3);
  EXPECT_EQ(reports[0].operation->State(), OperationState::Errored);
  EXPECT_EQ(reports[0].operation->ResultText(), "replayId == null");
}

TEST_F(RecordsControllerTest, ADownloadReportsEachFrameAndEndsWithTheRoundCached) {
  const std::string address = ReplayFile("r1-1_qemo_1", Encoded(R"([{"route": "onTable", "count": 1}])"));
  const JsonObjectPtr round = MakeObject({{"round", 1}, {"replayId", address}});
  // The address is known but its file is not cached yet, so the state starts at 0; the download
  // has to turn it into 1.
  RecordsController::ProcessRoundReplay(round);
  EXPECT_EQ(JsonUtil::Get<int32_t>(round, "replayState"), 0);
  Store::Root()->Do(RecordsController::DOWNLOAD_REPLAY, MakeObject({{"identity", 12}, {"round", round}}));
  StepUntilDone();
  // Without a report the loop below would check nothing and back() would have nothing to return.
  ASSERT_FALSE(reports.empty());
  for (const ReplayDownload& r : reports) {
    EXPECT_EQ(r.identity, 12);
    EXPECT_EQ(r.operation, reports[0].operation) << "one operation for every report";
  }
  ASSERT_EQ(reports.back().operation->State(), OperationState::Successful);
  // Given a pointer, any_cast returns null for another type instead of throwing, and the type must
  // match exactly.
  const auto* result = std::any_cast<JsonObjectPtr>(&reports.back().operation->Result);
  ASSERT_NE(result, nullptr);
  // Compares pointers: the result is the caller's own round, which the download has updated in
  // place.
  EXPECT_EQ(*result, round);
  EXPECT_EQ(JsonUtil::Get<int32_t>(round, "replayState"), 1);
  EXPECT_TRUE(JsonUtil::Get<bool>(round, "downloaded"));
}

TEST_F(RecordsControllerTest, AReplayDecodesTheFileAndASecondOneAsksForNothing) {
  LoggedIn();
  // The second record has no "route" and a negative count, so the replay shows that a missing
  // member stays missing and that the sign survives the encoding.
  const std::string address = ReplayFile("r1-2_qemo_1", Encoded(R"([{"route": "onTable", "count": 1}, {"count": -2}])"));
  const JsonObjectPtr round = MakeObject({{"round", 2}, {"replayId", address}});
  // The round's address wins over "id".
  Store::Root()->Do(RecordsController::REPLAY, MakeObject({{"round", round}, {"id", "http://elsewhere/x_y_z"}, {"targetUid", 7}}));
  StepUntilSent(RecordsController::PROTOS_ROUTE, 0);
  // The key comes from the round's address; the "id" would have given "y_z".
  EXPECT_EQ(SentMessage(RecordsController::PROTOS_ROUTE), R"({"key":"qemo_1"})");
  // "protos" is a JSON text inside a JSON string, so PROTOS is written once more as a string
  // value, which escapes its quotes.
  Answer(RecordsController::PROTOS_ROUTE,
         R"({"code": 200, "protos": )" + WriteJson(JsonValue(std::string(PROTOS))) + ", " + PROBE + "}");
  ASSERT_EQ(replays.size(), 1u);
  EXPECT_EQ(replays[0], R"([{"route":"onTable","count":1},{"count":-2}] target 7)");
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(JsonUtil::Get<int32_t>(round, "replayState"), 1);
  // Again, by its address and without a target: file and schema come from the cache, and
  // the cached answer's commands run again.
  const size_t sentBefore = clients.Newest().sent.size();
  Store::Root()->Do(RecordsController::REPLAY, MakeObject({{"id", address}}));
  // No message goes out on a route called "(none)", so only the second replay or the limit of
  // rounds ends this wait.
  StepUntilSent("(none)", 1);
  ASSERT_EQ(replays.size(), 2u);
  EXPECT_EQ(replays[1], R"([{"route":"onTable","count":1},{"count":-2}] target 0)");
  // Counts the messages of all routes, so no other request may go out either.
  EXPECT_EQ(clients.Newest().sent.size(), sentBefore);
  EXPECT_EQ(probes, 2);
}

// What is sound stays cached: a bad schema leaves the file, and a bad file leaves the schema. The
// next attempt then fetches only the part that failed.
TEST_F(RecordsControllerTest, ABrokenSchemaOrFileGivesOneWarningAndDropsOnlyWhatIsAtFault) {
  LoggedIn();
  struct Case {
    const char* name;
    // A std::string, because encoded bytes may contain zeros, at which a plain character pointer
    // would end.
    std::string bytes;
    std::string protos;  // the answer's "protos" member, as JSON
    const char* warning;
    bool schemaKept;
    bool fileKept;
  };
  const std::string good = Encoded(R"([{"count": 1}])");
  // The run is not restarted between the cases, so each has its own file name and with it its own
  // schema key, "s1_1" to "s5_1". With a shared key, the schema kept by the fourth case would
  // spare the fifth its request.
  const Case cases[] = {
      {"a_s1_1", good, R"("{not json")", "member \"protos\" is no usable schema", false, true},
      {"a_s2_1", good, R"("{\"recordData\": {\"required bogus x\": 1}}")", "member \"protos\" is no usable schema",
       false, true},
      {"a_s3_1", good, "5", "member \"protos\" is no usable schema", false, true},
      {"a_s4_1", "\x0a\x05\x10", WriteJson(JsonValue(std::string(PROTOS))), "is no \"recordData\" message", true, false},
      {"a_s5_1", "", WriteJson(JsonValue(std::string(PROTOS))), "it holds no \"records\"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = ReplayFile(c.name, c.bytes);
    const JsonObjectPtr round = MakeObject({{"round", 1}, {"replayId", address}});
    // The log keeps growing over the cases, so the counts are compared with those from before the
    // request. The general count shows that no second warning came, the other that it was the
    // expected one.
    const size_t warnings = log.Count(LogLevel::Warning, "RecordsController:");
    const size_t named = log.Count(LogLevel::Warning, c.warning);
    probes = 0;
    Store::Root()->Do(RecordsController::REPLAY, MakeObject({{"round", round}}));
    StepUntilSent(RecordsController::PROTOS_ROUTE, replays.size());
    const std::string key = RecordsController::ParseProtosKey(address);
    Answer(RecordsController::PROTOS_ROUTE, R"({"code": 200, "protos": )" + c.protos + ", " + PROBE + "}");
    EXPECT_TRUE(replays.empty());
    EXPECT_EQ(probes, 1) << "the commands still run";
    EXPECT_EQ(log.Count(LogLevel::Warning, "RecordsController:"), warnings + 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), named + 1) << AllLog();
    // The schema is cached under the route followed directly by the message sent.
    EXPECT_EQ(Cache::Contains(std::string(RecordsController::PROTOS_ROUTE) + R"({"key":")" + key + "\"}"), c.schemaKept);
    EXPECT_EQ(Cache::Contains(address), c.fileKept);
    // The round's state follows the file and not the replay: 1 although nothing was played, and
    // back to 0 once the file is dropped.
    EXPECT_EQ(JsonUtil::Get<int32_t>(round, "replayState"), c.fileKept ? 1 : 0);
  }
}

// Only an "id" is given, without a round; its last two parts make the key "t_1". The commands run
// although the answer fails.
TEST_F(RecordsControllerTest, ASchemaAnswerOtherThan200IsNotCachedAndPlaysNothing) {
  LoggedIn();
  const std::string address = ReplayFile("b_t_1", Encoded(R"([{"count": 1}])"));
  Store::Root()->Do(RecordsController::REPLAY, MakeObject({{"id", address}}));
  StepUntilSent(RecordsController::PROTOS_ROUTE, 0);
  Answer(RecordsController::PROTOS_ROUTE, std::string(R"({"code": 404, )") + PROBE + "}");
  EXPECT_TRUE(replays.empty());
  EXPECT_EQ(probes, 1);
  EXPECT_FALSE(Cache::Contains(std::string(RecordsController::PROTOS_ROUTE) + R"({"key":"t_1"})"));
}

TEST_F(RecordsControllerTest, TheHistoryStoreLoadsUntilItsOwnAnswer) {
  LoggedIn();
  // The test raises no list request itself: creating the store by its type's name sends one, and
  // the store is loading from then on.
  std::unique_ptr<Store> history = Store::Create("RoomCardHistoryData");
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(history->GetBool(RoomCardHistoryData::LOADING));
  // No record settings are stored in this test, hence the null games.
  EXPECT_EQ(SentMessage(RecordsController::RECORDS_ROUTE), R"({"games":null})");
  // An event made by hand with an identity that is not the store's own; taking it would end the
  // loading before the store's list has come.
  Store::Root()->Do(RecordsController::GOT_RECORDS, ParseJsonObject(R"({"identity": -5, "records": []})"));
  EXPECT_TRUE(history->GetBool(RoomCardHistoryData::LOADING)) << "another asker's answer";
  Answer(RecordsController::RECORDS_ROUTE, R"({"code": 200, "records": []})");
  EXPECT_FALSE(history->GetBool(RoomCardHistoryData::LOADING));
}

}  // namespace
}  // namespace qemo
