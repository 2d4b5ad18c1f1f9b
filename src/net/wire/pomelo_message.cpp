// Messages and the route dictionary.
#include <string>
#include <utility>

#include "core/patch_slot.h"
#include "net/wire/pomelo_protocol.h"
#include "net/wire/utf8.h"

namespace qemo::net {
namespace {

// Bit 0 of the flag byte marks a route sent as a two-byte code; the type sits in the bits above
// it, so a Push with a coded route has the flag 3 << 1 | 1 = 7.
constexpr uint8_t kCompressedRoute = 0x01;
constexpr uint8_t kGzipBody = 0x10;
constexpr size_t kMaxIdBytes = 5;
// A text route follows a single length byte, which can hold no more than 255.
constexpr size_t kMaxRouteBytes = 255;

bool HasId(MessageType type) { return type == MessageType::Request || type == MessageType::Response; }
bool HasRoute(MessageType type) { return type != MessageType::Response; }
bool FromClient(MessageType type) { return type == MessageType::Request || type == MessageType::Notify; }

// Writes seven bits at a time, lowest first, with the top bit set on each byte but the last: 300
// goes out as AC 02, and a value under 128 takes one byte.
void PutVarint(std::string& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

[[noreturn]] void Fail(const std::string& what) { throw ProtocolError("message: " + what); }

// Reads the fields of a message in order; every read checks what is left.
class Reader {
 public:
  // The reader keeps only a view, so the bytes must outlive it and whatever Take and Rest return.
  explicit Reader(std::string_view data) : data_(data) {}

  uint8_t Byte(const char* what) {
    if (pos_ == data_.size()) Fail(std::string(what) + " is missing");
    return static_cast<uint8_t>(data_[pos_++]);
  }

  uint32_t Id() {
    uint64_t id = 0;
    for (size_t i = 0; i < kMaxIdBytes; ++i) {
      uint8_t b = Byte("message id");
      // Widening to 64 bits before the shift keeps the bits a fifth byte puts above bit 31, so the
      // range check below can see them. AC 02 gives 0x2C + (2 << 7) = 300.
      id |= uint64_t{b & 0x7Fu} << (7 * i);
      if (b < 0x80) {
        if (id > UINT32_MAX) Fail("message id " + std::to_string(id) + " is out of range");
        return static_cast<uint32_t>(id);
      }
    }
    Fail("message id is longer than 5 bytes");
  }

  std::string_view Take(size_t n, const char* what) {
    // Compares n with the bytes left instead of adding it to pos_; pos_ never passes the size, so
    // the subtraction cannot wrap.
    if (data_.size() - pos_ < n) Fail(std::string(what) + " runs past the end of the message");
    std::string_view bytes = data_.substr(pos_, n);
    pos_ += n;
    return bytes;
  }

  std::string_view Rest() { return data_.substr(pos_); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

#define PATCH_CLASS RouteDictionary
RouteDictionary RouteDictionary::FromJson(const JsonObjectPtr& dict) {
  PATCHABLE_STATIC(FromJson, dict);
  RouteDictionary dictionary;
  // A null dict is no error: with an empty dictionary CodeOf finds nothing and routes are sent as
  // text.
  if (!dict) return dictionary;
  for (const auto& [route, value] : *dict) {
    const int64_t* code = value.If<int64_t>();
    // A value that is not an integer of either width becomes -1, so the range check below rejects
    // it along with codes that are really out of range.
    int64_t narrow = code ? *code : value.If<int32_t>() ? *value.If<int32_t>() : -1;
    if (narrow < 1 || narrow > UINT16_MAX) {
      throw ProtocolError("route dictionary: \"" + route + "\" has no code in 1..65535: " + WriteJson(value));
    }
    auto c = static_cast<uint16_t>(narrow);
    // The insert into routes_ is what detects a repeated code; two routes sharing one could not be
    // told apart when decoding.
    if (!dictionary.routes_.emplace(c, route).second) {
      throw ProtocolError("route dictionary: code " + std::to_string(c) + " is used twice");
    }
    dictionary.codes_.emplace(route, c);
  }
  return dictionary;
}

std::optional<uint16_t> RouteDictionary::CodeOf(std::string_view route) const {
  PATCHABLE(CodeOf, route);
  auto it = codes_.find(route);
  if (it == codes_.end()) return std::nullopt;
  return it->second;
}

const std::string* RouteDictionary::RouteOf(uint16_t code) const {
  PATCHABLE(RouteOf, code);
  auto it = routes_.find(code);
  return it == routes_.end() ? nullptr : &it->second;
}

size_t RouteDictionary::Size() const {
  PATCHABLE(Size);
  return codes_.size();
}

MessageCodec::MessageCodec(RouteDictionary dictionary, ProtobufSchema clientProtos, ProtobufSchema serverProtos)
    : dictionary_(std::move(dictionary)),
      clientProtos_(std::move(clientProtos)),
      serverProtos_(std::move(serverProtos)) {}

#undef PATCH_CLASS
#define PATCH_CLASS MessageCodec
std::string MessageCodec::Encode(const Message& message) const {
  PATCHABLE(Encode, message);
  std::string out;
  EncodeInto(message, {}, out);
  return out;
}

std::string MessageCodec::EncodePackage(const Message& message, std::string_view bodyText) const {
  PATCHABLE(EncodePackage, message, bodyText);
  // The header's bytes are reserved first so that the message can be appended behind them without
  // a second buffer; CloseHeader can fill them in only once the length is known.
  std::string out(Package::HEADER_SIZE, '\0');
  EncodeInto(message, bodyText, out);
  Package::CloseHeader(PackageType::Data, out);
  return out;
}

// Appends to `out` and leaves what is already there, which EncodePackage relies on for its header.
// A throw can leave part of a message behind; both callers then drop the string, as it is their
// own local.
void MessageCodec::EncodeInto(const Message& message, std::string_view bodyText, std::string& out) const {
  PATCHABLE_VOID(EncodeInto, message, bodyText, out);
  MessageType type = message.type;
  if (static_cast<uint8_t>(type) > static_cast<uint8_t>(MessageType::Push)) {
    Fail("unknown message type " + std::to_string(static_cast<int>(type)));
  }
  std::optional<uint16_t> code;
  if (HasRoute(type)) code = dictionary_.CodeOf(message.route);
  out.push_back(static_cast<char>(static_cast<uint8_t>(type) << 1 | (code ? kCompressedRoute : 0)));
  if (HasId(type)) {
    // The server reads ids as signed 32-bit numbers.
    if (message.id > static_cast<uint32_t>(INT32_MAX)) Fail("message id " + std::to_string(message.id) + " is past 2^31-1");
    PutVarint(out, message.id);
  }
  if (code) {
    out.push_back(static_cast<char>(*code >> 8));
    out.push_back(static_cast<char>(*code));
  } else if (HasRoute(type)) {
    if (message.route.size() > kMaxRouteBytes) Fail("route \"" + message.route + "\" is longer than 255 bytes");
    out.push_back(static_cast<char>(message.route.size()));
    out += message.route;
  }
  const ProtobufSchema& protos = FromClient(type) ? clientProtos_ : serverProtos_;
  // A response writes no route, yet its route still picks the schema here, so a response encoded
  // with an empty route goes as JSON.
  if (!message.route.empty() && protos.Contains(message.route)) {
    const JsonObject* object = message.body.ObjectRaw();
    if (!object) Fail("the body of \"" + message.route + "\" must be an object to go as protobuf");
    try {
      out += protos.Encode(message.route, *object);
    } catch (const ProtobufError& e) {
      Fail(e.what());
    }
  } else if (!bodyText.empty()) {
    // The text is not compared with message.body, so the caller must pass the JSON of that same
    // body.
    out += bodyText;
  } else {
    WriteJson(message.body, out);
  }
}

Message MessageCodec::Decode(std::string_view data, const ResponseRoute& responseRoute) const {
  PATCHABLE(Decode, data, responseRoute);
  Reader reader(data);
  Message message;
  uint8_t flag = reader.Byte("message flag");
  uint8_t type = (flag >> 1) & 0x07;
  if (type > static_cast<uint8_t>(MessageType::Push)) Fail("unknown message type " + std::to_string(type));
  if (flag & kGzipBody) Fail("gzip-compressed bodies are not supported");
  message.type = static_cast<MessageType>(type);
  if (HasId(message.type)) message.id = reader.Id();
  if (HasRoute(message.type)) {
    if (flag & kCompressedRoute) {
      uint16_t code = static_cast<uint16_t>(reader.Byte("route code") << 8);
      code = static_cast<uint16_t>(code | reader.Byte("route code"));
      const std::string* route = dictionary_.RouteOf(code);
      if (!route) Fail("route code " + std::to_string(code) + " is not in the dictionary");
      message.route = *route;
    } else {
      size_t length = reader.Byte("route length");
      std::string_view route = reader.Take(length, "route");
      if (!IsValidUtf8(route)) Fail("route is not UTF-8");
      message.route = route;
    }
  } else if (responseRoute) {
    // The id has been read by now, which lets the callback find the request; if it returns an
    // empty route, the body is read as JSON.
    message.route = responseRoute(message.id);
  }
  std::string_view body = reader.Rest();
  const ProtobufSchema& protos = FromClient(message.type) ? clientProtos_ : serverProtos_;
  if (!message.route.empty() && protos.Contains(message.route)) {
    // Schema and JSON errors are both turned into ProtocolError, so callers have one type to catch
    // for malformed bytes.
    try {
      message.body = protos.Decode(message.route, body);
    } catch (const ProtobufError& e) {
      Fail(e.what());
    }
  } else if (!body.empty()) {
    try {
      message.body = ParseJson(body);
    } catch (const JsonParseError& e) {
      Fail("body of \"" + message.route + "\" is not JSON: " + e.what());
    }
  }
  return message;
}

}  // namespace qemo::net
