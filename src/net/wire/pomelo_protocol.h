// The game server's wire protocol, without sockets: packages (a type byte, a three-byte
// big-endian length, the body), the messages carried in data packages (a flag byte, a
// varint id for requests and responses, a route as text or as a two-byte code from the
// handshake's route dictionary, a JSON or protobuf body), and the handshake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json.h"
#include "net/wire/protobuf_schema.h"

namespace qemo::net {

// Bytes that break the protocol, or a value that cannot be sent by it.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PackageType : uint8_t { Handshake = 1, HandshakeAck = 2, Heartbeat = 3, Data = 4, Kick = 5 };

struct Package {
  static constexpr size_t HEADER_SIZE = 4;
  static constexpr size_t MAX_BODY_SIZE = 0xFFFFFF;  // what three length bytes hold

  PackageType type = PackageType::Heartbeat;
  std::string body;

  // Header and body; a body past MAX_BODY_SIZE raises ProtocolError.
  static std::string Encode(PackageType type, std::string_view body = {});
  // Fills in the header of a package whose body was written after HEADER_SIZE bytes
  // kept free at the front of `package`; the same checks as Encode.
  static void CloseHeader(PackageType type, std::string& package);
};

// A package inside the decoder's buffer, valid until the decoder is next fed.
struct PackageView {
  PackageType type = PackageType::Heartbeat;
  std::string_view body;
};

// Cuts a byte stream into packages, whatever the chunks it arrives in:
//   decoder.Feed(chunk);
//   while (auto package = decoder.Next()) ...
class PackageDecoder {
 public:
  static constexpr size_t DEFAULT_MAX_BODY_SIZE = 16 * 1024 * 1024;

  explicit PackageDecoder(size_t maxBodySize = DEFAULT_MAX_BODY_SIZE);

  void Feed(std::string_view bytes);
  // The next complete package, or none until more bytes arrive. An unknown type or a
  // body longer than the limit raises ProtocolError as soon as the header is in, before
  // the body is buffered; the stream is then unusable and every later call raises it again.
  std::optional<Package> Next();
  // The same without copying the body out.
  std::optional<PackageView> NextView();
  // Bytes received but not yet handed out.
  size_t Buffered() const;

 private:
  size_t maxBodySize_;
  std::string buffer_;
  size_t read_ = 0;
  std::string error_;
};

enum class MessageType : uint8_t { Request = 0, Notify = 1, Response = 2, Push = 3 };

struct Message {
  MessageType type = MessageType::Notify;
  uint32_t id = 0;     // requests and responses
  std::string route;   // a response carries none; it answers the request's route
  JsonValue body;      // a null body travels as the text "null"; an empty one reads as null
};

// The server's route codes, from the handshake answer's "sys.dict" ({"route": code}).
class RouteDictionary {
 public:
  RouteDictionary() = default;
  // Codes must be whole numbers 1..65535, each used once; anything else raises ProtocolError.
  static RouteDictionary FromJson(const JsonObjectPtr& dict);

  std::optional<uint16_t> CodeOf(std::string_view route) const;
  // The route of a code, or null.
  const std::string* RouteOf(uint16_t code) const;
  size_t Size() const;

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, uint16_t, TextHash, std::equal_to<>> codes_;
  std::unordered_map<uint16_t, std::string> routes_;
};

// Messages to and from bytes (the bodies of data packages). Routes in the dictionary
// travel as codes. A body goes as protobuf when the schema for its direction has a
// message of the route's name (client protos for requests and notifies, server protos
// for responses and pushes), else as JSON text.
class MessageCodec {
 public:
  // Gives the route of the request a response answers, by the request's id.
  using ResponseRoute = std::function<std::string(uint32_t id)>;

  MessageCodec() = default;  // no dictionary, no protos
  MessageCodec(RouteDictionary dictionary, ProtobufSchema clientProtos, ProtobufSchema serverProtos);

  // Failures (an id past 2^31-1, a route over 255 bytes, a body the schema refuses)
  // raise ProtocolError.
  std::string Encode(const Message& message) const;
  // The message as a whole data package, written in one buffer: the same bytes as
  // Package::Encode(PackageType::Data, Encode(message)). `bodyText`, when given, is the
  // body's JSON text, taken as it is when the body goes as JSON.
  std::string EncodePackage(const Message& message, std::string_view bodyText = {}) const;
  // A response's route comes from responseRoute (none: no route, JSON body).
  // Malformed bytes raise ProtocolError.
  Message Decode(std::string_view data, const ResponseRoute& responseRoute = {}) const;

 private:
  void EncodeInto(const Message& message, std::string_view bodyText, std::string& out) const;

  RouteDictionary dictionary_;
  ProtobufSchema clientProtos_;
  ProtobufSchema serverProtos_;
};

// The handshake answer: {"code": 200, "sys": {"heartbeat": seconds, "dict": {...},
// "protos": {"server": {...}, "client": {...}, "version": ...}}, "user": {...}}.
struct HandshakeAnswer {
  static constexpr int64_t CODE_OK = 200;

  int64_t code = 0;
  double heartbeatSeconds = 0;  // 0: the server expects no heartbeats
  RouteDictionary dictionary;
  ProtobufSchema serverProtos;  // decodes responses and pushes
  ProtobufSchema clientProtos;  // encodes requests and notifies
  std::string protoVersion;
  JsonObjectPtr user;     // the server's "user" member, or null
  JsonObjectPtr message;  // the whole answer as received
};

class Handshake {
 public:
  // The body of the handshake package: {"sys": {"type": ..., "version": ...}, "user": user}
  // (an empty user object when user is null).
  static std::string EncodeRequest(std::string_view clientType, std::string_view clientVersion,
                                   const JsonObjectPtr& user);
  // A body that is not such an answer raises ProtocolError; a code other than CODE_OK is
  // returned, not raised.
  static HandshakeAnswer ParseAnswer(std::string_view body);
};

}  // namespace qemo::net
