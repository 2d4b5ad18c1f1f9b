/*
 * Sends method calls by name to components in a small object tree and checks who is reached, how
 * the argument is converted, what is logged when nobody answers, and when delayed calls run. The
 * receiver types are registered before the tests start, and the fixture puts one receiver on each
 * of five objects. A receiver writes what it got to a note log, and Take returns those notes and
 * empties the log, so an expectation covers only what happened since the previous Take. Failures
 * are checked apart from this, through counts in the engine log.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/messages.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {

// A plain record handed over as a message argument.
struct Notice {
  std::string text;
};
using NoticePtr = std::shared_ptr<Notice>;

// Registered components; each notes "<object>.<method>[(argument)]".
class MessageReceiver : public Component {
 public:
  // A null notice is noted as "none", so a send without an argument can be told from one with an
  // empty text.
  void ShowNotice(NoticePtr notice) { Note(gameObject()->Name() + ".ShowNotice(" + (notice ? notice->text : "none") + ")"); }
  void Ping() { Note(gameObject()->Name() + ".Ping"); }
  void SetWindowData(JsonObjectPtr data) {
    Note(gameObject()->Name() + ".SetWindowData(" + (data ? WriteJson(data) : "null") + ")");
  }
  void Tell(std::string text) { Note(gameObject()->Name() + ".Tell(" + text + ")"); }
  // The exception must end up in the log as one failed receiver and must not leave the send.
  void Fail() { throw std::runtime_error("receiver failed"); }
  // Notes on both sides of the frame wait show whether the routine was only started or also
  // resumed.
  Routine Animate() {
    Note(gameObject()->Name() + ".Animate:first");
    co_await NextFrame();
    Note(gameObject()->Name() + ".Animate:second");
  }

  // Methods are found by the strings given here, not by their C++ names, so a renamed string
  // breaks the sends that use it.
  static void Bind(ClassBinder<MessageReceiver>& c) {
    c.Method("Ping", &MessageReceiver::Ping)
        .Method("SetWindowData", &MessageReceiver::SetWindowData)
        .Method("Tell", &MessageReceiver::Tell)
        .Method("ShowNotice", &MessageReceiver::ShowNotice)
        .Method("Fail", &MessageReceiver::Fail)
        .Method("Animate", &MessageReceiver::Animate);
  }
};

// Inherits its methods from the registered base.
class DerivedReceiver : public MessageReceiver {};

// The pointer is not used; its initializer runs for the registration it performs. The base is
// registered ahead of the class that inherits its methods.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(MessageReceiver, Component, "Test.MessageReceiver");
  ENGINE_CLASS(DerivedReceiver, MessageReceiver, "Test.DerivedReceiver");
});

namespace {

class MessagesTest : public EngineTest {
 protected:
  // root ─┬─ middle ─┬─ leaf
  //       │          └─ hidden (inactive)
  //       └─ sibling
  MessagesTest() {
    // Creation order matters: it fixes the order of siblings, which the broadcast expectations
    // rely on.
    root = Make("root", nullptr);
    middle = Make("middle", root);
    leaf = Make("leaf", middle);
    hidden = Make("hidden", middle);
    hidden->SetActive(false);
    sibling = Make("sibling", root);
  }
  // Adds the derived type, so the sends in these tests go through inherited methods, and a lookup
  // by the base type still finds the component.
  GameObject* Make(const char* name, GameObject* parent) {
    GameObject* o = runtime.CreateObject(name, parent);
    o->AddComponent<DerivedReceiver>();
    return o;
  }
  GameObject* root;
  GameObject* middle;
  GameObject* leaf;
  GameObject* hidden;
  GameObject* sibling;
};

TEST_F(MessagesTest, MessagesReachTheRightObjects) {
  struct Case {
    const char* name;
    // Default arguments do not apply through a function pointer, so the loop has to pass all four.
    void (*send)(GameObject*, std::string_view, const Argument&, bool);
    const char* target;
    const char* expected;
  };
  // A direct send reaches an inactive object, while a broadcast from middle skips hidden. Upwards
  // runs from the target to the root, and a broadcast visits a parent before its children.
  const Case cases[] = {
      {"send", &SendMessage, "middle", "middle.Ping"},
      {"send to inactive", &SendMessage, "hidden", "hidden.Ping"},
      {"upwards", &SendMessageUpwards, "leaf", "leaf.Ping middle.Ping root.Ping"},
      {"broadcast", &BroadcastMessage, "middle", "middle.Ping leaf.Ping"},
      {"broadcast from root", &BroadcastMessage, "root", "root.Ping middle.Ping leaf.Ping sibling.Ping"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* target = nullptr;
    for (GameObject* o : {root, middle, leaf, hidden, sibling}) {
      if (o->Name() == c.target) target = o;
    }
    c.send(target, "Ping", {}, true);
    EXPECT_EQ(Take(), c.expected);
  }
  // No case may count as a missing receiver, the inactive target included.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(MessagesTest, AMissingReceiverIsAnErrorOnlyWhenOneIsRequired) {
  // The last parameter is left out here, and by default a receiver is required.
  SendMessage(leaf, "NoSuchMethod");
  EXPECT_EQ(log.Count(LogLevel::Error, "SendMessage NoSuchMethod has no receiver on 'root/middle/leaf'"), 1u);
  BroadcastMessage(hidden, "Ping");  // nobody active below an inactive object
  EXPECT_EQ(log.Count(LogLevel::Error, "BroadcastMessage Ping has no receiver"), 1u);
  // Resets the counts, so the check below sees only the three sends that follow.
  log.Clear();
  SendMessage(leaf, "NoSuchMethod", {}, false);
  SendMessageUpwards(leaf, "NoSuchMethod", "x", false);
  SendMessage(nullptr, "Ping", {}, false);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "only the message to no object";
  EXPECT_EQ(Take(), "");
}

TEST_F(MessagesTest, TheArgumentPicksTheMethodAndConvertsToItsParameter) {
  SendMessage(leaf, "SetWindowData", MakeObject({{"title", "Mail"}}));
  SendMessage(leaf, "Tell", "hello");
  SendMessage(leaf, "Ping", 42);  // a parameterless method ignores the argument
  SendMessage(leaf, "SetWindowData");  // a one-parameter method gets nothing
  EXPECT_EQ(Take(), R"(leaf.SetWindowData({"title":"Mail"}) leaf.Tell(hello) leaf.Ping leaf.SetWindowData(null))");
  // Text cannot become a JSON object, so the method is not entered. The method was found, though,
  // which makes this a logged exception and not a missing receiver.
  SendMessage(leaf, "SetWindowData", "not an object");
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count(LogLevel::Exception, "SetWindowData of Test.DerivedReceiver on 'root/middle/leaf'"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "the receiver existed";
}

TEST_F(MessagesTest, ARecordTravelsAsItselfAndOnlyToItsOwnType) {
  auto notice = std::make_shared<Notice>(Notice{"closing"});
  SendMessage(leaf, "ShowNotice", Argument::Of(notice));
  SendMessage(leaf, "ShowNotice");
  EXPECT_EQ(Take(), "leaf.ShowNotice(closing) leaf.ShowNotice(none)");
  // Three mismatches: a record for a string parameter, a string for a record parameter, and an int
  // for a record parameter. None is converted or passed on as null.
  SendMessage(leaf, "Tell", Argument::Of(notice));
  SendMessage(leaf, "ShowNotice", "text");
  SendMessage(leaf, "ShowNotice", Argument::Of(42));
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count(LogLevel::Exception), 3u) << "each mismatch is a failure of its receiver";
  Argument argument = Argument::Of(notice);
  // AnyAs gives a pointer to the held value, or null when the held type differs from the one asked
  // for.
  ASSERT_NE(argument.AnyAs<NoticePtr>(), nullptr);
  EXPECT_EQ(argument.AnyAs<NoticePtr>()->get(), notice.get()) << "the same record, not a copy";
  EXPECT_EQ(argument.AnyAs<int>(), nullptr);
}

TEST_F(MessagesTest, AFailingReceiverDoesNotStopTheOthers) {
  // With a second receiver on the same object, two logged failures prove that the first throw did
  // not end the send.
  leaf->AddComponent<DerivedReceiver>();
  SendMessage(leaf, "Fail");
  EXPECT_EQ(log.Count(LogLevel::Exception, "receiver failed"), 2u);
}

TEST_F(MessagesTest, AMethodReturningARoutineStartsItOnTheReceiver) {
  // The first note appears during the send itself; the second needs a frame.
  SendMessage(leaf, "Animate");
  EXPECT_EQ(Take(), "leaf.Animate:first");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "leaf.Animate:second");
}

TEST_F(MessagesTest, DelayedCallsRunAfterTheirScaledDelayEvenWhenInactive) {
  auto* receiver = leaf->GetComponent<MessageReceiver>();
  runtime.SetTimeScale(0.5);
  // The delay counts scaled time: at scale 0.5 a 0.25 frame adds 0.125, so three frames give 0.375
  // and the fourth reaches 0.5.
  Invoke(receiver, "Ping", 0.5);
  leaf->SetActive(false);
  for (int frame = 1; frame <= 3; ++frame) {
    runtime.Step(0.25);
    EXPECT_EQ(Take(), "") << frame;
  }
  runtime.Step(0.25);
  EXPECT_EQ(Take(), "leaf.Ping");
  runtime.Step(10);
  EXPECT_EQ(Take(), "") << "once";
}

TEST_F(MessagesTest, DelayedCallsCanBeCancelledAndDieWithTheirComponent) {
  auto* onLeaf = leaf->GetComponent<MessageReceiver>();
  auto* onRoot = root->GetComponent<MessageReceiver>();
  auto* onSibling = sibling->GetComponent<MessageReceiver>();
  // A delay of zero still waits for the next frame, which is why these calls can be cancelled
  // below.
  Invoke(onLeaf, "Ping", 0);
  Invoke(onLeaf, "Tell", 0);
  Invoke(onRoot, "Ping", 0);
  Invoke(onSibling, "Ping", 0);
  // With a name only that pending call goes and Tell stays; without a name the component loses its
  // pending calls.
  CancelInvoke(onLeaf, "Ping");
  CancelInvoke(onRoot);
  runtime.Destroy(sibling);
  runtime.Step(0.1);
  // Tell takes a string and was given no argument, so it receives an empty one.
  EXPECT_EQ(Take(), "leaf.Tell()");
  // An unknown name is reported when the call is scheduled, without a frame passing.
  Invoke(onLeaf, "NoSuchMethod", 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "has no method NoSuchMethod"), 1u);
}

}  // namespace
}  // namespace qemo::engine::test
