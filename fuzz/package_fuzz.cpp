// The package decoder on an arbitrary byte stream cut into arbitrary chunks, and the
// message decoder on every data package, with a fixed route dictionary and schema.
// Input: one byte choosing the chunk size, then the stream. Failures must be protocol
// errors; a decoded message must encode and decode back to the same message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/wire/pomelo_protocol.h"

namespace {

using qemo::net::Message;
using qemo::net::MessageCodec;
using qemo::net::ProtocolError;

const MessageCodec& Codec() {
  static const MessageCodec codec(
      qemo::net::RouteDictionary::FromJson(
          qemo::ParseJsonObject(R"({"area.handler.move":1,"onCommands":2,"onGameRoomUpdated":258})")),
      qemo::net::ProtobufSchema::FromJson(qemo::ParseJsonObject(R"({"area.handler.move":{"required sInt32 x":1}})")),
      qemo::net::ProtobufSchema::FromJson(qemo::ParseJsonObject(
          R"({"area.handler.move":{"optional uInt32 code":1,"repeated string names":2},
              "onGameRoomUpdated":{"required uInt32 room":1,"repeated Seat seats":2,
                  "message Seat":{"optional sInt32 score":1,"optional float angle":2}}})")));
  return codec;
}

// Responses with odd ids answer "area.handler.move", which has a server schema.
std::string RouteOf(uint32_t id) { return id % 2 ? "area.handler.move" : ""; }

void CheckMessage(std::string_view body) {
  Message first;
  try {
    first = Codec().Decode(body, RouteOf);
  } catch (const ProtocolError&) {
    return;
  }
  std::string bytes;
  try {
    bytes = Codec().Encode(first);
  } catch (const ProtocolError&) {
    if (first.id <= INT32_MAX) __builtin_trap();  // only ids past what may be sent are refused
    return;
  }
  Message second = Codec().Decode(bytes, RouteOf);  // our own output must read back
  if (second.type != first.type || second.id != first.id || second.route != first.route) __builtin_trap();
  // Text compares infinities and NaN, which the JSON form writes as null.
  if (qemo::WriteJson(second.body) != qemo::WriteJson(first.body)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = data[0] % 16 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  qemo::net::PackageDecoder decoder(4096);
  try {
    for (size_t at = 0; at < stream.size(); at += chunk) {
      decoder.Feed(stream.substr(at, chunk));
      while (auto package = decoder.Next()) {
        if (package->type == qemo::net::PackageType::Data) CheckMessage(package->body);
        if (package->type == qemo::net::PackageType::Handshake) {
          try {
            (void)qemo::net::Handshake::ParseAnswer(package->body);
          } catch (const ProtocolError&) {
          }
        }
      }
    }
  } catch (const ProtocolError&) {
  }
  return 0;
}
