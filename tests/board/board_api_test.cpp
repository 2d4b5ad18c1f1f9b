// The board's API keys: each invoked on the root store ends as one table action on the
// game server's action route, with the answer turned into "board.done" or a way back to
// the lobby; and the chat relay from the server's action pushes.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "net/commands/command_controller.h"
#include "store/store_path.h"

namespace qemo::test {
namespace {

// Drives the board through the root store and compares, as text, what leaves for the server and
// what comes back as store events. A test calls Invoke with a key and a JSON context, then reads
// Sent() for the requests and Events() for the raised keys among those the constructor listens to.
// Both give what has gathered since they were last read, so tests call them with the result unused
// to discard the noise of a setup step. Answers are played in by AnswerNewest, and server pushes
// by Initial, Later and Act, whose push counts must follow one another.
class BoardApiTest : public BoardTableTest {
 protected:
  BoardApiTest() {
    // The scene id that the expected actions carry when the context names none; a context with its
    // own sceneId, as in the "qemo" row of the first test, keeps it.
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "sy"}}));
    // Events() can show only keys listened to here, so an expected "" proves silence for these
    // keys and for no others.
    for (const char* key : {BoardKeys::DONE, BoardKeys::DECLARE_SUCCESSFULLY,
                            BoardKeys::VOTE_SUCCESSFULLY, BoardKeys::EMOTED, BoardKeys::SPOKEN,
                            BoardKeys::SEND_EMOJI, StorePath::USER_GO_BACK_LOBBY}) {
      Listen(key);
    }
  }
  // Done here and not in the constructor because gtest's ASSERT macros need a function returning
  // void; a fatal failure in SetUp also keeps the test body from running.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }
  // An empty string stands for no context at all, which differs from one that parses to a
  // non-object such as "[1]". The step afterwards lets the runtime run once, so that Sent() and
  // Events() can be read directly after the call.
  void Invoke(const std::string& key, const std::string& context) {
    Store::Root()->Do(key, context.empty() ? Context() : Context(ParseJson(context)));
    runtime.Step(0.125);
  }
  static std::string Action(const std::string& message) { return std::string("game.handler.action ") + message; }
};

TEST_F(BoardApiTest, EveryKeySendsItsActionType) {
  struct Case {
    const char* key;
    const char* context;
    const char* sent;
  } cases[] = {
      {"board.ready", "", R"({"sceneId":"sy","type":"ready"})"},
      {"board.start", "", R"({"sceneId":"sy","type":"start"})"},
      {"board.scramble.banker", R"({"status":2})", R"({"sceneId":"sy","type":"scrambleForDealer","action":{"status":2}})"},
      {"board.bet", R"({"bet":5})", R"({"sceneId":"sy","type":"bet","action":{"bet":5}})"},
      {"board.leave", "", R"({"sceneId":"sy","type":"leave"})"},
      {"board.takeOver", R"({"enable":true})", R"({"sceneId":"sy","type":"takeOver"})"},
      {"board.takeOver", R"({"enable":false})", R"({"sceneId":"sy","type":"cancelTakenOver"})"},
      {"board.add.robot", "", R"({"sceneId":"sy","type":"addRobot"})"},
      {"board.update.robot", "", R"({"sceneId":"sy","type":"updateRobot"})"},
      {"board.emote", R"({"key":"k1"})", R"({"sceneId":"sy","type":"chat","action":{"type":"emote","key":"k1"}})"},
      {"board.emote", R"({"type":"x","key":"k1"})", R"({"sceneId":"sy","type":"chat","action":{"type":"x","key":"k1"}})"},
      {"board.speak", R"({"url":"u","fileName":"f","duration":1.5})",
       R"({"sceneId":"sy","type":"chat","action":{"type":"speak","url":"u","fileName":"f","duration":1.5}})"},
      {"board.chat", R"({"type":"text","text":"hi"})", R"({"sceneId":"sy","type":"chat","action":{"type":"text","text":"hi"}})"},
      {"board.focus", R"({"on":false})", R"({"sceneId":"sy","type":"focus","action":{"on":false}})"},
      {"board.call", R"({"value":3})", R"({"sceneId":"sy","type":"call","action":{"value":3}})"},
      {"board.rematch", "", R"({"sceneId":"sy","type":"rematch"})"},
      {"board.do", R"({"identity":7,"type":"ready"})", R"({"sceneId":"sy","type":"ready"})"},
      {"board.do", R"({"sceneId":"qemo","type":"ready","extra":1})", R"({"sceneId":"qemo","type":"ready","extra":1})"},
      // A context that is not an object reads as one without members.
      {"board.do", "[1]", R"({"sceneId":"sy"})"},
      {"board.takeOver", "3", R"({"sceneId":"sy","type":"cancelTakenOver"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.context);
    Invoke(c.key, c.context);
    // The whole text is compared, so the order of the members counts, and so would a second
    // request sent for the same key.
    EXPECT_EQ(Sent(), Action(c.sent));
  }
  // No request was answered in the loop, so this shows that sending alone raises none of the
  // listened keys.
  EXPECT_EQ(Events(), "");
}

// The command carries its action as JSON text inside a string value, and the text has to arrive as
// an object: "{\"bet\": 2}" goes out as {"bet":2}.
TEST_F(BoardApiTest, TheServersRoomActionCommandIsSentLikeAnyAction) {
  CommandController::Instance()->ProcessMessage(
      ParseJsonObject(R"({"cmds": [{"type": "roomAction", "strData": [{"key": "type", "values": ["bet"]},
                                                                       {"key": "action", "values": ["{\"bet\": 2}"]}]}]})"),
      "cmds");
  runtime.Step(0.125);
  EXPECT_EQ(Sent(), Action(R"({"sceneId":"sy","type":"bet","action":{"bet":2}})"));
}

TEST_F(BoardApiTest, SyncAsksForAnInitialMessageWhenForcedOrWithoutSteps) {
  // No initial message has come yet, so inited is false although forced is false as well.
  Invoke("board.sync", R"({"forced":false,"pushCount":12})");
  EXPECT_EQ(Sent(), Action(R"({"sceneId":"sy","type":"sync","action":{"inited":false,"pushCount":12}})"));
  // Gives the board its steps; from here on inited is simply the opposite of forced. The pushes
  // may send something of their own, which the Sent() below discards.
  Initial();
  Later("");
  Later("");
  Sent();
  struct Case {
    const char* context;
    const char* action;
  } cases[] = {
      {R"({"forced":false,"pushCount":12})", R"({"inited":true,"pushCount":12})"},
      {R"({"forced":true,"pushCount":12})", R"({"inited":false,"pushCount":12})"},
      {R"({"forced":false})", R"({"inited":true,"pushCount":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    Invoke("board.sync", c.context);
    EXPECT_EQ(Sent(), Action(std::string(R"({"sceneId":"sy","type":"sync","action":)") + c.action + "}"));
  }
}

// The identity stays on the client: it is missing from the sent action but comes back in
// board.done beside the response, so a caller can match the answer to its request. With code 500
// the lobby key is the only event, with no board.done before it.
TEST_F(BoardApiTest, AnAcceptedActionAnswersDoneAndARefusalGoesBackToTheLobby) {
  Invoke("board.do", R"({"identity":7,"type":"ready"})");
  AnswerNewest(R"({"code":200,"seat":2})");
  EXPECT_EQ(Events(), R"(board.done {"identity":7,"response":{"code":200,"seat":2}})");
  Invoke("board.ready", "");
  AnswerNewest(R"({"code":500})");
  EXPECT_EQ(Events(), "user.goBack.lobby null");
}

TEST_F(BoardApiTest, ActionsWaitUntilThePlayerIsLoggedInAndConnected) {
  // Puts the connection back to Connecting after SetUp had it online, so the action is held and
  // not lost.
  NetworkController::Instance()->SetState(NetworkState::Connecting);
  Invoke("board.ready", "");
  EXPECT_EQ(Sent(), "");
  NetworkController::Instance()->SetState(NetworkState::Connected);
  // The held action is sent by this call, made once the state is Connected.
  NetworkController::Instance()->RequestPendingRequests();
  EXPECT_EQ(Sent(), Action(R"({"sceneId":"sy","type":"ready"})"));
}

// The success events carry what their callers need to recognise them: the turn for a declaration
// (4 here, not the id 2) and the id for a vote.
TEST_F(BoardApiTest, DeclareAndVoteAnnounceTheirSuccessOnlyWhenAccepted) {
  Invoke("board.declare", R"({"turn":4,"id":2})");
  const std::string declared = Sent();
  EXPECT_NE(declared.find(R"("type":"make","action":{"turn":4,"id":2})"), std::string::npos) << declared;
  EXPECT_EQ(declared.find("identity"), std::string::npos) << declared;
  AnswerNewest(R"({"code":200})");
  // Searched for a part and not compared whole, because the same answer may raise other listened
  // keys such as board.done.
  const std::string done = Events();
  EXPECT_NE(done.find("board.declare.successfully 4"), std::string::npos) << done;

  Invoke("board.vote", R"({"id":"v1","value":1})");
  EXPECT_NE(Sent().find(R"("type":"vote","action":{"id":"v1","value":1})"), std::string::npos);
  AnswerNewest(R"({"code":200})");
  EXPECT_NE(Events().find(R"(board.vote.successfully "v1")"), std::string::npos);

  Invoke("board.vote", R"({"id":"v2","value":0})");
  AnswerNewest(R"({"code":403})");
  // Compared whole this time, so a refused vote is shown to raise no success event.
  EXPECT_EQ(Events(), "user.goBack.lobby null");
}

// Index 2 is a seat as the viewer sees it, and the board turns it into that seat's uid, 7. The
// discard's event for the viewer's own seat 0 is read with no answer given, so it doesn't wait for
// the server.
TEST_F(BoardApiTest, KickNamesTheSeatsPlayerAndDiscardEchoesAtOnce) {
  Initial(R"("players": [{"uid": 9, "cards": [11, 12, 13]}])");
  Events();
  Sent();
  Invoke("board.kick", R"({"index":2})");
  EXPECT_EQ(Sent(), Action(R"({"sceneId":"sy","type":"kick","action":{"uid":7}})"));
  Invoke("board.discard", R"({"cards":[12]})");
  EXPECT_EQ(Events(), R"(board.discarded {"index":0,"cards":[12]})");
  EXPECT_EQ(Sent(), Action(R"({"sceneId":"sy","type":"play","action":{"cards":[12]}})"));
}

TEST_F(BoardApiTest, TheChatRelayTurnsActionPushesIntoPlainEvents) {
  Initial();
  Events();
  // Seats: 9 at 0, 5 at 1, 7 at 2, 3 at 3.
  Act("{" + Counts(2, 1) + R"(, "action": {"type": "chat", "players": [
        {"uid": 5, "strData": [{"key": "type", "values": ["emote"]}, {"key": "key", "values": ["k1"]}]},
        {"uid": 7, "strData": [{"key": "type", "values": ["speak"]}, {"key": "url", "values": ["u"]},
                               {"key": "fileName", "values": ["f"]}],
                   "intData": [{"key": "duration", "values": [3]}]},
        {"uid": 3, "strData": [{"key": "type", "values": ["speak"]}],
                   "doubleData": [{"key": "duration", "values": [2.5]}]},
        {"uid": 8, "strData": [{"key": "type", "values": ["emote"]}]},
        {"uid": 3, "strData": [{"key": "type", "values": ["wave"]}]},
        {"uid": 3}, 17]}})");
  // Seven entries give four events. Uids 5, 7 and 3 become seats 1, 2 and 3, and uid 8 sits
  // nowhere, so it is still relayed but with index -1. The type "wave", the entry without a type
  // and the bare 17 raise nothing. A duration may come as intData or doubleData, and the whole
  // number 3 reads as 3.0.
  EXPECT_EQ(Events(),
            R"(board.emoted {"index":1,"key":"k1"} | )"
            R"(board.spoken {"index":2,"url":"u","fileName":"f","duration":3.0} | )"
            R"(board.spoken {"index":3,"url":null,"fileName":null,"duration":2.5} | )"
            R"(board.emoted {"index":-1,"key":null})");
  Act("{" + Counts(3, 2) + R"(, "action": {"type": "emoji", "strData": [{"key": "type", "values": ["egg"]}],
        "intData": [{"key": "source", "values": [5]}, {"key": "target", "values": [9]}]}})");
  // Source and target are turned from uids into seats too: 5 into 1 and 9 into 0.
  EXPECT_EQ(Events(), R"(Send.Emoji {"type":"egg","source":1,"target":0})");
  // Another type, or none, is counted and raises nothing.
  Act("{" + Counts(4, 3) + R"(, "action": {"type": "other"}})");
  Act("{" + Counts(5, 4) + R"(, "action": 3})");
  EXPECT_EQ(Events(), "");
  // The initial message is push 1 and the four action pushes are 2 to 5, so those that raised
  // nothing were counted as well.
  EXPECT_EQ(BoardTree::PushCount(), 5);
  // An action push out of order is not relayed.
  Act("{" + Counts(7, 6) + R"(, "action": {"type": "emoji"}})");
  // The push claims to follow number 6 while the board stands at 5, so the board asks for a sync
  // from 5 instead of relaying.
  EXPECT_EQ(Events(), R"(board.sync {"forced":false,"pushCount":5})");
}

TEST_F(BoardApiTest, ChatEventsHoldNothingBack) {
  Initial();
  // If a chat event could delay the table, this hold on board.emoted would keep the later step
  // from being applied and the state would not reach 40.
  Hold(BoardKeys::EMOTED, 5);
  Events();
  Act("{" + Counts(2, 1) + R"(, "action": {"type": "chat", "players": [
        {"uid": 5, "strData": [{"key": "type", "values": ["emote"]}, {"key": "key", "values": ["k"]}]}]}})");
  // The chat push was given count 2 by hand, so the fixture's own counter is moved on to 3;
  // otherwise Later would send a number out of sequence.
  next = 3;
  Later(R"("controls": {"playingState": 40})");
  EXPECT_EQ(BoardTree::StepIndex(), 2);
  EXPECT_EQ(BoardTree::State(), 40);
}

}  // namespace
}  // namespace qemo::test
