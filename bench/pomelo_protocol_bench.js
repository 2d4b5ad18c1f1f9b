// The npm pomelo-protocol module on the messages of net_codec_bench, framed as the
// browser client frames them: JSON text, message, data package, and back. Decoding ends
// with the body parsed (JSON.parse), as ours ends with our tree.
// Usage: node pomelo_protocol_bench.js bodies.json  (bodies: {"request": {...}, "push": {...}})
// Prints one JSON line: messages per second per task, or {"skipped": reason}.
'use strict';
const fs = require('fs');
const path = require('path');

function load() {
  const places = [path.join(__dirname, '..', 'testserver', 'node_modules', 'pomelo-protocol'), 'pomelo-protocol'];
  for (const place of places) {
    try {
      return require(place);
    } catch (e) {
      // try the next place
    }
  }
  return null;
}

const Protocol = load();
if (!Protocol) {
  console.log(JSON.stringify({skipped: 'pomelo-protocol not found (install testserver/ packages)'}));
  process.exit(0);
}
const {Package, Message} = Protocol;
const bodies = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const dict = {'game.handler.action': 5, 'onGameRoomUpdated': 258};
const abbrs = {5: 'game.handler.action', 258: 'onGameRoomUpdated'};

function encodeRequest(id) {
  const body = Protocol.strencode(JSON.stringify(bodies.request));
  return Package.encode(Package.TYPE_DATA, Message.encode(id, Message.TYPE_REQUEST, 1, dict['game.handler.action'], body));
}
function encodePush() {
  const body = Protocol.strencode(JSON.stringify(bodies.push));
  return Package.encode(Package.TYPE_DATA, Message.encode(0, Message.TYPE_PUSH, 1, dict['onGameRoomUpdated'], body));
}
function decode(bytes) {
  const pkg = Package.decode(bytes);
  const msg = Message.decode(pkg.body);
  const route = msg.compressRoute ? abbrs[msg.route] : msg.route;
  return {id: msg.id, route: route, body: JSON.parse(Protocol.strdecode(msg.body))};
}

// Runs task for about a second after a warm-up; messages per second.
function rate(task) {
  let sink = 0;
  for (let i = 0; i < 2000; i++) sink += task(i) ? 1 : 0;
  let count = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 1000000000n) {
    for (let i = 0; i < 500; i++) sink += task(count + i) ? 1 : 0;
    count += 500;
    elapsed = process.hrtime.bigint() - start;
  }
  if (sink < 0) console.log(sink);
  return count / (Number(elapsed) / 1e9);
}

const requestBytes = encodeRequest(1024);
const pushBytes = encodePush();
console.log(JSON.stringify({
  request_encode: rate((i) => encodeRequest(i & 0xffff)),
  request_decode: rate(() => decode(requestBytes)),
  push_encode: rate(() => encodePush()),
  push_decode: rate(() => decode(pushBytes)),
  request_bytes: requestBytes.length,
  push_bytes: pushBytes.length,
}));
