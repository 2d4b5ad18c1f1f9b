// A round the test server plays to its end and records (a seeded private room of four,
// taken over by the server), as a replay file, beside the same records as JSON text; and the
// framework's protobuf decoder (pomelo-protobuf, testserver's copy) on that file.
// Usage: node replay_bench.js OUT_DIR  -> writes OUT_DIR/replay.bin, replay.json, schema.json
// and prints one JSON line {"decodesPerSecond", "records", "exhausted"}, or {"skipped": reason}.
'use strict';
const fs = require('fs');
const path = require('path');

let table;
let replays;
try {
  table = require(path.join(__dirname, '..', 'testserver', 'test', 'support', 'table'));
  replays = require(path.join(__dirname, '..', 'testserver', 'lib', 'replays'));
} catch (e) {
  console.log(JSON.stringify({ skipped: 'testserver/ packages not found: ' + e.message }));
  process.exit(0);
}

// The first seed whose round ends with the wall exhausted (no winner), else the last tried.
let chosen = null;
for (let seed = 1; seed <= 300 && !(chosen && chosen.exhausted); seed++) {
  const t = table.makeTable({ config: { roomType: 1, maxPlayers: 4, maxRound: 1 }, seed, users: [1], ready: false });
  for (let i = 0; i < 3; i++) t.take(t.room.addRobot());
  t.act(1, 'ready', {});
  t.act(1, 'takeOver', { enable: true });
  for (let i = 0; i < 5000 && !t.room.over; i++) t.tick(1);
  const [round] = t.room.takeReplays();
  if (!round) continue;
  const last = round.records[round.records.length - 1];
  chosen = { records: round.records, exhausted: last.finished && last.finished.winners.length === 0 };
}
const out = process.argv[2];
const bytes = replays.encode(chosen.records);
fs.writeFileSync(path.join(out, 'replay.bin'), bytes);
fs.writeFileSync(path.join(out, 'replay.json'), JSON.stringify(replays.decode(bytes)));
fs.copyFileSync(path.join(__dirname, '..', 'testserver', 'config', 'recordProtos.json'), path.join(out, 'schema.json'));

let n = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < 1e9) {
  for (let i = 0; i < 50; i++) replays.decode(bytes);
  n += 50;
  elapsed = Number(process.hrtime.bigint() - start);
}
console.log(JSON.stringify({ decodesPerSecond: n / (elapsed / 1e9), records: chosen.records.length, exhausted: chosen.exhausted }));
