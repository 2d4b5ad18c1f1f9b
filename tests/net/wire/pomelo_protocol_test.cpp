/*
 * Checks the Pomelo wire format layer by layer, mostly against literal hex. Packages come first: a
 * type byte, a three-byte length and a body, which the decoder must rebuild from a stream cut at
 * any point. Inside data packages travel messages, whose flag, id, route and body the codec writes
 * and reads, with a route dictionary and protobuf schemas changing the form of route and body. The
 * handshake tests close the circle, since its answer supplies the dictionary and the schemas that
 * a codec is built from. Faulty input at each layer must raise a ProtocolError with a telling
 * text.
 */
#include "net/wire/pomelo_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"

namespace qemo::net {
namespace {

using test::FromHex;
using test::ToHex;

// Contains non-ASCII text, so that the byte form differs from the character count: 东 is e4b89c and
// 风 is e9a38e in UTF-8.
constexpr const char* kBody = R"({"uid":12345,"name":"东风","ok":true})";
// The 39 bytes of kBody in hex; the two constants have to be changed together. The match also
// requires JSON written without spaces and with its keys in the given order.
constexpr const char* kBodyHex = "7b22756964223a31323334352c226e616d65223a22e4b89ce9a38e222c226f6b223a747275657d";

// The codes 258 and 515 are 0x0102 and 0x0203, whose two bytes differ, so swapped bytes on the
// wire would show in the expected hex.
RouteDictionary Dictionary() {
  return RouteDictionary::FromJson(ParseJsonObject(
      R"({"area.handler.move":3,"game.handler.action":5,"chat.handler.say":258,"onGameRoomUpdated":515})"));
}

// Expects run to raise a ProtocolError naming the fault.
template <class F>
void ExpectProtocolError(F&& run, const std::string& fault, const std::string& label) {
  // The fault is searched for as a part of the message, so a case may name just the telling piece.
  // An exception of another type is not caught here and fails the running test.
  try {
    run();
    ADD_FAILURE() << label << ": no error";
  } catch (const ProtocolError& e) {
    EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << label << ": " << e.what();
  }
}

TEST(Package, EncodesAsTheServersProtocolModule) {
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Heartbeat)), "03000000");
  EXPECT_EQ(ToHex(Package::Encode(PackageType::HandshakeAck)), "02000000");
  // The body {"reason":"kick"} has 17 bytes, which is the 11 at the end of the header 05000011.
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Kick, R"({"reason":"kick"})")),
            "050000117b22726561736f6e223a226b69636b227d");
  // A length with three different bytes shows that the highest byte goes first: 0x012345 becomes
  // 01 23 45 after the type byte 04.
  std::string big(0x012345, 'x');
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Data, big).substr(0, 4)), "04012345");
  EXPECT_THROW(Package::Encode(PackageType::Data, std::string(Package::MAX_BODY_SIZE + 1, 'x')), ProtocolError);
}

TEST(Package, TheLargestBodyTheLengthHoldsTravelsWholeAndOneByteMoreIsRefused) {
  // The length field has three bytes, so 0xFFFFFF, or 16777215, is the largest body a header can
  // announce.
  static_assert(Package::MAX_BODY_SIZE == 0xFFFFFF);
  const std::string largest(Package::MAX_BODY_SIZE, 'x');
  std::string encoded;
  ASSERT_NO_THROW(encoded = Package::Encode(PackageType::Data, largest));
  ASSERT_EQ(encoded.size(), 4 + largest.size());
  EXPECT_EQ(ToHex(encoded.substr(0, 4)), "04ffffff");

  // A decoder whose limit is the protocol's takes it; one byte less of limit refuses it.
  struct Case {
    size_t limit;
    bool taken;
  } cases[] = {{PackageDecoder::DEFAULT_MAX_BODY_SIZE, true}, {Package::MAX_BODY_SIZE, true},
               {Package::MAX_BODY_SIZE - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    PackageDecoder decoder(c.limit);
    if (!c.taken) {
      // Just the four header bytes are fed. The refusal must come from the announced length,
      // before any of the 16 MiB body has to be buffered.
      decoder.Feed(std::string_view(encoded).substr(0, 4));
      ExpectProtocolError([&] { decoder.Next(); }, "package body of 16777215 bytes exceeds the limit of 16777214",
                          "limit");
      continue;
    }
    decoder.Feed(encoded);
    const auto package = decoder.Next();
    ASSERT_TRUE(package);
    EXPECT_EQ(package->type, PackageType::Data);
    EXPECT_EQ(package->body.size(), largest.size());
    EXPECT_TRUE(package->body == largest);  // not printed: 16 MiB
    EXPECT_EQ(decoder.Buffered(), 0u);
  }

  ExpectProtocolError([&] { Package::Encode(PackageType::Data, std::string(Package::MAX_BODY_SIZE + 1, 'x')); },
                      "package body of 16777216 bytes exceeds the 16777215-byte limit", "one byte more");
}

TEST(PackageDecoder, GivesTheSamePackagesWhateverTheChunks) {
  // The list mixes empty bodies, one far larger than most chunks and one holding control bytes, so
  // that a package can end at a chunk's edge, inside it or many chunks later.
  std::vector<Package> sent = {
      {PackageType::Handshake, R"({"sys":{}})"}, {PackageType::HandshakeAck, ""}, {PackageType::Heartbeat, ""},
      {PackageType::Data, std::string(70000, 'd')}, {PackageType::Data, "\x06\x01x{}"},
      {PackageType::Kick, R"({"reason":"kick"})"},
  };
  std::string stream;
  for (const auto& p : sent) stream += Package::Encode(p.type, p.body);
  // Each list is a cycle of chunk sizes. Size 1 splits every header, 4 can end right after one,
  // the primes shift the cut from package to package, and the last feeds the whole stream at once.
  const std::vector<size_t> chunkings[] = {{1}, {2, 3, 5, 7, 11}, {4}, {4096, 1}, {stream.size()}};
  for (const auto& sizes : chunkings) {
    PackageDecoder decoder;
    std::vector<Package> received;
    for (size_t at = 0, i = 0; at < stream.size(); ++i) {
      // The last chunk is cut to what is left of the stream. After each chunk Next is called until
      // it gives nothing, since one chunk may complete several packages.
      size_t n = std::min(sizes[i % sizes.size()], stream.size() - at);
      decoder.Feed(std::string_view(stream).substr(at, n));
      at += n;
      while (auto p = decoder.Next()) received.push_back(std::move(*p));
    }
    ASSERT_EQ(received.size(), sent.size()) << "first chunk " << sizes[0];
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(received[i].type, sent[i].type);
      EXPECT_EQ(received[i].body, sent[i].body);
    }
    EXPECT_EQ(decoder.Buffered(), 0u);
  }
}

TEST(PackageDecoder, ViewsGiveTheSamePackagesInPlaceUntilTheNextFeed) {
  const std::vector<Package> sent = {{PackageType::Data, std::string(5000, 'v')}, {PackageType::Heartbeat, ""},
                                     {PackageType::Kick, R"({"reason":"k"})"}};
  std::string stream;
  for (const auto& p : sent) stream += Package::Encode(p.type, p.body);
  for (size_t chunk : {size_t{3}, size_t{1000}, stream.size()}) {
    PackageDecoder decoder;
    // A view's body lies in the decoder's own buffer and holds until the next Feed, so each one is
    // copied into a string before the loop feeds again.
    std::vector<Package> received;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      // substr shortens the final chunk by itself, so at may step past the end and simply stop the
      // loop.
      decoder.Feed(std::string_view(stream).substr(at, chunk));
      while (auto view = decoder.NextView()) received.push_back({view->type, std::string(view->body)});
    }
    ASSERT_EQ(received.size(), sent.size()) << chunk;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(received[i].type, sent[i].type);
      EXPECT_EQ(received[i].body, sent[i].body);
    }
  }
}

TEST(MessageCodec, AWholePackageRefusesABodyPastTheProtocolsLimit) {
  MessageCodec codec;
  // The quotes make the JSON text 16777217 bytes long. The flag, the route's length byte and the
  // six letters of "onHuge" add 8, which gives the 16777225 in the error.
  Message push{MessageType::Push, 0, "onHuge", JsonValue(std::string(Package::MAX_BODY_SIZE, 'x'))};
  ExpectProtocolError([&] { codec.EncodePackage(push); },
                      "package body of 16777225 bytes exceeds the 16777215-byte limit of the protocol", "huge push");
}

TEST(PackageDecoder, WaitsForTheRestOfAPackage) {
  PackageDecoder decoder;
  // Three of the four header bytes: the length is not complete yet, so there is no package and no
  // error either.
  decoder.Feed(FromHex("040000"));
  EXPECT_FALSE(decoder.Next());
  decoder.Feed(FromHex("0361"));
  EXPECT_FALSE(decoder.Next());
  // The four header bytes and the "a" stay buffered; an unfinished package is not consumed in
  // part.
  EXPECT_EQ(decoder.Buffered(), 5u);
  decoder.Feed(FromHex("626303"));  // the end of the body and the start of the next header
  auto p = decoder.Next();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->body, "abc");
  EXPECT_FALSE(decoder.Next());
  // The 03 that begins the next header is kept for later and not dropped with the finished
  // package.
  EXPECT_EQ(decoder.Buffered(), 1u);
}

TEST(PackageDecoder, BadHeadersFailAtOnceAndForGood) {
  struct Case {
    const char* hex;
    const char* fault;
  } cases[] = {
      {"00000000", "unknown package type 0"},
      {"06000000", "unknown package type 6"},
      {"ff000000", "unknown package type 255"},
      {"040003e9", "package body of 1001 bytes exceeds the limit of 1000 bytes"},
      {"04ffffff", "package body of 16777215 bytes exceeds"},
      {"03000000" "01000000" "07000000", "unknown package type 7"},  // two good packages first
  };
  for (const auto& c : cases) {
    PackageDecoder decoder(1000);
    // Feeding a bad header raises nothing yet; the fault is found when Next reads the header.
    // After that, Feed fails with it too. The limit of 1000 makes 0x0003e9, which is 1001, the
    // first refused length.
    decoder.Feed(FromHex(c.hex));
    std::string bytes = FromHex(c.hex);
    // The last case alone is longer than one header, and its first two packages are good. They
    // must come out before the fault behind them is raised.
    size_t good = bytes.size() > 4 ? 2 : 0;
    for (size_t i = 0; i < good; ++i) EXPECT_TRUE(decoder.Next()) << c.hex;
    ExpectProtocolError([&] { decoder.Next(); }, c.fault, c.hex);
    // The stream stays broken: the bad header is not skipped.
    ExpectProtocolError([&] { decoder.Next(); }, c.fault, c.hex);
    ExpectProtocolError([&] { decoder.Feed(FromHex("03000000")); }, c.fault, c.hex);
  }
  PackageDecoder unlimited;
  unlimited.Feed(FromHex("04ffffff"));
  EXPECT_FALSE(unlimited.Next());  // the default limit holds any package the protocol can carry
}

TEST(MessageCodec, EncodesEveryTypeAsTheServersProtocolModule) {
  // With the dictionary set and both schemas empty, routes may shrink to codes while bodies stay
  // JSON.
  MessageCodec codec(Dictionary(), ProtobufSchema(), ProtobufSchema());
  JsonValue body = ParseJson(kBody);
  // The flag byte is the type shifted left by one, with the lowest bit set when the route goes as
  // a code: a push is 06 with a text route and 07 with a code. Requests and responses carry an id,
  // seven bits per byte with the lowest first, so 128 is 80 01. Notifies and pushes have no id,
  // and a response has no route.
  struct Case {
    Message message;
    std::string hex;
  } cases[] = {
      {{MessageType::Request, 1, "connector.handler.entry", body},
       std::string("000117636f6e6e6563746f722e68616e646c65722e656e747279") + kBodyHex},
      {{MessageType::Request, 128, "area.handler.move", body}, std::string("0180010003") + kBodyHex},
      {{MessageType::Request, 16384, "chat.handler.say", body}, std::string("018080010102") + kBodyHex},
      {{MessageType::Notify, 0, "game.handler.ping", body},
       std::string("021167616d652e68616e646c65722e70696e67") + kBodyHex},
      {{MessageType::Response, 16383, "", body}, std::string("04ff7f") + kBodyHex},
      {{MessageType::Push, 0, "onGameRoomUpdated", body}, std::string("070203") + kBodyHex},
      {{MessageType::Push, 0, "onCommands", body}, std::string("060a6f6e436f6d6d616e6473") + kBodyHex},
  };
  for (const auto& c : cases) {
    std::string bytes = codec.Encode(c.message);
    EXPECT_EQ(ToHex(bytes), c.hex) << c.message.route;
    // EncodePackage must give the same bytes as encoding the message and wrapping it in a data
    // package separately.
    EXPECT_EQ(ToHex(codec.EncodePackage(c.message)), ToHex(Package::Encode(PackageType::Data, bytes))) << c.hex;
    Message back = codec.Decode(bytes);
    EXPECT_EQ(back.type, c.message.type) << c.hex;
    EXPECT_EQ(back.id, c.message.id) << c.hex;
    EXPECT_EQ(back.route, c.message.route) << c.hex;
    EXPECT_EQ(back.body, c.message.body) << c.hex;
  }
  Message request{MessageType::Request, 7, "game.handler.action", body};
  // The length 2b is 43: flag, id and a two-byte code make 4 bytes, and the body adds 39. The
  // literal already ends with the body's first byte 7b, so substr skips its two hex digits.
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Data, codec.Encode(request))),
            std::string("0400002b010700057b") + std::string(kBodyHex).substr(2));
}

TEST(MessageCodec, IdsCrossByteBoundariesAsTheServerWritesThem) {
  // The single route has code 1, so each line below reads as flag 01, the id, 0001 and the body
  // {}.
  MessageCodec codec(RouteDictionary::FromJson(MakeObject({{"a.b.c", 1}})), ProtobufSchema(), ProtobufSchema());
  // The ids sit on both sides of each seven-bit step, where the encoding grows by a byte: 127 is
  // 7f and 128 is 80 01, 16383 is ff 7f and 16384 is 80 80 01.
  struct Case {
    uint32_t id;
    const char* hex;
  } cases[] = {
      {0u, "010000017b7d"},
      {1u, "010100017b7d"},
      {127u, "017f00017b7d"},
      {128u, "01800100017b7d"},
      {16383u, "01ff7f00017b7d"},
      {16384u, "0180800100017b7d"},
      {2097151u, "01ffff7f00017b7d"},
      {2097152u, "018080800100017b7d"},
      {268435455u, "01ffffff7f00017b7d"},
      {268435456u, "01808080800100017b7d"},
      {2147483647u, "01ffffffff0700017b7d"},
  };
  for (const auto& c : cases) {
    Message request{MessageType::Request, c.id, "a.b.c", MakeObject()};
    EXPECT_EQ(ToHex(codec.Encode(request)), c.hex) << c.id;
    EXPECT_EQ(codec.Decode(FromHex(c.hex)).id, c.id) << c.id;
    Message response{MessageType::Response, c.id, "", MakeObject()};
    EXPECT_EQ(codec.Decode(codec.Encode(response)).id, c.id) << c.id;
  }
  // Writing stops at 2^31-1, but reading takes any id that fits 32 bits, as the next line shows.
  ExpectProtocolError([&] { codec.Encode({MessageType::Request, 2147483648u, "a.b.c", {}}); }, "past 2^31-1", "id");
  EXPECT_EQ(codec.Decode(FromHex("04ffffffff0f7b7d")).id, 4294967295u);  // read, though never sent
}

TEST(MessageCodec, RoutesTravelAsCodesOnlyWhenTheDictionaryHasThem) {
  MessageCodec plain;
  MessageCodec coded(Dictionary(), ProtobufSchema(), ProtobufSchema());
  Message push{MessageType::Push, 0, "onGameRoomUpdated", MakeObject({{"seat", 2}})};
  std::string long_form = plain.Encode(push);
  std::string short_form = coded.Encode(push);
  // Without a dictionary the flag is 06, and 0x11 is the length of the 17-letter route. With it
  // the flag is 07 and the two bytes of code 515 replace the route.
  EXPECT_EQ(ToHex(long_form.substr(0, 2)), "0611");
  EXPECT_EQ(ToHex(short_form.substr(0, 3)), "070203");
  // Each side reads both forms it understands; a code needs the dictionary.
  EXPECT_EQ(coded.Decode(long_form).route, "onGameRoomUpdated");
  EXPECT_EQ(coded.Decode(short_form).route, "onGameRoomUpdated");
  ExpectProtocolError([&] { plain.Decode(short_form); }, "route code 515 is not in the dictionary", "no dict");
}

TEST(MessageCodec, BodiesGoAsProtobufWhereTheSchemaForTheirDirectionHasTheRoute) {
  auto schema = [](const char* text) { return ProtobufSchema::FromJson(ParseJsonObject(text)); };
  // The first schema is for what the client sends, the second for what the server sends. The same
  // route has different fields in each, so using the wrong one would show.
  MessageCodec codec(RouteDictionary::FromJson(MakeObject({{"connector.handler.entry", 4}})),
                     schema(R"({"connector.handler.entry": {"required string tag": 1}})"),
                     schema(R"({"connector.handler.entry": {"required uInt32 code": 1}, "onCommands": {"repeated string list": 1}})"));
  // A request with a client protobuf body, byte for byte as the server's modules frame it.
  Message request{MessageType::Request, 9, "connector.handler.entry", MakeObject({{"tag", "g1"}})};
  // The body 0a 02 67 31 is field 1, length 2, "g1". With flag, id 9 and route code 4 before it,
  // the message is 8 bytes long.
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Data, codec.Encode(request))), "0400000801090004" "0a026731");
  // Its response is read with the server schema, by the route of the request.
  std::string response = FromHex("0409" "08c801");
  // A response carries no route, so the caller supplies a function that finds the route of the
  // request with that id. Without the route no schema can be chosen, and the bytes are taken for
  // JSON.
  Message answer = codec.Decode(response, [](uint32_t id) { return id == 9 ? "connector.handler.entry" : ""; });
  EXPECT_EQ(answer.route, "connector.handler.entry");
  EXPECT_EQ(WriteJson(answer.body), R"({"code":200})");
  ExpectProtocolError([&] { codec.Decode(response); }, "not JSON", "no route");
  // Pushes use the server schema too; notifies the client schema; other routes stay JSON.
  Message push = codec.Decode(FromHex("060a6f6e436f6d6d616e6473" "0a0161" "0a0162"));
  EXPECT_EQ(WriteJson(push.body), R"({"list":["a","b"]})");
  // "onCommands" is in the server schema alone. A notify travels the other way, so its body must
  // stay JSON and come back as the number 1, although the server schema wants a list of strings.
  Message notify{MessageType::Notify, 0, "onCommands", MakeObject({{"list", int64_t{1}}})};
  EXPECT_EQ(codec.Decode(codec.Encode(notify)).body, notify.body);
  ExpectProtocolError([&] { codec.Encode({MessageType::Request, 1, "connector.handler.entry", MakeObject()}); },
                      "\"tag\" is required but missing", "protobuf");
  ExpectProtocolError([&] { codec.Encode({MessageType::Request, 1, "connector.handler.entry", MakeArray()}); },
                      "must be an object", "array body");
}

TEST(MessageCodec, AWrittenBodyTextStandsInForTheJsonBodyOnlyWhereTheBodyGoesAsJson) {
  MessageCodec codec(RouteDictionary::FromJson(MakeObject({{"connector.handler.entry", 4}})),
                     ProtobufSchema::FromJson(ParseJsonObject(R"({"connector.handler.entry": {"required string tag": 1}})")),
                     ProtobufSchema());
  const auto body = MakeObject({{"tag", "g1"}, {"seat", 2}});
  const std::string text = WriteJson(JsonValue(body));
  // The first route goes as JSON and uses the prepared text; the second has a schema and must
  // ignore it. Either way the bytes have to equal those encoded from the body itself.
  for (const char* route : {"game.handler.action", "connector.handler.entry"}) {
    Message request{MessageType::Request, 9, route, body};
    EXPECT_EQ(ToHex(codec.EncodePackage(request, text)), ToHex(codec.EncodePackage(request))) << route;
  }
  // The text is taken as it is given.
  Message request{MessageType::Request, 9, "game.handler.action", body};
  // The text deliberately disagrees with the body, and the text is what arrives. Decode takes a
  // message without its package header, so HEADER_SIZE bytes are cut off first.
  EXPECT_EQ(codec.Decode(codec.EncodePackage(request, R"({"other":1})").substr(Package::HEADER_SIZE)).body,
            ParseJson(R"({"other":1})"));
}

TEST(MessageCodec, EmptyAndNullBodies) {
  MessageCodec codec;
  // After flag 02 come the route length 01 and "a", then the four letters of null. An absent body
  // is also read as null.
  EXPECT_EQ(ToHex(codec.Encode({MessageType::Notify, 0, "a", {}})), "0201616e756c6c");  // "null", as JSON.stringify
  EXPECT_TRUE(codec.Decode(FromHex("020161")).body.IsNull());
}

TEST(MessageCodec, MalformedMessagesFailWithAClearError) {
  auto schema = ProtobufSchema::FromJson(ParseJsonObject(R"({"onCommands": {"required uInt32 n": 1}})"));
  MessageCodec codec(Dictionary(), ProtobufSchema(), schema);
  // Most cases stop at a successive field: flag, id, route, body. The type is read from three
  // bits, so 08 gives 4 and 0e gives 7, while 16 is a push with the compression bit 0x10 set. Five
  // id bytes hold 35 bits, which is how ff ff ff ff 7f reaches 34359738367. In c3 28 the second
  // byte cannot continue the UTF-8 character, and 0d is field 1 with wire type 5, which a uInt32
  // does not use.
  struct Case {
    std::string hex;
    const char* fault;
  } cases[] = {
      {"", "message flag is missing"},
      {"08", "unknown message type 4"},
      {"0e", "unknown message type 7"},
      {"16", "gzip-compressed bodies are not supported"},
      {"00", "message id is missing"},
      {"0080", "message id is missing"},
      {"00ffffffff7f", "message id 34359738367 is out of range"},
      {"00ffffffffff01", "message id is longer than 5 bytes"},
      {"0101", "route code is missing"},
      {"070002", "route code 2 is not in the dictionary"},
      {"060561", "route runs past the end"},
      {"0602c328", "route is not UTF-8"},
      {"0601617b", "body of \"a\" is not JSON"},
      {"060a6f6e436f6d6d616e6473" "0d", "field \"n\" arrives with wire type 5"},
  };
  for (const auto& c : cases) {
    ExpectProtocolError([&] { codec.Decode(FromHex(c.hex)); }, c.fault, c.hex);
  }
  // The length of a text route has one byte, so 255 is the longest that can be sent.
  ExpectProtocolError([&] { codec.Encode({MessageType::Push, 0, std::string(256, 'r'), {}}); },
                      "longer than 255 bytes", "long route");
  EXPECT_NO_THROW(codec.Encode({MessageType::Push, 0, std::string(255, 'r'), {}}));
  ExpectProtocolError([&] { codec.Encode({static_cast<MessageType>(4), 0, "a", {}}); }, "unknown message type 4",
                      "type");
}

TEST(RouteDictionary, RefusesCodesTheProtocolCannotCarry) {
  // A code has two bytes on the wire and 0 is not allowed, which leaves 1 to 65535. Text and 1.0
  // are refused even though their value would fit. A code used twice could not be turned back into
  // one route.
  struct Case {
    const char* dict;
    const char* fault;
  } cases[] = {
      {R"({"a":0})", "\"a\" has no code in 1..65535: 0"},
      {R"({"a":65536})", "\"a\" has no code in 1..65535"},
      {R"({"a":"1"})", "\"a\" has no code in 1..65535"},
      {R"({"a":1.0})", "\"a\" has no code in 1..65535"},
      {R"({"a":7,"b":7})", "code 7 is used twice"},
  };
  for (const auto& c : cases) {
    ExpectProtocolError([&] { RouteDictionary::FromJson(ParseJsonObject(c.dict)); }, c.fault, c.dict);
  }
  // Both ends of the range are accepted. An unknown route gives an empty optional and an unknown
  // code a null pointer, so a lookup that finds nothing is no error.
  RouteDictionary dictionary = RouteDictionary::FromJson(ParseJsonObject(R"({"a":1,"b":65535})"));
  EXPECT_EQ(dictionary.CodeOf("b"), 65535);
  ASSERT_NE(dictionary.RouteOf(1), nullptr);
  EXPECT_EQ(*dictionary.RouteOf(1), "a");
  EXPECT_FALSE(dictionary.CodeOf("c"));
  EXPECT_EQ(dictionary.RouteOf(2), nullptr);
}

TEST(Handshake, RequestIsWhatTheServerReads) {
  std::string body = Handshake::EncodeRequest("qemo-cpp", "0.1.0", MakeObject({{"tag", "g1"}}));
  // The JSON text is 65 bytes long, the 41 in the header.
  EXPECT_EQ(ToHex(Package::Encode(PackageType::Handshake, body)),
            "010000417b22737973223a7b2274797065223a2271656d6f2d637070222c2276657273696f6e223a22302e312e30227d2c227573"
            "6572223a7b22746167223a226731227d7d");
  // A null user still goes out as an empty object, so the key is present in each request.
  EXPECT_EQ(Handshake::EncodeRequest("c", "1", nullptr), R"({"sys":{"type":"c","version":"1"},"user":{}})");
}

TEST(Handshake, AnswerGivesHeartbeatDictionaryAndProtos) {
  // As the server builds it: its dictionary twice over, parsed protos and their version.
  HandshakeAnswer answer = Handshake::ParseAnswer(R"({"code":200,"sys":{"heartbeat":3,
      "dict":{"connector.handler.entry":1,"onCommands":2},"routeToCode":{"connector.handler.entry":1,"onCommands":2},
      "codeToRoute":{"1":"connector.handler.entry","2":"onCommands"},"dictVersion":"kX1w==","useDict":true,
      "protos":{"server":{"onCommands":{"n":{"option":"required","type":"uInt32","tag":1},"__messages":{},"__tags":{"1":"n"}}},
                "client":{},"version":"Qm9v"},"useProto":true},"user":{"welcome":true}})");
  EXPECT_EQ(answer.code, HandshakeAnswer::CODE_OK);
  EXPECT_EQ(answer.heartbeatSeconds, 3.0);
  EXPECT_EQ(answer.dictionary.CodeOf("onCommands"), 2);
  EXPECT_TRUE(answer.serverProtos.Contains("onCommands"));
  EXPECT_TRUE(answer.clientProtos.empty());
  EXPECT_EQ(answer.protoVersion, "Qm9v");
  EXPECT_EQ(WriteJson(answer.user), R"({"welcome":true})");
  ASSERT_TRUE(answer.message);
  ASSERT_TRUE(answer.message->Get("sys").Object());
  EXPECT_EQ(answer.message->Get("sys").Object()->Get("useDict"), JsonValue(true));

  // The parts of the answer go straight into a codec, client protos before server protos. The push
  // 07 0002 resolves code 2 to "onCommands", and 08 05 is its field 1 with the value 5.
  MessageCodec codec(answer.dictionary, answer.clientProtos, answer.serverProtos);
  EXPECT_EQ(WriteJson(codec.Decode(FromHex("070002" "0805")).body), R"({"n":5})");

  // A refusal without "sys" is a valid answer, not a protocol error: the code is passed on and the
  // remaining fields keep their empty values, so the caller has to check the code itself.
  HandshakeAnswer refused = Handshake::ParseAnswer(R"({"code":501})");
  EXPECT_EQ(refused.code, 501);
  EXPECT_EQ(refused.heartbeatSeconds, 0.0);
  EXPECT_EQ(refused.dictionary.Size(), 0u);
  EXPECT_EQ(refused.user, nullptr);
}

TEST(Handshake, MalformedAnswersFailWithAClearError) {
  // The code is the one field that must be present, and as a number, not as text. Faults inside
  // the dictionary or the protos, such as a code or a tag of 0, also have to surface as a
  // ProtocolError from ParseAnswer.
  struct Case {
    const char* body;
    const char* fault;
  } cases[] = {
      {"", "handshake answer is not a JSON object"},
      {"[200]", "handshake answer is not a JSON object"},
      {R"({"sys":{}})", "no whole-number \"code\""},
      {R"({"code":"200"})", "no whole-number \"code\""},
      {R"({"code":200,"sys":{"heartbeat":-1}})", "invalid \"sys.heartbeat\": -1"},
      {R"({"code":200,"sys":{"heartbeat":"3"}})", "invalid \"sys.heartbeat\""},
      {R"({"code":200,"sys":{"dict":[]}})", "\"sys.dict\" that is not an object"},
      {R"({"code":200,"sys":{"dict":{"a":0}}})", "route dictionary"},
      {R"({"code":200,"sys":{"protos":{"server":{"r":{"optional uInt32 a":0}}}}})", "unusable protos"},
  };
  for (const auto& c : cases) {
    ExpectProtocolError([&] { Handshake::ParseAnswer(c.body); }, c.fault, c.body);
  }
}

}  // namespace
}  // namespace qemo::net
