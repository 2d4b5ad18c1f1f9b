// Protocol buffers in the dialect of the game server's protobuf module: messages are
// described by a JSON schema, not by .proto files, and the wire format has its quirks:
// int32 is zigzag-coded like sInt32, and a repeated number field is written once as
// tag, element count (not byte length) and the elements. Objects encode in the order of
// their members, as the server's encoder walks them.
//
// Types: uInt32, sInt32, int32 (varints carry up to 64 bits), float, double, string and
// messages. Decoded integers are int64 values, floats and doubles double values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace qemo::net {

// A schema that cannot be used, a value that does not fit it, or bytes that are not
// a message of it.
class ProtobufError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ProtobufRule : uint8_t { Required, Optional, Repeated };

// Unsupported stands for a name that is neither a known type nor a reachable message
// (bool and the 64-bit types included: the server's encoder cannot write them). Such a
// field is an error only when a value for it is encoded or decoded.
enum class ProtobufType : uint8_t { UInt32, SInt32, Int32, Float, Double, String, Message, Unsupported };

struct ProtobufMessage;
using ProtobufMessageMap = std::map<std::string, std::unique_ptr<ProtobufMessage>, std::less<>>;

struct ProtobufField {
  std::string name;
  std::string typeName;  // as written in the schema
  uint32_t tag = 0;
  ProtobufRule rule = ProtobufRule::Optional;
  ProtobufType type = ProtobufType::Unsupported;
  const ProtobufMessage* message = nullptr;  // for ProtobufType::Message
};

struct ProtobufMessage {
  std::string name;
  std::vector<ProtobufField> fields;  // in schema order
  ProtobufMessageMap nested;
};

class ProtobufSchema {
 public:
  // Nesting of messages deeper than this is refused, in schemas, values and bytes.
  static constexpr int MAX_DEPTH = 64;

  ProtobufSchema();  // no messages

  // The schema's JSON form, keyed by message name (a route, or "message Name" for a
  // message any other can use). Takes both the written form
  //   {"required string tag": 1, "message Player": {...}, "repeated Player players": 3}
  // and the parsed form servers send in their handshake answer
  //   {"tag": {"option": "required", "type": "string", "tag": 1}, "__messages": {...}, "__tags": {...}}.
  // A field's message type is looked up among the messages nested in the field's own
  // message, then among the top-level "message Name" entries.
  static ProtobufSchema FromJson(const JsonObjectPtr& protos);

  bool Contains(std::string_view name) const;
  bool empty() const;
  // The top-level message of that name, or null.
  const ProtobufMessage* Find(std::string_view name) const;

  // Members without a field in the schema are skipped, null members count as absent.
  std::string Encode(std::string_view name, const JsonObject& value) const;
  JsonObjectPtr Decode(std::string_view name, std::string_view bytes) const;

 private:
  struct Root;
  explicit ProtobufSchema(std::shared_ptr<const Root> root);
  std::shared_ptr<const Root> root_;  // shared by copies; fields point into it
};

}  // namespace qemo::net
