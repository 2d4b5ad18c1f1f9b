// The protobuf decoder on arbitrary bytes with a fixed schema. Input: one byte choosing
// the message, then its bytes. Failures must be the codec's own; whatever decodes must
// encode and decode to an equal tree (an empty repeated run, which decodes to an empty
// array and encodes to nothing, aside).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/wire/protobuf_schema.h"

namespace {

using qemo::JsonValue;
using qemo::net::ProtobufError;
using qemo::net::ProtobufSchema;

const ProtobufSchema& Schema() {
  static const ProtobufSchema schema = ProtobufSchema::FromJson(qemo::ParseJsonObject(R"({
    "connector.handler.entry": {
      "required string tag": 1, "optional uInt32 count": 2,
      "message Player": {"required uInt32 id": 1, "optional string name": 2, "repeated sInt32 scores": 3,
                         "optional Seat seat": 4,
                         "message Seat": {"required uInt32 index": 1, "optional float angle": 2}},
      "repeated Player players": 3, "repeated uInt32 ids": 4, "optional int32 delta": 5,
      "optional double ratio": 6, "repeated float weights": 7, "optional Point origin": 8,
      "repeated string words": 9, "repeated double values": 10},
    "message Point": {"required sInt32 x": 1, "required sInt32 y": 2},
    "message Node": {"optional Node next": 1, "repeated Node children": 2, "optional uInt32 v": 3}
  })"));
  return schema;
}

constexpr const char* kNames[] = {"connector.handler.entry", "message Point", "message Node"};

// The tree without members holding empty arrays, as text (NaN and infinities as null).
JsonValue WithoutEmptyArrays(const JsonValue& value) {
  if (const qemo::JsonArray* items = value.ArrayRaw()) {
    auto copy = qemo::MakeArray();
    for (const auto& item : *items) copy->push_back(WithoutEmptyArrays(item));
    return copy;
  }
  const qemo::JsonObject* object = value.ObjectRaw();
  if (!object) return value;
  auto copy = qemo::MakeObject();
  for (const auto& [key, member] : *object) {
    if (member.ArrayRaw() && member.ArrayRaw()->empty()) continue;
    copy->Add(key, WithoutEmptyArrays(member));
  }
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* name = kNames[data[0] % 3];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  qemo::JsonObjectPtr first;
  try {
    first = Schema().Decode(name, bytes);
  } catch (const ProtobufError&) {
    return 0;
  }
  std::string encoded = Schema().Encode(name, *first);  // a decoded tree always fits its schema
  qemo::JsonObjectPtr second = Schema().Decode(name, encoded);
  if (qemo::WriteJson(WithoutEmptyArrays(first)) != qemo::WriteJson(second)) __builtin_trap();
  if (Schema().Encode(name, *second) != encoded) __builtin_trap();
  return 0;
}
