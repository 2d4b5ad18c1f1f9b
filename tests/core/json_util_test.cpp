/*
 * Exercises JsonUtil on JSON objects: typed reads, taking members out, building and merging, deep
 * copies, identities, and turning C++ values into JSON. Whole numbers parsed from text are Int64,
 * while CreateCode and CreateIdentity make Int32, so the reads have to accept both. Wrong kinds
 * and missing members mostly give defaults, but numbers out of range raise JsonOverflowError. Two
 * tests change shared state, the identity counter and the local time zone, and reset it at their
 * end.
 */
#include "core/json_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <unordered_map>

#include "core/data_util.h"
#include "core/time_zone.h"

namespace qemo {
namespace {

// Lets a table row choose the target type at run time; ReadAs maps it to the matching Get<T>.
enum class As { Bool, Int32, UInt32, Int64, Float, Double, Text, Any };

// The member "v" read as the target type, wrapped back into a value of that exact kind.
JsonValue ReadAs(As as, const JsonObjectPtr& origin) {
  switch (as) {
    case As::Bool: return JsonUtil::Get<bool>(origin, "v");
    case As::Int32: return JsonUtil::Get<int32_t>(origin, "v");
    case As::UInt32: return JsonUtil::Get<uint32_t>(origin, "v");
    case As::Int64: return JsonUtil::Get<int64_t>(origin, "v");
    case As::Float: return JsonUtil::Get<float>(origin, "v");
    case As::Double: return JsonUtil::Get<double>(origin, "v");
    // Read as an optional so that a wrong kind shows as null; Get<std::string> would give "" and
    // hide the difference.
    case As::Text: {
      auto text = JsonUtil::Get<std::optional<std::string>>(origin, "v");
      return text ? JsonValue(*text) : JsonValue();
    }
    case As::Any: return JsonUtil::Get<JsonValue>(origin, "v");
  }
  return {};
}

TEST(JsonUtilGet, ConvertsByTheTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    JsonValue value;
    As as;
    JsonValue expected;
    bool overflows = false;
  } cases[] = {
      {int64_t{7}, As::Int32, int32_t{7}},
      {2.5, As::Int32, int32_t{2}},
      {3.5, As::Int32, int32_t{4}},
      {-2.5, As::Int32, int32_t{-2}},
      {-3.5, As::Int32, int32_t{-4}},
      {0.5, As::Int32, int32_t{0}},
      {-0.5, As::Int32, int32_t{0}},
      {2.4999999, As::Int32, int32_t{2}},
      {2.5000001, As::Int32, int32_t{3}},
      {-2.6, As::Int32, int32_t{-3}},
      {2.5f, As::Int32, int32_t{2}},
      {3.5f, As::Int64, int64_t{4}},
      {2147483647.4, As::Int32, int32_t{2147483647}},
      {2147483647.5, As::Int32, {}, true},
      {-2147483648.5, As::Int32, std::numeric_limits<int32_t>::min()},
      {-2147483649.0, As::Int32, {}, true},
      {int64_t{2147483648}, As::Int32, {}, true},
      {int64_t{2147483648}, As::Int64, int64_t{2147483648}},
      {int64_t{-2147483648}, As::Int32, std::numeric_limits<int32_t>::min()},
      {uint32_t{4294967295}, As::Int32, {}, true},
      {uint32_t{4294967295}, As::Int64, int64_t{4294967295}},
      {int64_t{4294967295}, As::UInt32, uint32_t{4294967295}},
      {int64_t{4294967296}, As::UInt32, {}, true},
      {int64_t{-1}, As::UInt32, {}, true},
      {int32_t{-1}, As::UInt32, {}, true},
      {-0.5, As::UInt32, uint32_t{0}},
      {-0.6, As::UInt32, {}, true},
      {9223372036854775808.0, As::Int64, {}, true},
      {-9223372036854775808.0, As::Int64, std::numeric_limits<int64_t>::min()},
      {nan, As::Int32, {}, true},
      {inf, As::Int64, {}, true},
      {-inf, As::UInt32, {}, true},
      {"12", As::Int32, int32_t{0}},
      {true, As::Int32, int32_t{0}},
      {true, As::Double, 0.0},
      {MakeObject(), As::Int32, int32_t{0}},
      {nullptr, As::Int32, int32_t{0}},
      {int64_t{0}, As::Bool, false},
      {int64_t{2}, As::Bool, true},
      {0.0, As::Bool, false},
      {0.25, As::Bool, true},
      {"true", As::Bool, false},
      {true, As::Bool, true},
      {0.1, As::Float, 0.1f},
      {int64_t{16777217}, As::Float, 16777216.0f},
      {int32_t{5}, As::Double, 5.0},
      {0.5f, As::Double, 0.5},
      {int64_t{9007199254740993}, As::Double, 9007199254740992.0},
      {int64_t{5}, As::Text, nullptr},
      {"x", As::Text, "x"},
      {int64_t{5}, As::Any, int64_t{5}},
      {nullptr, As::Any, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Built directly and not from text, so that rows can hold Float and UInt32 values, where
    // ParseJson gives Double and Int64.
    auto origin = MakeObject({{"v", c.value}});
    if (c.overflows) {
      EXPECT_THROW(ReadAs(c.as, origin), JsonOverflowError) << "case " << i;
    } else {
      // Equality also compares kinds, so the right number in the wrong kind fails too.
      EXPECT_EQ(ReadAs(c.as, origin), c.expected) << "case " << i << ": got " << WriteJson(ReadAs(c.as, origin));
    }
  }
}

// A null member, an absent one and a null object pointer read alike. For text, only the optional
// form tells missing from empty.
TEST(JsonUtilGet, MissingMemberOrObjectGivesDefaults) {
  auto origin = MakeObject({{"n", nullptr}});
  for (const JsonObjectPtr& o : {origin, JsonObjectPtr()}) {
    for (const char* key : {"n", "absent"}) {
      EXPECT_EQ(JsonUtil::Get<int32_t>(o, key), 0);
      EXPECT_EQ(JsonUtil::Get<bool>(o, key), false);
      EXPECT_EQ(JsonUtil::Get<std::string>(o, key), "");
      EXPECT_EQ(JsonUtil::Get<std::optional<std::string>>(o, key), std::nullopt);
      EXPECT_EQ(JsonUtil::GetObject(o, key), nullptr);
      EXPECT_EQ(JsonUtil::GetArray(o, key), nullptr);
      EXPECT_TRUE(JsonUtil::Get<JsonValue>(o, key).IsNull());
    }
  }
}

TEST(JsonUtilGet, KeysAreNotPaths) {
  // Both readings of a.b exist here, so a Get that split the key at the dot would give 2.
  auto origin = ParseJsonObject(R"({"a.b":1,"a":{"b":2}})");
  EXPECT_EQ(JsonUtil::Get<int32_t>(origin, "a.b"), 1);
}

// The returned pointers are the stored nodes, so changes made through them show in origin. An
// object asked for as an array, or the reverse, gives null.
TEST(JsonUtilGet, ContainersAreTheLiveNodes) {
  auto inner = MakeObject();
  auto list = MakeArray();
  auto origin = MakeObject({{"o", inner}, {"l", list}});
  EXPECT_EQ(JsonUtil::GetObject(origin, "o"), inner);
  EXPECT_EQ(JsonUtil::GetArray(origin, "l"), list);
  EXPECT_EQ(JsonUtil::GetObject(origin, "l"), nullptr);
  EXPECT_EQ(JsonUtil::GetArray(origin, "o"), nullptr);
}

// The code is compared as an int32_t, so 200 and 200.0 both match while text does not. Ok can also
// raise: 2147483648 is out of range and gives JsonOverflowError, not false.
TEST(JsonUtilCode, OkAcceptsAnyNumberOf200ButNotText) {
  struct Case {
    const char* json;
    bool ok;
    bool cacheOk;
  } cases[] = {
      {R"({"code":200})", true, false},    // received as int64
      {R"({"code":200.0})", true, false},  // received as double
      {R"({"code":"200"})", false, false},
      {R"({"code":201})", false, true},
      {R"({"code":null})", false, false},
      {R"({})", false, false},
  };
  for (const auto& c : cases) {
    auto origin = ParseJsonObject(c.json);
    EXPECT_EQ(JsonUtil::Ok(origin), c.ok) << c.json;
    EXPECT_EQ(JsonUtil::CacheOk(origin), c.cacheOk) << c.json;
  }
  EXPECT_FALSE(JsonUtil::Ok(nullptr));
  EXPECT_TRUE(JsonUtil::Ok(JsonUtil::CreateCode(200)));
  EXPECT_EQ(JsonUtil::CreateCode(200)->Get("code").kind(), JsonKind::Int32);
  EXPECT_THROW(JsonUtil::Ok(ParseJsonObject(R"({"code":2147483648})")), JsonOverflowError);
}

// An overflow leaves the member in place: n = 2147483648 survives the int32_t attempt and can
// still be taken as int64_t. A wrong kind does not count as a failure, so that member is removed
// and its value is lost.
TEST(JsonUtilExtract, RemovesTheMemberOnlyWhenTheReadSucceeds) {
  auto origin = ParseJsonObject(R"({"identity":5,"a":1})");
  EXPECT_EQ(JsonUtil::ExtractIdentity(origin), 5);
  EXPECT_EQ(WriteJson(origin), R"({"a":1})");

  EXPECT_EQ(JsonUtil::Extract<std::string>(origin, "a"), "");  // wrong kind: default, still removed
  EXPECT_EQ(WriteJson(origin), "{}");

  auto big = ParseJsonObject(R"({"n":2147483648})");
  EXPECT_THROW(JsonUtil::Extract<int32_t>(big, "n"), JsonOverflowError);
  EXPECT_EQ(WriteJson(big), R"({"n":2147483648})");
  EXPECT_EQ(JsonUtil::Extract<int64_t>(big, "n"), 2147483648);
  EXPECT_TRUE(big->empty());

  EXPECT_EQ(JsonUtil::Extract<int32_t>(nullptr, "n"), 0);
}

// Append hands the object back, which lets calls be nested, and refuses a key already present. Set
// replaces the value in its place or adds the key, and raises std::invalid_argument for a null
// object.
TEST(JsonUtilBuild, AppendChainsAndRefusesDuplicates) {
  auto origin = JsonUtil::Append(JsonUtil::Append(MakeObject(), "a", 1), "b", "x");
  EXPECT_EQ(WriteJson(origin), R"({"a":1,"b":"x"})");
  EXPECT_THROW(JsonUtil::Append(origin, "a", 2), JsonDuplicateKeyError);
  EXPECT_EQ(WriteJson(origin), R"({"a":1,"b":"x"})");
  JsonUtil::Set(origin, "a", 2);
  JsonUtil::Set(origin, "c", true);
  EXPECT_EQ(WriteJson(origin), R"({"a":2,"b":"x","c":true})");
  EXPECT_THROW(JsonUtil::Set(nullptr, "a", 1), std::invalid_argument);
}

// For a key in both, the value from other replaces the one in origin outright: the y under a is
// gone, not joined with x. Nodes are shared, so a later change inside a shows in both objects.
TEST(JsonUtilBuild, MergeIsShallowAndSharesValues) {
  auto origin = ParseJsonObject(R"({"a":{"y":2},"b":3})");
  auto other = ParseJsonObject(R"({"a":{"x":1},"c":[]})");
  EXPECT_EQ(JsonUtil::Merge(origin, other), origin);
  EXPECT_EQ(WriteJson(origin), R"({"a":{"x":1},"b":3,"c":[]})");
  EXPECT_EQ(origin->Get("a").ObjectRaw(), other->Get("a").ObjectRaw());
  EXPECT_EQ(origin->Get("c").ArrayRaw(), other->Get("c").ArrayRaw());

  JsonUtil::Merge(origin, nullptr);
  // Here the members being read are also the ones being set, and they must come out unchanged.
  JsonUtil::Merge(origin, origin);
  EXPECT_EQ(WriteJson(origin), R"({"a":{"x":1},"b":3,"c":[]})");
}

// Renaming k to m gives m the value 1 and drops its 2. A new name goes to the end, as n does.
// Renaming k to itself must not end in removing it, and an absent source leaves the target alone.
TEST(JsonUtilBuild, RenameMovesTheValueUnderTheNewKey) {
  struct Case {
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"k", "k", R"({"k":1,"m":2,"z":3})"},
      {"k", "m", R"({"m":1,"z":3})"},  // replaces the member already there, in its place
      {"k", "n", R"({"m":2,"z":3,"n":1})"},
      {"absent", "k", R"({"k":1,"m":2,"z":3})"},
  };
  for (const auto& c : cases) {
    auto origin = ParseJsonObject(R"({"k":1,"m":2,"z":3})");
    JsonUtil::Rename(origin, c.from, c.to);
    EXPECT_EQ(WriteJson(origin), c.expected) << c.from << " -> " << c.to;
  }
}

TEST(JsonUtilCopy, CopyIsIndependentOfTheOriginal) {
  auto origin = ParseJsonObject(R"({"a":[1,{"b":[2]}],"s":"t","n":null,"d":1.5})");
  auto copy = JsonUtil::Copy(origin);
  ASSERT_EQ(JsonValue(copy), JsonValue(origin));
  EXPECT_EQ(WriteJson(copy), WriteJson(origin));

  // The copy is changed at three places: the list a, the array b inside its second item, and a
  // top-level member. A node still shared with origin would show in its text below.
  JsonUtil::GetArray(copy, "a")->push_back(3);
  JsonUtil::GetArray(JsonUtil::Get<JsonArrayPtr>(copy, "a")->at(1).Object(), "b")->clear();
  JsonUtil::Set(copy, "s", "changed");
  EXPECT_EQ(WriteJson(origin), R"({"a":[1,{"b":[2]}],"s":"t","n":null,"d":1.5})");

  auto list = ParseJson(R"([{"x":1},[2]])").Array();
  auto listCopy = JsonUtil::Copy(list);
  ASSERT_EQ(JsonValue(listCopy), JsonValue(list));
  // Equal content at different addresses, for both an object and an array inside the list.
  EXPECT_NE(listCopy->at(0).ObjectRaw(), list->at(0).ObjectRaw());
  EXPECT_NE(listCopy->at(1).ArrayRaw(), list->at(1).ArrayRaw());

  EXPECT_EQ(JsonUtil::Copy(JsonObjectPtr()), nullptr);
  EXPECT_EQ(JsonUtil::Copy(JsonArrayPtr()), nullptr);
}

TEST(JsonUtilCopy, CopiesVeryDeepTrees) {
  constexpr int kDepth = 100000;
  auto root = MakeObject();
  // current is the innermost node. A turn hangs a new container in it, under "c" in an object or
  // as the sole item of an array, so root and the 100000 added ones form a chain of 100001.
  JsonValue current = root;
  for (int i = 0; i < kDepth; ++i) {
    // Alternate objects and arrays so both paths of the copy are deep.
    if (JsonObject* object = current.ObjectRaw()) {
      auto next = MakeArray();
      object->Set("c", next);
      current = next;
    } else {
      auto next = MakeObject();
      current.ArrayRaw()->push_back(next);
      current = next;
    }
  }
  JsonObjectPtr copy = JsonUtil::Copy(root);
  int depth = 0;
  JsonValue a = root;
  JsonValue b = copy;
  // Walks both chains in step with a loop, since recursion would go just as deep as the tree. The
  // last node is an empty object, whose absent "c" reads as null and ends the loop.
  while (a.IsContainer()) {
    ASSERT_EQ(a.kind(), b.kind());
    ASSERT_NE(a.ObjectRaw() ? static_cast<void*>(a.ObjectRaw()) : a.ArrayRaw(),
              b.ObjectRaw() ? static_cast<void*>(b.ObjectRaw()) : b.ArrayRaw());
    a = a.ObjectRaw() ? a.ObjectRaw()->Get("c") : a.ArrayRaw()->empty() ? JsonValue() : a.ArrayRaw()->at(0);
    b = b.ObjectRaw() ? b.ObjectRaw()->Get("c") : b.ArrayRaw()->empty() ? JsonValue() : b.ArrayRaw()->at(0);
    ++depth;
  }
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(depth, kDepth + 1);
}

TEST(JsonUtilIdentity, IdentityFunctions) {
  // Sets the shared counter to a known number: CreateIdentity takes 41, and SetIdentity without a
  // number takes the next, 42.
  DataUtil::SetIdentityForTest(41);
  auto first = JsonUtil::CreateIdentity();
  EXPECT_EQ(WriteJson(first), R"({"identity":41})");
  EXPECT_EQ(first->Get("identity").kind(), JsonKind::Int32);
  auto second = MakeObject({{"identity", "old"}});
  JsonUtil::SetIdentity(second);
  EXPECT_EQ(JsonUtil::GetIdentity(second), 42);
  JsonUtil::SetIdentity(second, 7);
  EXPECT_EQ(WriteJson(second), R"({"identity":7})");
  EXPECT_EQ(WriteJson(JsonUtil::CreateIdentity(-3)), R"({"identity":-3})");
  DataUtil::SetIdentityForTest(0);

  struct Case {
    const char* json;
    bool contains;
    bool is17;
  } cases[] = {
      {R"({"identity":17})", true, true},  // received as int64
      {R"({"identity":17.0})", true, true},
      {R"({"identity":0})", false, false},
      {R"({"identity":"17"})", false, false},
      {R"({})", false, false},
  };
  for (const auto& c : cases) {
    auto origin = ParseJsonObject(c.json);
    EXPECT_EQ(JsonUtil::ContainsIdentity(origin), c.contains) << c.json;
    EXPECT_EQ(JsonUtil::IsIdentity(origin, 17), c.is17) << c.json;
  }
  EXPECT_FALSE(JsonUtil::ContainsIdentity(nullptr));
  // A plain Get would give 0 for the missing n, so IsInt must check more than the number to answer
  // false here. ContainsIdentity, in contrast, counts an identity of 0 as none.
  EXPECT_FALSE(JsonUtil::IsInt(ParseJsonObject("{}"), "n", 0));
  EXPECT_TRUE(JsonUtil::IsInt(ParseJsonObject(R"({"n":0})"), "n", 0));
}

TEST(JsonUtilDateTime, OnlyTextParses) {
  // With the zone fixed at 60 minutes, 86400000 ms, one day after the epoch, prints as 01:00 on 2
  // January whatever zone the machine is in.
  TimeZone::SetLocal(TimeZone::Fixed(60));
  auto origin = ParseJsonObject(R"({"t":"86400000","n":86400000,"x":"soon"})");
  auto date = JsonUtil::ParseDateTime(origin, "t");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->ToString(), "1970-01-02 01:00:00.000");
  EXPECT_FALSE(JsonUtil::ParseDateTime(origin, "n").has_value());
  EXPECT_FALSE(JsonUtil::ParseDateTime(origin, "x").has_value());
  EXPECT_FALSE(JsonUtil::ParseDateTime(origin, "absent").has_value());
  EXPECT_FALSE(JsonUtil::ParseDateTime(nullptr, "t").has_value());
  TimeZone::SetLocal(nullptr);
}

// JsonDataEqual answers false even for an object and itself. To compare content, use == on
// JsonValue.
TEST(JsonUtilEqual, NeverEqual) {
  auto origin = MakeObject();
  EXPECT_FALSE(JsonUtil::JsonDataEqual(origin, origin));
  EXPECT_FALSE(JsonUtil::JsonDataEqual(1, 1));
  EXPECT_FALSE(JsonUtil::JsonDataEqual(nullptr, nullptr));
}

// The value 3 differs from the position 0, so a conversion by position would show.
enum class Colour { Red = 3 };

struct Seat {
  int32_t index = 0;
  std::string key;
  std::optional<double> score;
  // Hands the name and value of the members to f. The order of the calls is the order of the
  // members in the JSON text, and a member not passed to f would be left out.
  template <class F>
  void JsonProperties(F&& f) const {
    f("index", index);
    f("key", key);
    f("score", score);
  }
};

struct Table {
  std::vector<Seat> seats;
  std::map<std::string, int64_t> totals;
  template <class F>
  void JsonProperties(F&& f) const {
    f("seats", seats);
    f("totals", totals);
  }
};

// Integers narrower than 32 bits widen to Int32, while float stays Float. long long has its own
// row because it is a different type from int64_t where that is long. A null char pointer and an
// empty optional become null.
TEST(JsonUtilConvert, ValuesKeepTheirKinds) {
  struct Case {
    JsonValue value;
    JsonKind kind;
  } cases[] = {
      {JsonUtil::ToJsonValue(int32_t{1}), JsonKind::Int32},
      {JsonUtil::ToJsonValue(int16_t{1}), JsonKind::Int32},
      {JsonUtil::ToJsonValue(uint8_t{1}), JsonKind::Int32},
      {JsonUtil::ToJsonValue(uint32_t{1}), JsonKind::UInt32},
      {JsonUtil::ToJsonValue(int64_t{1}), JsonKind::Int64},
      {JsonUtil::ToJsonValue(1LL), JsonKind::Int64},
      {JsonUtil::ToJsonValue(1.0f), JsonKind::Float},
      {JsonUtil::ToJsonValue(1.0), JsonKind::Double},
      {JsonUtil::ToJsonValue(true), JsonKind::Bool},
      {JsonUtil::ToJsonValue(Colour::Red), JsonKind::Int32},
      {JsonUtil::ToJsonValue("text"), JsonKind::String},
      {JsonUtil::ToJsonValue(std::string("text")), JsonKind::String},
      {JsonUtil::ToJsonValue(static_cast<const char*>(nullptr)), JsonKind::Null},
      {JsonUtil::ToJsonValue(std::optional<int32_t>()), JsonKind::Null},
      {JsonUtil::ToJsonValue(std::optional<int32_t>(4)), JsonKind::Int32},
      {JsonUtil::ToJsonValue(nullptr), JsonKind::Null},
      {JsonUtil::ToJsonValue(std::vector<int>{1}), JsonKind::Array},
      {JsonUtil::ToJsonValue(std::map<int, int>{}), JsonKind::Object},
      {JsonUtil::ToJsonValue(Seat{}), JsonKind::Object},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].value.kind(), cases[i].kind) << "case " << i;
  EXPECT_EQ(JsonUtil::ToJsonValue(Colour::Red), JsonValue(int32_t{3}));

  auto node = MakeObject();
  // Existing nodes are passed through by pointer, not copied.
  EXPECT_EQ(JsonUtil::ToJsonValue(node).ObjectRaw(), node.get());
  EXPECT_EQ(JsonUtil::ToJsonObject(node), node);
  auto list = MakeArray();
  EXPECT_EQ(JsonUtil::ToJsonArray(list), list);
}

// An object comes from a map, with its keys turned into text, from a record or from an object
// node; a vector, text, a number or an array node gives null. ToJsonArray drops the keys of a map
// and keeps its values.
TEST(JsonUtilConvert, DictionariesSequencesAndRecords) {
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonObject(std::map<int, std::string>{{1, "a"}})), R"({"1":"a"})");
  EXPECT_EQ(JsonUtil::ToJsonObject(std::vector<int>{1, 2}), nullptr);
  EXPECT_EQ(JsonUtil::ToJsonObject(std::string("text")), nullptr);
  EXPECT_EQ(JsonUtil::ToJsonObject(5), nullptr);
  EXPECT_EQ(JsonUtil::ToJsonObject(MakeArray()), nullptr);
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonArray(std::map<std::string, int>{{"x", 1}, {"y", 2}})), "[1,2]");
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonArray(std::list<std::string>{"a", "b"})), R"(["a","b"])");
  EXPECT_EQ(JsonUtil::ToJsonArray(5), nullptr);

  // Entries whose keys have the same text: the later value wins, in the first one's place.
  std::multimap<std::string, int> repeated{{"a", 1}, {"b", 2}, {"a", 3}};
  // A multimap keeps equal keys in insertion order, so the entries arrive as a 1, a 3, b 2.
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonObject(repeated)), R"({"a":3,"b":2})");
  std::unordered_map<Colour, int> byEnum{{Colour::Red, 1}};
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonObject(byEnum)), R"({"3":1})");

  // A list of pairs is a sequence, not a dictionary.
  std::vector<std::pair<std::string, int>> pairs{{"a", 1}};
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonValue(pairs)), R"([{"Key":"a","Value":1}])");

  // Conversion goes down through record, list, inner record and optional. The seat south has no
  // score, and the member is written as null instead of being left out.
  Table table{{Seat{0, "east", 1.5}, Seat{1, "south", std::nullopt}}, {{"east", 10}}};
  EXPECT_EQ(WriteJson(JsonUtil::ToJsonObject(table)),
            R"({"seats":[{"index":0,"key":"east","score":1.5},{"index":1,"key":"south","score":null}],)"
            R"("totals":{"east":10}})");
}

}  // namespace
}  // namespace qemo
