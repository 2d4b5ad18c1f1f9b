/*
 * Checks how a Store splits paths into steps, reads and writes a JSON tree through them, and tells
 * observers what changed. Path splitting is tested on static functions with tables of cases, while
 * the rest runs on a live runtime and its root store. A write made through a TableStore is either
 * kept locally or renamed and passed to the root. Observers note their calls in the shared `calls`
 * list, so a test registers them, empties the list, writes, and then compares both content and
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "store/dispatcher.h"
#include "store/store.h"

namespace qemo {
namespace {

// A store of the table kind: it calls the root's "board.players" simply "players".
class TableStore : public Store {
 public:
  TableStore() : Store({"board.players"}) {}
};

// Members are constructed in the order declared, so the runtime exists before the log capture and
// before the root store is asked for, and it is destroyed after them. Keep `runtime` first when
// adding members.
class StoreDataTest : public ::testing::Test {
 protected:
  // Notes every call of a change observer as "key=value".
  void Watch(Store& store, const std::string& path) {
    // Registering calls the observer at once with the current value, so each Watch() already
    // leaves one entry in `calls`. Tests that study a later write drop these entries with
    // TakeCalls() first.
    store.Updated(this, path, [this](Store*, ObserverCallbackEventArgs& args) {
      calls.push_back(args.Key + "=" + WriteJson(args.Context.Json()));
    });
  }
  // Hands the list over and leaves an empty one behind, so the next call returns just what was
  // noted in between.
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
  // Matches part of a line among those captured so far. A test that logs more than once must clear
  // the log in between, or an earlier line could satisfy a later check.
  bool Logged(std::string_view fragment) const {
    for (const auto& line : log.Lines()) {
      if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  Store* root = Store::Root();
  std::vector<std::string> calls;
};

// In the valid rows, fragment and rest joined give the path back. A dot after the step belongs to
// the fragment, while an opening bracket starts the rest: "a.b[2].c" splits into "a." and
// "b[2].c", but "b[2].c" into "b" and "[2].c".
TEST(StorePathTest, FirstAccessor) {
  struct Case {
    const char* path;
    bool valid;
    bool isArray;
    const char* key;
    int32_t index;
    const char* fragment;
    const char* rest;
  };
  // An index may have spaces just inside the brackets, one sign and leading zeros, but no space
  // between sign and digits. It must fit 32 bits: 2147483647 is accepted and 2147483648 refused. A
  // lone "]" is an ordinary key character, so "a]b" is one key.
  const Case cases[] = {
      {"a.b[2].c", true, false, "a", 0, "a.", "b[2].c"},
      {"b[2].c", true, false, "b", 0, "b", "[2].c"},
      {"[2].c", true, true, "", 2, "[2].", "c"},
      {"[ -3 ]", true, true, "", -3, "[ -3 ]", ""},
      {"[+4][5]", true, true, "", 4, "[+4]", "[5]"},
      {"key", true, false, "key", 0, "key", ""},
      {"a]b.c", true, false, "a]b", 0, "a]b.", "c"},
      {"", false, false, "", 0, "", ""},
      {".a", false, false, "", 0, "", ""},
      {"[2", false, false, "", 0, "", ""},
      {"[x]", false, false, "", 0, "", ""},
      {"[]", false, false, "", 0, "", ""},
      {"[1.5]", false, false, "", 0, "", ""},
      {"[2147483648]", false, false, "", 0, "", ""},
      {"[+-1]", false, false, "", 0, "", ""},
      {"[- 1]", false, false, "", 0, "", ""},
      {"[0007].x", true, true, "", 7, "[0007].", "x"},
      {"[999999999]", true, true, "", 999999999, "[999999999]", ""},
      {"[2147483647]", true, true, "", 2147483647, "[2147483647]", ""},
      {"[0000000001]", true, true, "", 1, "[0000000001]", ""},
      {"[12a]", false, false, "", 0, "", ""},
      // Long keys, with neighbours of the separators' codes and bytes above 0x7f about.
      {"abcdefg.h", true, false, "abcdefg", 0, "abcdefg.", "h"},
      {"abcdefgh.i", true, false, "abcdefgh", 0, "abcdefgh.", "i"},
      {"abcdefghijklmnop[3]", true, false, "abcdefghijklmnop", 0, "abcdefghijklmnop", "[3]"},
      {"-/Z\\/-Z\\/-Z\\x.y", true, false, "-/Z\\/-Z\\/-Z\\x", 0, "-/Z\\/-Z\\/-Z\\x.", "y"},
      {"\xe4\xb8\xad\xe6\x96\x87\xe9\x94\xae[0]", true, false, "\xe4\xb8\xad\xe6\x96\x87\xe9\x94\xae", 0,
       "\xe4\xb8\xad\xe6\x96\x87\xe9\x94\xae", "[0]"},
      {"abcdefghijk", true, false, "abcdefghijk", 0, "abcdefghijk", ""},
      {"abcdefghijklmnopq.", true, false, "abcdefghijklmnopq", 0, "abcdefghijklmnopq.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The start value makes a successful call prove that it sets `rest`, even when nothing
    // remains. For refused paths `rest` is not checked.
    std::string_view rest = "untouched";
    auto step = Store::GetFirstAccessor(c.path, &rest);
    // Has to be an ASSERT, because the lines below dereference the optional. A mismatch ends the
    // whole test, so later rows are then not run.
    ASSERT_EQ(step.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(step->IsArray, c.isArray);
    EXPECT_EQ(step->Key, c.key);
    // The 0 in the rows for keys is only filler, so the index is compared for array steps alone.
    if (c.isArray) {
      EXPECT_EQ(step->Index, c.index);
    }
    EXPECT_EQ(step->Fragment, c.fragment);
    EXPECT_EQ(rest, c.rest);
  }
}

// Splits from the end, so here the container comes first: container and fragment joined give the
// path back. The dot now leads the fragment, as in "a.b[2]" and ".c".
TEST(StorePathTest, LastAccessor) {
  struct Case {
    const char* path;
    bool valid;
    bool isArray;
    const char* key;
    int32_t index;
    const char* fragment;
    const char* container;
  };
  // Only the last step is judged. "a..b" and "a[b.c" are therefore accepted, although their
  // containers "a." and "a[b" are odd, while "a[1]b" is refused for the text straight after the
  // bracket. A trailing dot leaves no last key, so "a." fails. Negative indexes parse here, down
  // to -2147483648.
  const Case cases[] = {
      {"a.b[2].c", true, false, "c", 0, ".c", "a.b[2]"},
      {"a.b[2]", true, true, "", 2, "[2]", "a.b"},
      {"a", true, false, "a", 0, "a", ""},
      {"[3]", true, true, "", 3, "[3]", ""},
      {"a[ 7 ]", true, true, "", 7, "[ 7 ]", "a"},
      {"a[-1]", true, true, "", -1, "[-1]", "a"},
      {"", false, false, "", 0, "", ""},
      {"a.", false, false, "", 0, "", ""},
      {"a]", false, false, "", 0, "", ""},
      {"a[x]", false, false, "", 0, "", ""},
      {"a[1]]", false, false, "", 0, "", ""},
      {"a[1]b", false, false, "", 0, "", ""},
      {"a[1].b[2]c", false, false, "", 0, "", ""},
      {".a", true, false, "a", 0, ".a", ""},
      {"a..b", true, false, "b", 0, ".b", "a."},
      {"a[b.c", true, false, "c", 0, ".c", "a[b"},
      {"a.b[0012]", true, true, "", 12, "[0012]", "a.b"},
      {"a[-2147483648]", true, true, "", -2147483648, "[-2147483648]", "a"},
      {"a[2147483648]", false, false, "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string_view container = "untouched";
    auto step = Store::GetLastAccessor(c.path, &container);
    ASSERT_EQ(step.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(step->IsArray, c.isArray);
    EXPECT_EQ(step->Key, c.key);
    if (c.isArray) {
      EXPECT_EQ(step->Index, c.index);
    }
    EXPECT_EQ(step->Fragment, c.fragment);
    EXPECT_EQ(container, c.container);
  }
}

// The first key of the path is compared with the last key of each parent path, and on a match the
// whole parent path takes its place: "players[2].nickname" becomes "board.players" followed by
// "[2].nickname".
TEST_F(StoreDataTest, PathInParent) {
  struct Case {
    std::vector<std::string> parentPaths;
    const char* path;
    const char* expected;  // null: fails with `error`
    const char* error;
  };
  // Whole keys must match, so "playersX.y" passes through unchanged, as does a path with no parent
  // path for it. The first match wins, which gives "z.players[0]" and not "q.players[0]". A parent
  // path that is empty or ends in an index has no key to compare and fails once it is reached.
  const Case cases[] = {
      {{"board.players"}, "players[2].nickname", "board.players[2].nickname", nullptr},
      {{"board.players"}, "players", "board.players", nullptr},
      {{"board.players"}, "players.x", "board.players.x", nullptr},
      {{"board.players"}, "playersX.y", "playersX.y", nullptr},
      {{}, "players", "players", nullptr},
      {{"x.y", "z.players", "q.players"}, "players[0]", "z.players[0]", nullptr},
      // Parent paths after the one found are not looked at.
      {{"x.players", "bad[0]"}, "players", "x.players", nullptr},
      {{"board.players"}, "[0].x", nullptr, Store::PATH_ERROR_MESSAGE},
      {{"bad[0]"}, "players", nullptr, Store::PARENT_PATH_ERROR_MESSAGE},
      {{""}, "players", nullptr, Store::PARENT_PATH_ERROR_MESSAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Store store(c.parentPaths);
    if (c.expected) {
      EXPECT_EQ(store.GetPathInParent(c.path), c.expected);
    } else {
      try {
        store.GetPathInParent(c.path);
        // Reached only when the call returned normally. Without this line a missing exception
        // would pass unnoticed.
        ADD_FAILURE() << "no failure";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    }
  }
}

TEST_F(StoreDataTest, LocalPaths) {
  TableStore table;
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(table.Parent(), root);
  // The root has no parent to pass a path to, so paths are local there even when nothing is stored
  // under them.
  EXPECT_TRUE(root->IsLocalPath("anything.at[3].all"));
  EXPECT_FALSE(table.IsLocalPath("mine"));
  // Even a null value makes the key local: what counts is that the key is present, not what it
  // holds.
  table.SetLocal("mine", JsonValue());
  // The first key decides alone, so a path below "mine" is local although nothing exists there
  // yet.
  EXPECT_TRUE(table.IsLocalPath("mine.below[1]"));
  EXPECT_TRUE(root->GetObj("mine").IsNull());
  for (Store* store : {root, static_cast<Store*>(&table)}) {
    try {
      store->IsLocalPath("[0].a");
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), Store::PATH_ERROR_MESSAGE);
    }
    // These paths have no first step at all and get a message naming the path, unlike "[0].a",
    // whose first step is well formed but is an index.
    for (const char* invalid : {"", ".a"}) {
      try {
        store->IsLocalPath(invalid);
        ADD_FAILURE() << "no failure for \"" << invalid << "\"";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid path \"" + std::string(invalid) + "\".");
      }
    }
  }
}

enum class As { Int, Int64, Double, String, Bool, Obj };

// Turns each kind of result into text, so that one table of cases can mix the typed getters.
std::string Read(Store& store, As as, const std::string& path) {
  switch (as) {
    case As::Int: return std::to_string(store.GetInt(path));
    case As::Int64: return std::to_string(store.Get<int64_t>(path));
    case As::Double: return WriteJson(store.GetDouble(path));
    case As::String: return store.GetString(path);
    case As::Bool: return store.GetBool(path) ? "true" : "false";
    case As::Obj: return WriteJson(store.GetObj(path));
  }
  return {};
}

TEST_F(StoreDataTest, TypedReads) {
  root->Merge(ParseJsonObject(R"({"a":{"n":5,"big":3000000000,"s":"text","list":[1,2.5,"t",true,null,{"x":9}]}})"),
              "");
  struct Case {
    const char* path;
    As as;
    const char* expected;
  };
  // A value of the wrong kind is not converted between text and number: "a.n" read as a string is
  // empty and "a.s" read as an int is 0. Between number types it is, so 2.5 reads as 2. A
  // malformed later step, as in "a..n", also gives the default, whereas a path that starts with an
  // index throws.
  const Case cases[] = {
      // Received whole numbers are 64-bit; read as 32-bit at members and at elements.
      {"a.n", As::Int, "5"},
      {"a.list[0]", As::Int, "1"},
      {"a.list[1]", As::Double, "2.5"},
      {"a.list[1]", As::Int, "2"},
      {"a.big", As::Int64, "3000000000"},
      {"a.big", As::Int, "0"},  // out of the type's range: cannot be converted
      {"a.list[2]", As::String, "t"},
      {"a.list[3]", As::Bool, "true"},
      {"a.list[5].x", As::Int, "9"},
      {"a.list[5]", As::Obj, R"({"x":9})"},
      // Missing, out of range and wrong-kind steps read as the default.
      {"a.missing", As::Int, "0"},
      {"a.missing.x", As::Obj, "null"},
      {"a.list[6]", As::Int, "0"},
      {"a.list[-1]", As::Obj, "null"},
      {"a.list[70000]", As::Obj, "null"},
      {"a[0]", As::Obj, "null"},
      {"a.list.x", As::Obj, "null"},
      {"a.s.x", As::String, ""},
      {"a.s[0]", As::String, ""},
      {"a.n.x", As::Int, "0"},
      {"a.list[4].x", As::Int, "0"},
      {"a.n", As::String, ""},
      {"a.s", As::Int, "0"},
      {"a.list[2]", As::Int, "0"},
      {"a..n", As::Int, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Read(*root, c.as, c.path), c.expected);
  }
  // The live node, not a copy.
  const JsonArrayPtr list = root->GetArray("a.list");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 6u);
  EXPECT_EQ(root->GetObject("a.list[5]").get(), list->at(5).ObjectRaw());
  // The optional form tells a value of the wrong kind from an empty text. GetString() gives "" for
  // this same path.
  EXPECT_EQ(root->Get<std::optional<std::string>>("a.n"), std::nullopt);
  EXPECT_EQ(root->Get<std::optional<std::string>>("a.s"), "text");
}

TEST_F(StoreDataTest, WriteCreatesContainersAndAnnouncesOnce) {
  std::vector<std::string> recorded;
  // This key delivers the list of changed paths instead of a value. `recorded` keeps the latest
  // list that could be read as such.
  root->Register(this, Store::UPDATED_DISPATCH_KEY, [&](Store*, ObserverCallbackEventArgs& args) {
    if (auto paths = args.Context.Get<std::vector<std::string>>()) recorded = *paths;
  });
  for (const char* path : {"a.b[2].c", "x", "a", "a.b", "a.b[0]", "b"}) Watch(*root, path);
  TakeCalls();

  root->Set("a.b[2].c", 1);

  // Writing index 2 of an array that did not exist fills elements 0 and 1 with null.
  EXPECT_EQ(WriteJson(root->GetObj("a")), R"({"b":[null,null,{"c":1}]})");
  // The containers made on the way count as changed too, listed from the outermost down to the
  // written member.
  EXPECT_EQ(recorded, (std::vector<std::string>{"a", "a.b", "a.b[2]", "a.b[2].c"}));
  // Calls follow the order in which the keys were registered, not the order of the changed paths.
  // "a.b[0]" is called because its array is new, though its value is null; "x" and "b" are
  // untouched.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a.b[2].c=1", R"(a={"b":[null,null,{"c":1}]})",
                                                   R"(a.b=[null,null,{"c":1}])", "a.b[0]=null"}));
}

// Scalars are equal when both value and number type agree, so an int32 5 over an int64 5 is
// announced. Objects are compared by identity, not by content.
TEST_F(StoreDataTest, EqualValuesAnnounceNothing) {
  // One row stores this node, changes it in place and stores it again. Since it is the same node,
  // that write announces nothing, so code that edits a live node cannot rely on a later Set() to
  // tell observers.
  auto node = MakeObject({{"k", 1}});
  struct Case {
    const char* name;
    std::optional<JsonValue> before;  // nothing: the member is missing
    std::function<void()> between;
    JsonValue after;
    bool announced;
  };
  const Case cases[] = {
      {"same text", JsonValue("t"), {}, JsonValue("t"), false},
      {"other text", JsonValue("t"), {}, JsonValue("u"), true},
      {"same received int64", ParseJson("5"), {}, ParseJson("5"), false},
      {"int32 over int64", ParseJson("5"), {}, JsonValue(int32_t{5}), true},
      {"int32 over double", JsonValue(1.0), {}, JsonValue(int32_t{1}), true},
      {"float over double", JsonValue(1.5), {}, JsonValue(1.5f), true},
      {"same bool", JsonValue(true), {}, JsonValue(true), false},
      {"same node changed in place", JsonValue(node), [&] { node->Set("k", 2); }, JsonValue(node), false},
      {"equal content, other node", JsonValue(MakeObject({{"k", 1}})), {}, JsonValue(MakeObject({{"k", 1}})), true},
      {"null to missing", std::nullopt, {}, JsonValue(), true},
      {"null over null", JsonValue(), {}, JsonValue(), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own key, counting upwards. "v10" begins with "v1", but it is watched only
    // after "v1" has been written, so the rows do not disturb each other.
    std::string path = "v" + std::to_string(n++);
    if (c.before) root->Set(path, *c.before);
    Watch(*root, path);
    TakeCalls();
    // Most rows leave this function empty, and calling an empty std::function throws.
    if (c.between) c.between();
    root->Set(path, c.after);
    EXPECT_EQ(TakeCalls().size(), c.announced ? 1u : 0u);
  }
}

TEST_F(StoreDataTest, WriteCallsObserversAtAndBelowThePath) {
  // Creates the containers beforehand, so the second write changes the one member only and the
  // observers of "board.players" and "board.players[0]" stay silent.
  root->Set("board.players[0].cards", MakeObject());
  for (const char* path : {"board.players", "board.players[0]", "board.players[0].cards", "board.players[0].cards.x",
                           "board.players[0].cardsX", "board.players[1].cards"}) {
    Watch(*root, path);
  }
  TakeCalls();
  root->Set("board.players[0].cards", MakeObject({{"x", 3}}));
  // Observed keys match when their text begins with the written path. That brings in "cards.x" and
  // also "cardsX", which is called with its own value, null.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{R"(board.players[0].cards={"x":3})", "board.players[0].cards.x=3",
                                                   "board.players[0].cardsX=null"}));
}

TEST_F(StoreDataTest, UpdatedCallsAtOnceWithTheCurrentValue) {
  root->Set("here", "value");
  Watch(*root, "missing.path");
  Watch(*root, "here");
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"missing.path=null", R"(here="value")"}));

  int routineCalls = 0;
  root->UpdatedRoutineCallback(this, "here", [&](Store* sender, ObserverCallbackEventArgs& args) -> engine::Routine {
    EXPECT_EQ(sender, root);
    EXPECT_EQ(WriteJson(args.Context.Json()), routineCalls == 0 ? R"("value")" : R"("next")");
    ++routineCalls;
    return {};
  });
  EXPECT_EQ(routineCalls, 1);
  runtime.Step(0.1);
  // The routine observer is called inside Set(), with no further Step() needed before the count is
  // checked.
  root->Set("here", "next");
  EXPECT_EQ(routineCalls, 2);
  try {
    // Registering on a path that starts with an index throws to the caller, whereas a write to
    // such a path only logs.
    Watch(*root, "[1]");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), Store::PATH_ERROR_MESSAGE);
  }
}

TEST_F(StoreDataTest, TableStoreReachesTheRootThroughItsParentPath) {
  root->Set("board.players", ParseJson(R"([{"uid":1},{"uid":2}])"));
  TableStore table;
  EXPECT_EQ(table.GetInt("players[1].uid"), 2);
  EXPECT_EQ(table.GetObj("players").ArrayRaw(), root->GetArray("board.players").get());

  // The observer registered through the table ends up at the root. It therefore gets the root as
  // sender and "board.players" as key, not the table's short name.
  Store* sender = nullptr;
  table.Updated(this, "players", [&](Store* s, ObserverCallbackEventArgs& args) {
    sender = s;
    calls.push_back(args.Key + "=" + WriteJson(args.Context.Json()));
  });
  EXPECT_EQ(sender, root);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{R"(board.players=[{"uid":1},{"uid":2}])"}));

  table.Set("players[0].x", 7);
  EXPECT_EQ(root->GetInt("board.players[0].x"), 7);
  EXPECT_FALSE(table.IsLocalPath("players"));
  EXPECT_TRUE(root->GetObj("players").IsNull());
  EXPECT_TRUE(TakeCalls().empty());  // below the observed path

  // A write made directly on the root reaches the same observer.
  root->Set("board.players", MakeArray());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"board.players=[]"}));
}

TEST_F(StoreDataTest, CollidingTranslationFailsAfterTheLocalKeys) {
  TableStore table;
  table.SetLocal("mine", 0);
  Watch(table, "mine");
  TakeCalls();
  // "players[0].x" is renamed to "board.players[0].x", a key the context already holds, so the two
  // would overwrite each other.
  auto context = ParseJsonObject(R"({"mine":1,"players[0].x":1,"board.players[0].x":2})");
  table.Set(context);
  // The collision is logged, not thrown. By then the local key has been written, announced and
  // taken out of the context, and that is not rolled back.
  EXPECT_TRUE(Logged("Overset other property."));
  EXPECT_EQ(table.GetInt("mine"), 1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"mine=1"}));
  // The rename fails before anything is passed on, so even the key that already had its root name
  // is not written.
  EXPECT_TRUE(root->GetObj("board").IsNull());
  EXPECT_FALSE(context->Contains("mine"));
}

TEST_F(StoreDataTest, SetLocalKeepsKeysInTheStore) {
  TableStore table;
  table.SetLocal("x", 1);
  EXPECT_EQ(table.GetInt("x"), 1);
  EXPECT_TRUE(root->GetObj("x").IsNull());
  table.Set("x.y", 2);  // local now; the number gives way to an object
  EXPECT_EQ(table.GetInt("x.y"), 2);
  EXPECT_TRUE(root->GetObj("x").IsNull());
  // "z" is neither local nor the end of a parent path, so it goes to the root under its own name.
  table.Set("z", 3);
  EXPECT_EQ(root->GetInt("z"), 3);
  EXPECT_FALSE(table.IsLocalPath("z"));
  root->SetLocal("w", 4);
  EXPECT_EQ(root->GetInt("w"), 4);

  // The context is consumed: local keys are taken out, the others renamed and passed on.
  auto context = ParseJsonObject(R"({"x.y":5,"players":[]})");
  table.Set(context);
  EXPECT_TRUE(context->empty());
  EXPECT_EQ(table.GetInt("x.y"), 5);
  EXPECT_NE(root->GetArray("board.players"), nullptr);
}

TEST_F(StoreDataTest, UpdateAndMergeLeaveOtherMembers) {
  root->Set("user", ParseJson(R"({"nickname":"a","level":3})"));
  JsonObjectPtr user = root->GetObject("user");
  root->Update("user", MakeObject({{"nickname", "b"}}));
  EXPECT_EQ(WriteJson(root->GetObj("user")), R"({"nickname":"b","level":3})");
  // Update() writes into the existing object, so pointers taken earlier stay valid and see the new
  // nickname.
  EXPECT_EQ(root->GetObject("user"), user);
  root->Update("user", nullptr);
  root->Update("user", MakeObject());

  root->Set("a", ParseJson(R"({"b":1,"c":3})"));
  // Merge() goes down into nested objects and writes "a.b" alone. A plain Set() of "a" would have
  // lost "c".
  root->Merge(ParseJsonObject(R"({"a":{"b":2}})"), "");
  EXPECT_EQ(WriteJson(root->GetObj("a")), R"({"b":2,"c":3})");

  // The path is put before the keys, giving "p.q.r". The empty object "e" has nothing to write and
  // leaves no member.
  root->Merge(ParseJsonObject(R"({"q":{"r":1},"e":{}})"), "p");
  EXPECT_EQ(WriteJson(root->GetObj("p")), R"({"q":{"r":1}})");

  root->Set("list", ParseJson("[1,2,3]"));
  // Arrays merge by index: elements 0 and 1 are replaced and the third one stays.
  root->Merge(ParseJson(R"(["x",{"y":1}])").Array(), "list");
  EXPECT_EQ(WriteJson(root->GetObj("list")), R"(["x",{"y":1},3])");

  try {
    // Without a path the elements would need names such as "[0]", and a path may not start with an
    // index.
    root->Merge(MakeArray({1}), "");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Path can not be null or empty in merge with JsonArray.");
  }
}

TEST_F(StoreDataTest, BadPathsFailTheWriteIntoTheLog) {
  struct Case {
    const char* path;
    const char* logged;
  };
  // The limit is on the resulting size: index 65535 makes 65536 elements and is allowed, index
  // 65536 would make 65537. The last row shows that it also holds for an array in the middle of a
  // path.
  const Case cases[] = {
      {"[0].a", Store::PATH_ERROR_MESSAGE},
      {"a[-1]", "Invalid path"},
      {"a..b", "Invalid path"},
      {"a.", "Invalid path"},
      {"a[1]b", "Invalid path"},
      {"a.big[65536]", "would grow an array past 65536 elements"},
      {"a.big[2147483647].x", "would grow an array past 65536 elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    // Set() does not throw for these paths, so the log is the only sign that the write failed.
    root->Set(c.path, 1);
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_TRUE(root->GetObj("a").IsNull());  // nothing made on the way
  }
  try {
    // Reads, unlike writes, throw for a path that starts with an index.
    root->GetInt("[0]");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), Store::PATH_ERROR_MESSAGE);
  }

  // A key starting with an index fails the whole write before anything is written.
  log.Clear();
  root->Set(ParseJsonObject(R"({"ok":1,"[0]":2})"));
  EXPECT_TRUE(Logged(Store::PATH_ERROR_MESSAGE));
  EXPECT_TRUE(root->GetObj("ok").IsNull());

  // Up to the limit, and within an array that is already larger, writes go through.
  root->Set("a.big[65535]", 1);
  const JsonArrayPtr big = root->GetArray("a.big");
  ASSERT_TRUE(big) << "the write up to the limit was refused";
  EXPECT_EQ(big->size(), 65536u);
  root->Set("huge", MakeArray());
  const JsonArrayPtr huge = root->GetArray("huge");
  ASSERT_TRUE(huge);
  // Grows the live array directly, past what a write through the store may do. Index 69999 then
  // lies within its 70000 elements, so the write has nothing to grow.
  huge->resize(70000);
  root->Set("huge[69999]", 1);
  EXPECT_EQ(root->GetInt("huge[69999]"), 1);
}

TEST_F(StoreDataTest, NestedWriteRunsToItsEndFirst) {
  root->Updated(this, "a", [&](Store*, ObserverCallbackEventArgs& args) {
    // Skips the call made at registration, when "a" is still missing. Otherwise "b" would already
    // be written then.
    if (args.Context.IsNull()) return;
    calls.push_back("a-start");
    root->Set("b", 1);
    calls.push_back("a-end");
  });
  Watch(*root, "b");
  Watch(*root, "a.x");
  TakeCalls();
  root->Set("a", MakeObject({{"x", 1}}));
  // The write to "b" finishes its own notification inside the first observer, and only then does
  // the outer one go on to "a.x".
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a-start", "b=1", "a-end", "a.x=1"}));
}

// The write's notification with the observed keys matched by scan and by the sorted index:
// the same observers in the same order with the same values, also when observers come and
// go during the notification.
TEST_F(StoreDataTest, ObserversComingAndGoingDuringANotificationAreTreatedAlikeByScanAndIndex) {
  struct Mode {
    std::string top;  // each mode writes below its own top-level key
    size_t threshold;
  };
  // The greatest size_t keeps the matching on the scan, and 0 switches it to the index at once.
  const Mode modes[] = {{"scan", std::numeric_limits<size_t>::max()}, {"index", 0}};
  int other = 0;
  for (int i = 0; i < 40; ++i) root->Updated(&other, "filler" + std::to_string(i) + ".x", [](Store*, auto&) {});
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.top);
    // The threshold is static and outlives this test, so the previous value is put back at the end
    // of each round.
    const size_t previous = Dispatcher::SetIndexThreshold(mode.threshold);
    const std::string& p = mode.top;
    auto note = [this](std::string prefix) {
      return [this, prefix](Store*, ObserverCallbackEventArgs& a) {
        calls.push_back(prefix + a.Key + "=" + WriteJson(a.Context.Json()));
      };
    };
    ObserverPtr dropped;
    bool first = true;
    // `p` is copied, but `note`, `dropped` and `first` are captured by reference and live for one
    // round only. The next round writes under another key, so this observer is not called after
    // they are gone. `dropped` must be a reference, as it is assigned only further down.
    root->Updated(this, p + ".a", [&, p](Store* sender, ObserverCallbackEventArgs& args) {
      note("")(sender, args);
      // The null check comes first, so the call at registration does not use up `first`. The block
      // below then runs once, on the first real write.
      if (args.Context.IsNull() || !std::exchange(first, false)) return;
      // Gone before it is reached; the new ones are told at once, then with the next write.
      root->Unregister(dropped);
      root->Updated(this, p + ".a", note("late "));
      root->Updated(this, p + ".new", note("new "));
      root->Set(p + ".b", 2);  // a nested write runs to its end first
    });
    dropped = root->Updated(this, p + ".c", note("dropped "));
    root->Updated(this, p + ".b", note(""));
    root->Updated(this, p + "x", note(""));
    TakeCalls();
    root->Set(p, MakeObject({{"a", 1}, {"b", 0}}));
    // "b=2" appears twice: once from the nested write and once from the outer one, which reads the
    // value at the time of the call and not the 0 it wrote. The late observer is told on
    // registering but not again by the write in progress.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{p + ".a=1", "late " + p + ".a=1", "new " + p + ".new=null",
                                                     p + ".b=2", p + ".b=2", p + "x=null"}));
    root->Set(p, MakeObject({{"a", 3}}));
    // Observers of one key are called together, so the late one comes right after the first
    // although it was registered after "b". The replaced object has no "b", hence null.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{p + ".a=3", "late " + p + ".a=3", p + ".b=null", p + "x=null",
                                                     "new " + p + ".new=null"}));
    Dispatcher::SetIndexThreshold(previous);
  }
}

}  // namespace
}  // namespace qemo
