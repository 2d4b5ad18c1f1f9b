/*
 * Covers two parts of JsonUtil: "dic" objects, which keep typed values in one bucket array per
 * type, and functions that address JSON by slash paths. Dics are built with CreateDic and
 * AddDicValue or parsed from text, then read by template type or by type name; the two ways treat
 * an unknown type differently. The path tests run tables through GetValueX, SetValueX and
 * GetKeyList and compare the resulting JSON text or key lists.
 */
#include <gtest/gtest.h>

#include "core/json_util.h"

namespace qemo {
namespace {

// SetUp gives each test a new dic. The two adds under "n" end in one entry with the values 3 and
// 4.
class JsonUtilDic : public ::testing::Test {
 protected:
  void SetUp() override {
    dic = JsonUtil::CreateDic("t");
    JsonUtil::AddDicValue(dic, "s", "x");
    JsonUtil::AddDicValue(dic, "n", int32_t{3});
    JsonUtil::AddDicValue(dic, "n", int32_t{4});
  }
  JsonObjectPtr dic;
};

// A bucket appears when the first value of its type is added, so strData precedes intData here.
// GetDicValue gives the first value of an entry, 3, and GetDicValues the whole list.
TEST_F(JsonUtilDic, BuildsBucketsInTheDicFormat) {
  EXPECT_EQ(WriteJson(dic), R"({"type":"t","strData":[{"key":"s","values":["x"]}],)"
                            R"("intData":[{"key":"n","values":[3,4]}]})");
  EXPECT_EQ(JsonUtil::GetDicType(dic), "t");
  EXPECT_EQ(JsonUtil::GetDicType(MakeObject()), std::nullopt);
  EXPECT_EQ(JsonUtil::GetDicValue<int32_t>(dic, "n"), 3);
  EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(dic, "n"), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(JsonUtil::GetDicValue<std::string>(dic, "s"), "x");
  EXPECT_TRUE(JsonUtil::DicContainKey<int32_t>(dic, "n"));

  // The same key in another bucket is a separate entry: 3.5 goes to doubleData and the integers
  // under "n" stay as they were.
  JsonUtil::AddDicValue(dic, "n", 3.5);
  auto object = MakeObject({{"k", 1}});
  JsonUtil::AddDicValue(dic, "o", object);
  EXPECT_EQ(WriteJson(dic->Get("doubleData")), R"([{"key":"n","values":[3.5]}])");
  EXPECT_EQ(JsonUtil::GetDicValue<JsonObjectPtr>(dic, "o"), object);  // shared, not copied
  EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(dic, "n"), (std::vector<int32_t>{3, 4}));
}

// GetDicValue falls back to 0.0, "" or a null pointer, so its result cannot tell a missing key
// from a stored default; GetDicValues and DicContainKey can.
TEST_F(JsonUtilDic, EachTypeSeesOnlyItsBucket) {
  EXPECT_EQ(JsonUtil::GetDicValue<double>(dic, "n"), 0.0);
  EXPECT_FALSE(JsonUtil::DicContainKey<double>(dic, "n"));
  EXPECT_EQ(JsonUtil::GetDicValues<double>(dic, "n"), std::nullopt);
  EXPECT_EQ(JsonUtil::GetDicValue<std::string>(dic, "n"), "");
  EXPECT_EQ(JsonUtil::GetDicValue<JsonObjectPtr>(dic, "n"), nullptr);
}

// The kind must match exactly: the int64_t 4 would fit an int but is refused. ParseJson makes
// Int64 of whole numbers, so a parsed number has to be converted before it is added.
TEST_F(JsonUtilDic, AddRefusesOtherKindsAndChangesNothing) {
  const std::string before = WriteJson(dic);
  for (const JsonValue& value : {JsonValue(int64_t{4}), JsonValue(1.5f), JsonValue(), JsonValue(true),
                                 JsonValue(uint32_t{4}), JsonValue(MakeArray())}) {
    try {
      JsonUtil::AddDicValue(dic, "n", value);
      ADD_FAILURE() << "accepted " << JsonKindName(value.kind());
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Type of value must be string, int, double, JsonObject.");
    }
  }
  EXPECT_EQ(WriteJson(dic), before);
}

TEST(JsonUtilDicRead, AbsentDicBucketOrEntryGivesNothing) {
  auto noBucket = JsonUtil::CreateDic("t");
  auto noEntry = ParseJsonObject(R"({"intData":[{"key":"m","values":[1]}]})");
  for (const JsonObjectPtr& d : {JsonObjectPtr(), noBucket, noEntry}) {
    EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(d, "n"), std::nullopt);
    EXPECT_EQ(JsonUtil::GetDicValue<int32_t>(d, "n"), 0);
    EXPECT_FALSE(JsonUtil::DicContainKey<int32_t>(d, "n"));
  }
  // An entry without values is present but empty.
  auto noValues = ParseJsonObject(R"({"intData":[{"key":"n"}]})");
  // nullopt means there is no entry, an empty list means an entry without values. DicContainKey
  // answers false to both.
  EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(noValues, "n"), std::vector<int32_t>());
  EXPECT_FALSE(JsonUtil::DicContainKey<int32_t>(noValues, "n"));
}

// An entry without "key" is matched by the hash of the wanted key, here that of abc. Where "key"
// is present it decides alone, so the entry named x is not found as abc despite its hash. The 7 in
// the bucket is no entry and is passed over.
TEST(JsonUtilDicRead, EntriesWithoutKeyAreFoundByHash) {
  auto byHash = ParseJsonObject(R"({"intData":[7,{"hash":193415941,"values":[4]}]})");
  EXPECT_EQ(JsonUtil::GetDicValue<int32_t>(byHash, "abc"), 4);
  auto named = ParseJsonObject(R"({"intData":[{"key":"x","hash":193415941,"values":[4]}]})");
  EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(named, "abc"), std::nullopt);
  EXPECT_EQ(JsonUtil::GetDicValue<int32_t>(named, "x"), 4);

  // Writing finds the same entry.
  JsonUtil::AddDicValue(byHash, "abc", int32_t{5});
  EXPECT_EQ(WriteJson(byHash), R"({"intData":[7,{"hash":193415941,"values":[4,5]}]})");

  auto negative = ParseJsonObject(R"({"intData":[{"hash":-1,"values":[4]}]})");
  const std::string before = WriteJson(negative);
  // A hash of -1 is out of range, so the search itself raises, for reading and adding alike, and
  // the dic keeps its text.
  EXPECT_THROW(JsonUtil::GetDicValues<int32_t>(negative, "abc"), JsonOverflowError);
  EXPECT_THROW(JsonUtil::AddDicValue(negative, "abc", int32_t{1}), JsonOverflowError);
  EXPECT_EQ(WriteJson(negative), before);
}

// Fractions are rounded with halves to even, 4.5 to 4 and -2.5 to -2. Unlike JsonUtil::Get, which
// gives a default for a wrong kind, text in intData or a number in strData raises
// JsonInvalidTypeError.
TEST(JsonUtilDicRead, ValuesConvertLikeTypedReads) {
  auto received = ParseJsonObject(R"({"intData":[{"key":"n","values":[4,4.5,-2.5]},{"key":"big","values":[4294967296]},)"
                                  R"({"key":"text","values":["4"]}],)"
                                  R"("doubleData":[{"key":"d","values":[3]}],)"
                                  R"("strData":[{"key":"s","values":[5]}],"dictData":[{"key":"o","values":[[]]}]})");
  EXPECT_EQ(JsonUtil::GetDicValues<int32_t>(received, "n"), (std::vector<int32_t>{4, 4, -2}));
  EXPECT_THROW(JsonUtil::GetDicValues<int32_t>(received, "big"), JsonOverflowError);
  EXPECT_THROW(JsonUtil::GetDicValues<int32_t>(received, "text"), JsonInvalidTypeError);
  EXPECT_EQ(JsonUtil::GetDicValue<double>(received, "d"), 3.0);
  EXPECT_THROW(JsonUtil::GetDicValue<std::string>(received, "s"), JsonInvalidTypeError);
  EXPECT_THROW(JsonUtil::GetDicValue<JsonObjectPtr>(received, "o"), JsonInvalidTypeError);
}

TEST_F(JsonUtilDic, OtherTypesAreRefusedWhenRead) {
  // The unary plus turns each lambda into a plain function pointer, which gives the list a single
  // element type.
  for (auto read : {+[](const JsonObjectPtr& d) { JsonUtil::GetDicValues<float>(d, "n"); },
                    +[](const JsonObjectPtr& d) { JsonUtil::GetDicValue<int64_t>(d, "n"); },
                    +[](const JsonObjectPtr& d) { JsonUtil::DicContainKey<bool>(d, "n"); }}) {
    try {
      read(dic);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "T must be string, int, double, JsonObject.");
    }
  }
}

// An unknown type name such as long gives null, an empty list or false, where the template form
// raises. A missing double still gives 0.0, but a missing string or JsonObject gives null.
TEST_F(JsonUtilDic, ReadsByTypeName) {
  EXPECT_EQ(JsonUtil::GetDicValue(dic, "n", "int"), JsonValue(int32_t{3}));
  EXPECT_EQ(JsonUtil::GetDicValue(dic, "s", "string"), JsonValue("x"));
  EXPECT_EQ(JsonUtil::GetDicValue(dic, "n", "double"), JsonValue(0.0));
  EXPECT_TRUE(JsonUtil::GetDicValue(dic, "n", "string").IsNull());
  EXPECT_TRUE(JsonUtil::GetDicValue(dic, "n", "JsonObject").IsNull());
  EXPECT_TRUE(JsonUtil::GetDicValue(dic, "n", "long").IsNull());
  EXPECT_EQ(JsonUtil::GetDicValues(dic, "n", "int"), (std::vector<JsonValue>{int32_t{3}, int32_t{4}}));
  EXPECT_TRUE(JsonUtil::GetDicValues(dic, "n", "double").empty());
  EXPECT_TRUE(JsonUtil::GetDicValues(dic, "n", "long").empty());
  EXPECT_TRUE(JsonUtil::DicContainKey(dic, "s", "string"));
  EXPECT_FALSE(JsonUtil::DicContainKey(dic, "s", "int"));
  EXPECT_FALSE(JsonUtil::DicContainKey(dic, "n", "long"));
}

// A segment is a key in an object and an index in an array. An index may have spaces around it and
// one sign, so +0 and -0 are 0; 4294967296 must be refused and not wrap round to 0 in 32 bits. The
// empty path gives null, but "/" is two empty keys and finds the 2.
TEST(JsonUtilSlashPath, GetValueX) {
  struct Case {
    const char* data;
    const char* path;
    const char* expected;  // JSON text of the result
  } cases[] = {
      {R"({"a":[{"b":1}]})", "a/0/b", "1"},
      {R"({"a":[{"b":1}]})", "a/ 0 /b", "1"},
      {R"({"a":[{"b":1}]})", "a/+0/b", "1"},
      {R"({"a":[{"b":1}]})", "a/-0/b", "1"},
      {R"({"a":[{"b":1}]})", "a", R"([{"b":1}])"},
      {R"({"a":[{"b":1}]})", "a/1/b", "null"},
      {R"({"a":[{"b":1}]})", "a/-1/b", "null"},
      {R"({"a":[{"b":1}]})", "a/x/b", "null"},
      {R"({"a":[{"b":1}]})", "a/0x0/b", "null"},
      {R"({"a":[{"b":1}]})", "a/+-0/b", "null"},
      {R"({"a":[{"b":1}]})", "a/4294967296/b", "null"},
      {R"({"a":[{"b":1}]})", "a//b", "null"},
      {R"({"a":[{"b":1}]})", "a/0/b/c", "null"},
      {R"({"a":[{"b":1}]})", "", "null"},
      {R"({"":{"":2}})", "/", "2"},
      {R"({"a.b":{"c":3}})", "a.b/c", "3"},
      {R"([[5]])", "0/0", "5"},
      {R"(7)", "a", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteJson(JsonUtil::GetValueX(ParseJson(c.data), c.path)), c.expected) << c.data << " " << c.path;
  }
  EXPECT_TRUE(JsonUtil::GetValueX(JsonValue(), "a").IsNull());
}

// Writing happens at the last step alone. An object may gain a key there, as with n or a/0/c, but
// an array takes only an index it already has, so a/1 does not append. Missing containers on the
// way are not created.
TEST(JsonUtilSlashPath, SetValueXWritesOnlyWhereThePathLeads) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a/0/b", R"({"a":[{"b":2}],"s":"t"})"},
      {"a/0/c", R"({"a":[{"b":1,"c":2}],"s":"t"})"},
      {"a/ 0", R"({"a":[2],"s":"t"})"},
      {"n", R"({"a":[{"b":1}],"s":"t","n":2})"},
      {"a/5/b", R"({"a":[{"b":1}],"s":"t"})"},
      {"a/1", R"({"a":[{"b":1}],"s":"t"})"},
      {"a/-1", R"({"a":[{"b":1}],"s":"t"})"},
      {"z/0", R"({"a":[{"b":1}],"s":"t"})"},
      {"s/x", R"({"a":[{"b":1}],"s":"t"})"},
      {"a/0/b/c", R"({"a":[{"b":1}],"s":"t"})"},
  };
  for (const auto& c : cases) {
    JsonValue data = ParseJson(R"({"a":[{"b":1}],"s":"t"})");
    JsonUtil::SetValueX(data, c.path, int32_t{2});
    EXPECT_EQ(WriteJson(data), c.expected) << c.path;
  }
  JsonUtil::SetValueX(JsonValue(), "a", 1);  // nothing to write into
}

// [i] stands for the items of an array, and the empty array e yields none. ObjectOnly picks the
// values that are neither object nor array, here a and b/c/[i]/d. A second run into the same list
// adds no repeats.
TEST(JsonUtilSlashPath, GetKeyListByKeyType) {
  const JsonValue data = ParseJson(R"({"a":1,"b":{"c":[{"d":2}]},"e":[]})");
  struct Case {
    JsonKeyType type;
    std::vector<std::string> expected;
  } cases[] = {
      {JsonKeyType::ALL, {"a", "b", "b/c", "b/c/[i]", "b/c/[i]/d", "e"}},
      {JsonKeyType::JsonObjecOnly, {"b", "b/c/[i]"}},
      {JsonKeyType::JsonArrayOnly, {"b/c", "e"}},
      {JsonKeyType::ObjectOnly, {"a", "b/c/[i]/d"}},
      {JsonKeyType::JsonArrayItemOnly, {"b/c/[i]"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    JsonUtil::GetKeyList(data, keys, c.type, "");
    EXPECT_EQ(keys, c.expected) << static_cast<int>(c.type);
    JsonUtil::GetKeyList(data, keys, c.type, "");
    EXPECT_EQ(keys, c.expected) << "twice, " << static_cast<int>(c.type);
  }
}

// Only the first item of an array is followed: in m that is [1], so the x inside the second item
// is not listed. A null member counts as a plain value.
TEST(JsonUtilSlashPath, GetKeyListFollowsFirstItemsOfNestedArrays) {
  struct Case {
    const char* data;
    JsonKeyType type;
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"m":[[1],[{"x":1}]]})", JsonKeyType::ALL, {"m", "m/[i]", "m/[i]/[i]"}},
      {R"({"m":[[1]]})", JsonKeyType::JsonArrayOnly, {"m", "m/[i]"}},
      {R"({"m":[[1]]})", JsonKeyType::ObjectOnly, {"m/[i]/[i]"}},
      {R"([{"x":null}])", JsonKeyType::ALL, {"[i]", "[i]/x"}},
      {R"([{"x":null}])", JsonKeyType::ObjectOnly, {"[i]/x"}},
      {R"("text")", JsonKeyType::ALL, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    JsonUtil::GetKeyList(ParseJson(c.data), keys, c.type, "");
    EXPECT_EQ(keys, c.expected) << c.data;
  }
  // The last argument is put before the keys, so a becomes p/a, which the list already holds.
  std::vector<std::string> keys{"p/a"};
  JsonUtil::GetKeyList(ParseJson(R"({"a":1,"b":2})"), keys, JsonKeyType::ALL, "p/");
  EXPECT_EQ(keys, (std::vector<std::string>{"p/a", "p/b"}));
}

}  // namespace
}  // namespace qemo
