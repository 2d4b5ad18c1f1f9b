// Packages, the streaming package decoder and the handshake.
#include "net/wire/pomelo_protocol.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/patch_slot.h"

namespace qemo::net {

#define PATCH_CLASS Package
std::string Package::Encode(PackageType type, std::string_view body) {
  PATCHABLE_STATIC(Encode, type, body);
  std::string out;
  out.reserve(HEADER_SIZE + body.size());
  out.append(HEADER_SIZE, '\0');
  out.append(body);
  CloseHeader(type, out);
  return out;
}

void Package::CloseHeader(PackageType type, std::string& package) {
  PATCHABLE_STATIC_VOID(CloseHeader, type, package);
  // The caller must already have HEADER_SIZE bytes at the front, as they are subtracted here. The
  // length goes high byte first: a body of 70000 bytes (0x011170) gets 01 11 70.
  const size_t size = package.size() - HEADER_SIZE;
  if (size > MAX_BODY_SIZE) {
    throw ProtocolError("package body of " + std::to_string(size) + " bytes exceeds the " +
                        std::to_string(MAX_BODY_SIZE) + "-byte limit of the protocol");
  }
  package[0] = static_cast<char>(type);
  package[1] = static_cast<char>(size >> 16);
  package[2] = static_cast<char>(size >> 8);
  package[3] = static_cast<char>(size);
}

PackageDecoder::PackageDecoder(size_t maxBodySize) : maxBodySize_(maxBodySize) {}

#undef PATCH_CLASS
#define PATCH_CLASS PackageDecoder
void PackageDecoder::Feed(std::string_view bytes) {
  PATCHABLE_VOID(Feed, bytes);
  if (!error_.empty()) throw ProtocolError(error_);
  // Used bytes are dropped here and not in NextView, because a view it handed out still points at
  // them. A waiting tail is moved only when over half the buffer is used, so a move copies fewer
  // bytes than it frees: with 60 of 100 read, 40 are moved; with 40 read, the new bytes are just
  // appended.
  if (read_ == buffer_.size()) {
    buffer_.clear();
    read_ = 0;
  } else if (read_ > buffer_.size() / 2) {
    buffer_.erase(0, read_);  // keep the waiting tail at the front
    read_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Package> PackageDecoder::Next() {
  PATCHABLE(Next);
  std::optional<PackageView> view = NextView();
  if (!view) return std::nullopt;
  return Package{view->type, std::string(view->body)};
}

std::optional<PackageView> PackageDecoder::NextView() {
  PATCHABLE(NextView);
  if (!error_.empty()) throw ProtocolError(error_);
  size_t available = buffer_.size() - read_;
  if (available < Package::HEADER_SIZE) return std::nullopt;
  // Read as unsigned, since a length byte of 0x80 or more would turn negative where char is
  // signed.
  const auto* head = reinterpret_cast<const unsigned char*>(buffer_.data() + read_);
  // For example, 04 00 01 2C announces a Data package with a body of 300 bytes, handed out once
  // 304 bytes are available.
  size_t length = size_t{head[1]} << 16 | size_t{head[2]} << 8 | size_t{head[3]};
  if (head[0] < static_cast<int>(PackageType::Handshake) || head[0] > static_cast<int>(PackageType::Kick)) {
    error_ = "unknown package type " + std::to_string(head[0]);
  } else if (length > maxBodySize_) {
    error_ = "package body of " + std::to_string(length) + " bytes exceeds the limit of " +
             std::to_string(maxBodySize_) + " bytes";
  }
  // The text stays in error_ after the throw, which is how later calls to Feed and NextView come
  // to raise it again.
  if (!error_.empty()) throw ProtocolError(error_);
  // read_ has not moved, so the next call parses the same header again with whatever has arrived
  // since.
  if (available - Package::HEADER_SIZE < length) return std::nullopt;
  PackageView package{static_cast<PackageType>(head[0]),
                      std::string_view(buffer_).substr(read_ + Package::HEADER_SIZE, length)};
  read_ += Package::HEADER_SIZE + length;
  return package;
}

size_t PackageDecoder::Buffered() const {
  PATCHABLE(Buffered);
  return buffer_.size() - read_;
}

#undef PATCH_CLASS
#define PATCH_CLASS Handshake
std::string Handshake::EncodeRequest(std::string_view clientType, std::string_view clientVersion,
                                     const JsonObjectPtr& user) {
  PATCHABLE_STATIC(EncodeRequest, clientType, clientVersion, user);
  auto sys = MakeObject({{"type", clientType}, {"version", clientVersion}});
  return WriteJson(MakeObject({{"sys", sys}, {"user", user ? user : MakeObject()}}));
}

HandshakeAnswer Handshake::ParseAnswer(std::string_view body) {
  PATCHABLE_STATIC(ParseAnswer, body);
  HandshakeAnswer answer;
  try {
    answer.message = ParseJsonObject(body);
  } catch (const JsonParseError& e) {
    throw ProtocolError(std::string("handshake answer is not a JSON object: ") + e.what());
  }
  const JsonValue code = answer.message->Get("code");
  if (auto c = code.If<int64_t>()) {
    answer.code = *c;
  } else {
    throw ProtocolError("handshake answer has no whole-number \"code\"");
  }
  answer.user = answer.message->Get("user").Object();
  JsonObjectPtr sys = answer.message->Get("sys").Object();
  // An answer without "sys" keeps the defaults: no heartbeats, an empty dictionary and no protos,
  // so routes go as text and bodies as JSON.
  if (!sys) return answer;

  const JsonValue heartbeat = sys->Get("heartbeat");
  if (!heartbeat.IsNull()) {
    double seconds = heartbeat.NumberAsDouble();
    // NaN and infinity are refused because the client turns this value into timer durations. Zero
    // passes, and the client then starts neither its heartbeat nor its silence timer.
    if (!heartbeat.IsNumber() || !std::isfinite(seconds) || seconds < 0) {
      throw ProtocolError("handshake answer has an invalid \"sys.heartbeat\": " + WriteJson(heartbeat));
    }
    answer.heartbeatSeconds = seconds;
  }
  // The kind is checked first because Object() gives null for other kinds, and a wrong one would
  // then pass for a missing member.
  for (const char* member : {"dict", "protos"}) {
    const JsonValue value = sys->Get(member);
    if (!value.IsNull() && !value.IsObject()) {
      throw ProtocolError(std::string("handshake answer has a \"sys.") + member + "\" that is not an object");
    }
  }
  answer.dictionary = RouteDictionary::FromJson(sys->Get("dict").Object());
  if (JsonObjectPtr protos = sys->Get("protos").Object()) {
    // RouteDictionary::FromJson raises ProtocolError by itself, so only the schema errors need
    // translating here.
    try {
      answer.serverProtos = ProtobufSchema::FromJson(protos->Get("server").Object());
      answer.clientProtos = ProtobufSchema::FromJson(protos->Get("client").Object());
    } catch (const ProtobufError& e) {
      throw ProtocolError(std::string("handshake answer has unusable protos: ") + e.what());
    }
    const JsonValue version = protos->Get("version");
    // A version that is missing or not text leaves protoVersion empty and does not fail the
    // handshake.
    if (version.IsString()) answer.protoVersion = *version.String();
  }
  return answer;
}

}  // namespace qemo::net
