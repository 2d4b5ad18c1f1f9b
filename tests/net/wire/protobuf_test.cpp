/*
 * Checks the schema-driven binary encoding in both directions: schema text becomes a
 * ProtobufSchema, Encode turns a JSON object into bytes, and Decode turns bytes back into an
 * object. Fixed hex strings pin the layout, and objects are compared as written JSON, so the order
 * of members counts too. Other tests feed in malformed bytes, refused values, unusable schemas and
 * too deep nesting, and most of them look for a piece of the expected message in the
 * ProtobufError. Each test builds its own schema, so no state passes between them.
 */
#include "net/wire/protobuf_schema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/hex.h"

namespace qemo::net {
namespace {

using test::FromHex;
using test::ToHex;

constexpr const char* kEntry = "connector.handler.entry";

// The schema in the form it is written in, with messages nested two deep and one
// message declared at the top for any to use.
constexpr const char* kWrittenSchema = R"({
  "connector.handler.entry": {
    "required string tag": 1,
    "optional uInt32 count": 2,
    "message Player": {
      "required uInt32 id": 1,
      "optional string name": 2,
      "repeated sInt32 scores": 3,
      "optional Seat seat": 4,
      "message Seat": {"required uInt32 index": 1, "optional float angle": 2}
    },
    "repeated Player players": 3,
    "repeated uInt32 ids": 4,
    "optional int32 delta": 5,
    "optional double ratio": 6,
    "repeated float weights": 7,
    "optional Point origin": 8,
    "repeated string words": 9
  },
  "message Point": {"required sInt32 x": 1, "required sInt32 y": 2}
})";

// The same schema as the server's protobuf module parses it and sends it in the handshake.
constexpr const char* kParsedSchema =
    R"({"connector.handler.entry":{"tag":{"option":"required","type":"string","tag":1},"count":{"option":"optional","type":"uInt32","tag":2},"players":{"option":"repeated","type":"Player","tag":3},"ids":{"option":"repeated","type":"uInt32","tag":4},"delta":{"option":"optional","type":"int32","tag":5},"ratio":{"option":"optional","type":"double","tag":6},"weights":{"option":"repeated","type":"float","tag":7},"origin":{"option":"optional","type":"Point","tag":8},"words":{"option":"repeated","type":"string","tag":9},"__messages":{"Player":{"id":{"option":"required","type":"uInt32","tag":1},"name":{"option":"optional","type":"string","tag":2},"scores":{"option":"repeated","type":"sInt32","tag":3},"seat":{"option":"optional","type":"Seat","tag":4},"__messages":{"Seat":{"index":{"option":"required","type":"uInt32","tag":1},"angle":{"option":"optional","type":"float","tag":2},"__messages":{},"__tags":{"1":"index","2":"angle"}}},"__tags":{"1":"id","2":"name","3":"scores","4":"seat"}}},"__tags":{"1":"tag","2":"count","3":"players","4":"ids","5":"delta","6":"ratio","7":"weights","8":"origin","9":"words"}},"message Point":{"x":{"option":"required","type":"sInt32","tag":1},"y":{"option":"required","type":"sInt32","tag":2},"__messages":{},"__tags":{"1":"x","2":"y"}}})";

// Members out of schema order, an empty repeated field and a member the schema lacks.
constexpr const char* kEntryValue =
    R"({"count":300,"tag":"东风","players":[{"id":1,"name":"Mika","scores":[-1,0,1,-64,64],"seat":{"index":2,"angle":1.5}},{"id":20000,"scores":[]}],"ids":[1,127,128,16383,16384],"delta":-2,"ratio":0.1,"weights":[0.5,-2.25],"origin":{"x":-3,"y":4},"words":["a","雀"],"unknown":5})";

// What the server's protobuf module makes of kEntryValue, and what it decodes that to.
constexpr const char* kEntryBytes =
    "10ac020a06e4b89ce9a38e1a19080112044d696b6118050100027f800122070802150000c03f1a0408a09c012005017f8001ff7f8080"
    "012803319a9999999999b93f3d020000003f000010c04204080510084a01614a03e99b80";
// Differs from kEntryValue in two places: "unknown" is gone because no field declares it, and the
// second player has lost "scores" because an empty repeated field writes no bytes. The other
// members keep the order of the input, with "count" ahead of "tag".
constexpr const char* kEntryDecoded =
    R"({"count":300,"tag":"东风","players":[{"id":1,"name":"Mika","scores":[-1,0,1,-64,64],"seat":{"index":2,"angle":1.5}},{"id":20000}],"ids":[1,127,128,16383,16384],"delta":-2,"ratio":0.1,"weights":[0.5,-2.25],"origin":{"x":-3,"y":4},"words":["a","雀"]})";

ProtobufSchema Schema(const char* text) { return ProtobufSchema::FromJson(ParseJsonObject(text)); }

TEST(Protobuf, BothSchemaFormsEncodeByteForByteAsTheServersModule) {
  for (const char* text : {kWrittenSchema, kParsedSchema}) {
    ProtobufSchema schema = Schema(text);
    // Fields are written in the order of the value's members, each behind a key of tag << 3 plus
    // wire type. So the bytes open with 10 (tag 2, type 0) and ac02, which is 300 as 44 + 2 * 128.
    // Repeated numbers share one key and an element count: 2005 announces five ids, although they
    // fill nine bytes. Repeated strings and messages get a key for each element.
    EXPECT_EQ(ToHex(schema.Encode(kEntry, *ParseJsonObject(kEntryValue))), kEntryBytes);
    // Varints past 32 bits, as the server's module writes them for large "uInt32" and "int32" values.
    EXPECT_EQ(ToHex(schema.Encode(kEntry, *ParseJsonObject(R"({"tag":"x","count":12884901893,"delta":-1099511627776})"))),
              "0a017810858080803028ffffffffff3f");
  }
}

TEST(Protobuf, DecodesTheServersBytesAsTheServersModuleDoes) {
  ProtobufSchema schema = Schema(kParsedSchema);
  JsonObjectPtr decoded = schema.Decode(kEntry, FromHex(kEntryBytes));
  EXPECT_EQ(WriteJson(decoded), kEntryDecoded);
  // The kinds are checked separately because the written text would not show the width of an
  // integer.
  EXPECT_EQ(decoded->Get("count").kind(), JsonKind::Int64);
  EXPECT_EQ(decoded->Get("ratio").kind(), JsonKind::Double);
  auto big = schema.Decode(kEntry, FromHex("0a017810858080803028ffffffffff3f"));
  EXPECT_EQ(WriteJson(big), R"({"tag":"x","count":12884901893,"delta":-1099511627776})");
}

TEST(Protobuf, NestedRepeatedValuesSurviveARoundTrip) {
  ProtobufSchema schema = Schema(kWrittenSchema);
  auto value = ParseJsonObject(kEntryDecoded);
  // The two ends of the range: the smallest value turns into 64 set bits under zigzag and needs a
  // varint of ten bytes, while the largest takes nine bytes in the unsigned field.
  value->Set("delta", std::numeric_limits<int64_t>::min());
  value->Set("count", std::numeric_limits<int64_t>::max());
  auto players = value->Get("players").Array();
  // The angles are multiples of 0.25, which a float holds exactly, so their text is the same after
  // the trip through four bytes. The shift by 40 takes the scores well past 32 bits.
  for (int i = 0; i < 40; ++i) {
    players->push_back(MakeObject({{"id", int64_t{i} * 1000003},
                                   {"scores", MakeArray({int64_t{-i}, int64_t{i} << 40})},
                                   {"seat", MakeObject({{"index", int64_t{i % 4}}, {"angle", 0.25 * i}})}}));
  }
  EXPECT_EQ(WriteJson(schema.Decode(kEntry, schema.Encode(kEntry, *value))), WriteJson(value));
}

TEST(Protobuf, NumbersOfOtherKindsEncodeAsTheFieldsType) {
  ProtobufSchema schema = Schema(kWrittenSchema);
  // Fractions are cut toward zero; a float field takes any number.
  auto value = MakeObject({{"tag", "t"}, {"count", 7.9}, {"delta", -3.7}, {"ratio", int32_t{2}},
                           {"weights", MakeArray({uint32_t{3}, 0.1f})}});
  JsonObjectPtr decoded = schema.Decode(kEntry, schema.Encode(kEntry, *value));
  // The last weight shows the cost of a float field: 0.1 is rounded to the nearest float, and
  // widening that back to a double reveals the extra digits. Integers given to float and double
  // fields come back as 3.0 and 2.0.
  EXPECT_EQ(WriteJson(decoded), R"({"tag":"t","count":7,"delta":-3,"ratio":2.0,"weights":[3.0,0.10000000149011612]})");
}

TEST(Protobuf, RepeatedNumbersInSeveralRunsJoinAndAnEmptyRunGivesAnEmptyArray) {
  ProtobufSchema schema = Schema(kWrittenSchema);
  // tag "t", ids run [1, 2], ids run [], ids run [3]
  auto decoded = schema.Decode(kEntry, FromHex("0a0174" "20020102" "2000" "200103"));
  // In 20020102 the key 20 stands for tag 4 and the first 02 for the number of elements, so the
  // run holds 1 and 2. Later runs add to the array instead of replacing it.
  EXPECT_EQ(WriteJson(decoded), R"({"tag":"t","ids":[1,2,3]})");
  // A run of no elements still creates the field on decoding, although the encoder writes nothing
  // for an empty array.
  EXPECT_EQ(WriteJson(schema.Decode(kEntry, FromHex("0a01742000"))), R"({"tag":"t","ids":[]})");
  // A field given twice keeps its first place and its last value.
  EXPECT_EQ(WriteJson(schema.Decode(kEntry, FromHex("1001" "0a0174" "1002"))), R"({"count":2,"tag":"t"})");
}

TEST(Protobuf, MalformedBytesFailWithAClearError) {
  ProtobufSchema schema = Schema(kWrittenSchema);
  // Most cases start with 0a0174, a valid "tag" of "t", so that the required field is present and
  // the error comes from the bytes after it. Several sit right on a limit: ten bytes are the most
  // a 64-bit varint can take, and nine bytes of 80 followed by 01 make 2^63, one more than a
  // signed integer holds. The offset in "byte 4" counts from zero and points just past the end of
  // the four bytes given.
  struct Case {
    const char* hex;
    const char* error;
  } cases[] = {
      {"0a0174" "10", "truncated varint at byte 4"},
      {"0a0174" "10ffffffffffffffffffff01", "varint longer than 64 bits"},
      {"0a0174" "1080808080808080808001", "\"count\" holds a number past the integer range"},
      {"0a05", "claims 5 bytes past the end"},
      {"0affffffff0f", "claims 4294967295 bytes past the end"},
      {"0a0174" "2080808080808080808001", "past the end"},  // 2^63 ids
      {"0a0174" "3d02000000", "claims 2 elements past the end"},  // two floats, one there
      {"0a0174" "31000000", "is cut short"},  // a double of three bytes
      {"0a02c328", "not UTF-8"},
      {"08", "arrives with wire type 0"},  // tag 1 is a string
      {"0a0174" "15", "arrives with wire type 5"},
      {"0a0174" "5801", "unknown field tag 11"},
      {"0a0174" "0000", "unknown field tag 0"},
      {"1001", "\"tag\" is required but missing"},
      {"0a0174" "1a03120161", "\"id\" is required but missing"},  // a player without id
      {"0a0174" "1a020881" "01", "truncated varint"},  // a player's id cut by the player's length
      {"0a0174" "42021001", "\"x\" is required but missing"},
  };
  for (const auto& c : cases) {
    try {
      schema.Decode(kEntry, FromHex(c.hex));
      // Reached only if nothing was thrown. The failure is recorded and the loop goes on, so one
      // run reports each case that goes wrong.
      ADD_FAILURE() << c.hex << " decoded";
    } catch (const ProtobufError& e) {
      // Only a part of the message is compared, which leaves room for details around it.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.hex << ": " << e.what();
    }
  }
}

TEST(Protobuf, ValuesTheSchemaRefusesFailWithAClearError) {
  // The schema itself is accepted although "bool" and "Missing" name no usable type. Those fields
  // raise an error only when a value sets them, as the first case shows by encoding with "d"
  // alone.
  ProtobufSchema schema = Schema(R"({"m": {"optional uInt32 n": 1, "optional string s": 2, "repeated sInt32 r": 3,
      "optional Inner inner": 4, "optional bool b": 5, "optional Missing gone": 6, "required double d": 7,
      "message Inner": {"required string name": 1}}})");
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {R"({"d":1})", ""},
      {R"({})", "\"d\" is required but missing"},
      {R"({"d":null})", "\"d\" is required but missing"},
      {R"({"d":1,"n":-1})", "\"n\" is unsigned but the value is negative"},
      {R"({"d":1,"n":"5"})", "\"n\" needs a number, not string"},
      {R"({"d":1,"n":1e300})", "out of the integer range"},
      {R"({"d":"x"})", "\"d\" needs a number"},
      {R"({"d":1,"s":5})", "\"s\" needs a text value"},
      {R"({"d":1,"r":5})", "\"r\" is repeated but the value is not an array"},
      {R"({"d":1,"r":[1,null]})", "\"r\" needs a number, not null"},
      {R"({"d":1,"inner":[]})", "\"inner\" needs an object value"},
      {R"({"d":1,"inner":{}})", "message \"Inner\": field \"name\" is required but missing"},
      {R"({"d":1,"b":true})", "\"b\" has type \"bool\", which is not supported"},
      {R"({"d":1,"gone":{}})", "\"gone\" has type \"Missing\", which is not supported"},
  };
  for (const auto& c : cases) {
    auto value = ParseJsonObject(c.value);
    // An empty error text marks a value that must encode.
    if (*c.error == '\0') {
      EXPECT_NO_THROW(schema.Encode("m", *value)) << c.value;
      continue;
    }
    try {
      schema.Encode("m", *value);
      ADD_FAILURE() << c.value << " encoded";
    } catch (const ProtobufError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.value << ": " << e.what();
    }
  }
  // An unknown message name is an error even when there is nothing to write or to read.
  EXPECT_THROW(schema.Encode("nothing", JsonObject()), ProtobufError);
  EXPECT_THROW(schema.Decode("nothing", ""), ProtobufError);
}

TEST(Protobuf, SchemasThatCannotBeUsedFailWithAClearError) {
  // These errors must come while the schema is being built, before any value is encoded. The tag
  // limits are tested from both sides: 0 is too small, and 536870912 is 2^29, one past the largest
  // tag protobuf allows. A tag given as text is not converted to a number.
  struct Case {
    const char* schema;
    const char* error;
  } cases[] = {
      {R"({"m": {"optional uInt32 a": 0}})", "\"a\" without a valid tag"},
      {R"({"m": {"optional uInt32 a": 536870912}})", "\"a\" without a valid tag"},
      {R"({"m": {"optional uInt32 a": "1"}})", "\"a\" without a valid tag"},
      {R"({"m": {"optional uInt32 a": 1, "optional string b": 1}})", "uses tag 1 twice"},
      {R"({"m": {"optional uInt32 a": 1, "repeated string a": 2}})", "declares field \"a\" twice"},
      {R"({"m": {"packed uInt32 a": 1}})", "unknown option \"packed\""},
      {R"({"m": {"optional uInt32": 1}})", "neither a field nor a message"},
      {R"({"m": {"a": 1}})", "neither a field nor a message"},
      {R"({"m": {"a": {"option": "optional", "tag": 1}}})", "without option and type"},
      {R"({"m": {"message X": 1}})", "\"X\" is not an object"},
      {R"({"m": {"message X": {}, "__messages": {"X": {}}}})", "declares message \"X\" twice"},
      {R"({"m": 5})", "\"m\" is not an object"},
  };
  for (const auto& c : cases) {
    try {
      Schema(c.schema);
      ADD_FAILURE() << c.schema << " was accepted";
    } catch (const ProtobufError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.schema << ": " << e.what();
    }
  }
}

TEST(Protobuf, MessageTypesAreFoundInTheFieldsOwnMessageThenAtTheTop) {
  // "Deep" is nested in "Outer", so "Inner" (nested in "Outer" too) cannot see it.
  ProtobufSchema schema = Schema(R"({"r": {"optional Inner inner": 1, "optional Outer outer": 2,
      "message Outer": {"message Deep": {"optional uInt32 v": 1}, "optional Deep deep": 1}},
      "message Inner": {"optional Deep deep": 1, "optional uInt32 v": 2}})");
  // Read from the left, 1204 is "outer" with four bytes, 0a02 inside it is "deep" with two, and
  // 0803 sets its "v" to 3. Then 0a02 is "inner", where 1004 sets "v" to 4 under tag 2.
  EXPECT_EQ(ToHex(schema.Encode("r", *ParseJsonObject(R"({"outer":{"deep":{"v":3}},"inner":{"v":4}})"))),
            "12040a020803" "0a021004");
  // The schema was built without complaint; the type that cannot be found matters only once a
  // value uses the field.
  EXPECT_THROW(schema.Encode("r", *ParseJsonObject(R"({"inner":{"deep":{}}})")), ProtobufError);
}

TEST(Protobuf, NestingPastTheLimitFailsBothWays) {
  ProtobufSchema schema = Schema(R"({"message Node": {"optional Node next": 1, "optional uInt32 v": 2}})");
  // Wraps the innermost object depth times, so the result has depth + 1 objects and the root does
  // not count toward the limit.
  auto nest = [](int depth) {
    auto root = MakeObject({{"v", int64_t{1}}});
    for (int i = 0; i < depth; ++i) root = MakeObject({{"next", root}});
    return root;
  };
  // Builds the same nesting as bytes, from the inside out, because Encode refuses to produce
  // anything deeper than the limit. One round turns 1001 into 0a021001.
  auto nestBytes = [](int depth) {
    std::string bytes = FromHex("1001");
    for (int i = 0; i < depth; ++i) {
      std::string head = "\x0a";
      // Writes the length as a varint, seven bits at a time with the lowest first, and the high
      // bit is set while more follow. A length of 130 becomes 82 01; one byte would do only up to
      // 127.
      for (size_t n = bytes.size(); ; n >>= 7) {
        head.push_back(static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
        if (n < 0x80) break;
      }
      bytes = head + bytes;
    }
    return bytes;
  };
  int limit = ProtobufSchema::MAX_DEPTH;
  EXPECT_EQ(WriteJson(schema.Decode("message Node", schema.Encode("message Node", *nest(limit)))), WriteJson(nest(limit)));
  EXPECT_THROW(schema.Encode("message Node", *nest(limit + 1)), ProtobufError);
  EXPECT_NO_THROW(schema.Decode("message Node", nestBytes(limit)));
  EXPECT_THROW(schema.Decode("message Node", nestBytes(limit + 1)), ProtobufError);
  std::string deepSchema = "{}";
  // Declares messages inside each other limit + 1 times, so that parsing the schema runs into a
  // depth limit as well, without any value involved.
  for (int i = 0; i <= limit; ++i) deepSchema = R"({"message A":)" + deepSchema + "}";
  EXPECT_THROW(Schema((R"({"m":)" + deepSchema + "}").c_str()), ProtobufError);
}

}  // namespace
}  // namespace qemo::net
